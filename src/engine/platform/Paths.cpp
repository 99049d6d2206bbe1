/*
 * Answers where the game keeps its persistent data, cache and packaged files. An override set
 * through the setters wins; otherwise the first two come from the XDG variables or the home
 * directory, and the packaged directory follows the assets root. Each setter and ResetOverrides
 * advance a shared generation counter, by which a caller can tell that a path it kept may be
 * stale.
 */
#include "engine/platform/Paths.h"

#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"

namespace eng {
namespace {

constexpr const char* APP_DIR = "crumble";

struct PathState {
    std::filesystem::path persistent, cache, packaged;
    std::uint64_t generation = 1;
};

PathState& PathsShared() {
    static PathState s;
    return s;
}

// An unset or empty HOME falls back to the system's temporary directory.
std::filesystem::path Home() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    return std::filesystem::temp_directory_path();
}

// An XDG variable counts only when it holds an absolute path (the XDG rule).
std::filesystem::path XdgDir(const char* var, const char* fallbackUnderHome) {
    // XDG_DATA_HOME=/srv/data gives /srv/data/crumble; unset, empty or relative, it gives
    // .local/share/crumble under the home directory.
    const char* v = std::getenv(var);
    if (v && *v && std::filesystem::path(v).is_absolute())
        return std::filesystem::path(v) / APP_DIR;
    return Home() / fallbackUnderHome / APP_DIR;
}

// Returns the path even when creation fails, so callers meet the failure when they use the
// directory.
std::filesystem::path Ensure(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) Log::Error("Paths: cannot create directory {}: {}", dir.string(), ec.message());
    return dir;
}

}  // namespace

std::filesystem::path Paths::DefaultPersistentDataDir() {
    return XdgDir("XDG_DATA_HOME", ".local/share");
}
std::filesystem::path Paths::DefaultTemporaryCacheDir() {
    return XdgDir("XDG_CACHE_HOME", ".cache");
}

std::filesystem::path Paths::PersistentDataDir() {
    auto& s = PathsShared();
    // An override is used as it stands, without APP_DIR appended.
    return Ensure(s.persistent.empty() ? DefaultPersistentDataDir() : s.persistent);
}

std::filesystem::path Paths::TemporaryCacheDir() {
    auto& s = PathsShared();
    return Ensure(s.cache.empty() ? DefaultTemporaryCacheDir() : s.cache);
}

std::filesystem::path Paths::PackagedDataDir() {
    auto& s = PathsShared();
    if (!s.packaged.empty()) return s.packaged;
    // The one assets root: --assets moves the packaged files with the resources.
    return Resources::AssetsRoot();
}

void Paths::SetDataRoot(const std::filesystem::path& root) {
    auto& s = PathsShared();
    // An empty root clears both overrides instead of making the relative paths "data" and "cache".
    // The packaged override is left alone.
    s.persistent = root.empty() ? root : root / "data";
    s.cache = root.empty() ? root : root / "cache";
    ++s.generation;
}

void Paths::SetPersistentDataDir(const std::filesystem::path& dir) {
    PathsShared().persistent = dir;
    ++PathsShared().generation;
}

void Paths::SetTemporaryCacheDir(const std::filesystem::path& dir) {
    PathsShared().cache = dir;
    ++PathsShared().generation;
}

void Paths::SetPackagedDataDir(const std::filesystem::path& dir) {
    PathsShared().packaged = dir;
    ++PathsShared().generation;
}

void Paths::ResetOverrides() {
    auto& s = PathsShared();
    s.persistent.clear();
    s.cache.clear();
    s.packaged.clear();
    ++s.generation;
}

std::uint64_t Paths::Generation() {
    return PathsShared().generation;
}

}  // namespace eng
