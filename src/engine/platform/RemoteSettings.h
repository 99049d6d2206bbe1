#pragma once
// Remote settings: switches and numbers the game reads by key with a built-in default, from a
// JSON object such as {"CanAdsByRemote": true, "InterstitialAd_FinishAd_intervaltime": 60}.
// The source is a setting (`--remote-settings FILE`): a file path, or a file:// or
// http(s):// URL fetched in the background. Until a source has loaded, and whenever one is
// missing or malformed, every read answers its default; start-up never waits for it.
// Main thread only.

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace eng {

class RemoteSettings {
public:
    // The value under `key` when it has that type (an int also accepts an integral number
    // such as 60.0; a float any number); else `def`. A value of the wrong type is logged once.
    static bool GetBool(const std::string& key, bool def);
    static int GetInt(const std::string& key, int def);
    static float GetFloat(const std::string& key, float def);
    static std::string GetString(const std::string& key, const std::string& def);
    static bool HasKey(const std::string& key);

    // Loads from a path or URL (see above). A path is read at once (a small local file); a
    // URL needs a running engine and replaces the values when its download completes.
    static void Load(const std::string& source);
    // Reads a JSON file: a missing file keeps the defaults (logged as info), a malformed one
    // is logged as an error and also keeps the defaults. True when the file was applied.
    static bool LoadFile(const std::filesystem::path& file);
    // Applies JSON text; `origin` names it in log lines.
    static bool LoadJson(std::string_view text, std::string_view origin);
    // Back to all defaults.
    static void Clear();

    // Called after every successful load (the values changed).
    static int AddUpdatedObserver(std::function<void()> fn);
    static void RemoveUpdatedObserver(int id);
};

}  // namespace eng
