#pragma once
// Where the game keeps its files. Three directories, each created on demand when asked for:
//   persistent data  the app's private writable directory (preferences, saved images, XML);
//                    $XDG_DATA_HOME/crumble, else ~/.local/share/crumble
//   temporary cache  files the system may clear (downloaded previews);
//                    $XDG_CACHE_HOME/crumble, else ~/.cache/crumble
//   packaged data    read-only files shipped with the game (the source tree's assets/)
// Overrides win over the defaults: a test or `--data-dir DIR` points both writable directories
// under one root. Main thread only.

#include <cstdint>
#include <filesystem>

namespace eng {

class Paths {
public:
    // The persistent-data directory, created if missing (a failure is logged; the path is
    // still returned so that the caller's own file operation reports the error).
    static std::filesystem::path PersistentDataDir();
    // The temporary-cache directory, created if missing.
    static std::filesystem::path TemporaryCacheDir();
    // The packaged (read-only) data directory: the assets root (Resources::AssetsRoot, moved
    // by --assets) unless set apart; not created.
    static std::filesystem::path PackagedDataDir();

    // Puts persistent data in `root`/data and the cache in `root`/cache (`--data-dir`).
    static void SetDataRoot(const std::filesystem::path& root);
    // Individual overrides; an empty path returns that directory to its default.
    static void SetPersistentDataDir(const std::filesystem::path& dir);
    static void SetTemporaryCacheDir(const std::filesystem::path& dir);
    static void SetPackagedDataDir(const std::filesystem::path& dir);
    // Drops every override.
    static void ResetOverrides();

    // Bumped whenever a directory changes, so that holders of open files (the preference
    // store) notice that they point at the old place.
    static std::uint64_t Generation();

    // The XDG defaults computed from the environment (no override, nothing created).
    static std::filesystem::path DefaultPersistentDataDir();
    static std::filesystem::path DefaultTemporaryCacheDir();
};

}  // namespace eng
