#pragma once
// A preference store held as one JSON object in memory: typed reads that give the default
// unless the key holds a value of exactly the asked type, writes that replace, and the whole
// object as JSON text for the caller to keep. Nothing reaches the disk from here. Main thread.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace crumble::VX {

class VXPrefsStore {
public:
    // Only a whole number that fits a 32-bit int.
    static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
    // Only a number stored as floating point (a value set by SetInt reads as the default).
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, std::int32_t value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void Clear();
    // Compact JSON text of the whole store.
    static std::string ToJson();
    // Replaces the store by the object in `json`. Text that is no JSON object is logged and
    // leaves the store as it was (false).
    static bool Serialize(const std::string& json);
    static bool Serialize(const char* json) { return Serialize(std::string(json)); }
    // Replaces the store by `jsonData` (a non-object is logged and refused, false).
    static bool Serialize(const nlohmann::json& jsonData);

    static nlohmann::json sJsonRoot;
};

}  // namespace crumble::VX
