/*
 * Backs typed reads and writes with one static JSON object. The getters and HasKey go through
 * Find, which points into that object, while the setters write to it directly. ToJson turns it
 * into text, and the Serialize overloads go the other way, loading text or a parsed value in its
 * place.
 */
#include "game/services/VXPrefsStore.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/data/JsonText.h"

namespace crumble::VX {

nlohmann::json VXPrefsStore::sJsonRoot = nlohmann::json::object();

namespace {
// The pointer leads into the store itself, so use it before the next write, Clear or load.
const nlohmann::json* Find(const std::string& key) {
    auto& root = VXPrefsStore::sJsonRoot;
    if (!root.is_object()) return nullptr;
    auto it = root.find(key);
    return it == root.end() ? nullptr : &*it;
}
}  // namespace

std::int32_t VXPrefsStore::GetInt(const std::string& key, std::int32_t defaultValue) {
    const nlohmann::json* v = Find(key);
    if (!v) return defaultValue;
    // Must precede the integer test, which the library also passes for unsigned numbers:
    // 18446744073709551615 read as int64 would become -1 and seem to fit, whereas here it gives
    // the default.
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        return u <= std::uint64_t(std::numeric_limits<std::int32_t>::max()) ? std::int32_t(u)
                                                                            : defaultValue;
    }
    if (v->is_number_integer()) {
        auto i = v->get<std::int64_t>();
        bool fits = i >= std::numeric_limits<std::int32_t>::min() &&
                    i <= std::numeric_limits<std::int32_t>::max();
        return fits ? std::int32_t(i) : defaultValue;
    }
    return defaultValue;
}

float VXPrefsStore::GetFloat(const std::string& key, float defaultValue) {
    const nlohmann::json* v = Find(key);
    return v && v->is_number_float() ? v->get<float>() : defaultValue;
}

std::string VXPrefsStore::GetString(const std::string& key, const std::string& defaultValue) {
    const nlohmann::json* v = Find(key);
    return v && v->is_string() ? v->get<std::string>() : defaultValue;
}

void VXPrefsStore::SetInt(const std::string& key, std::int32_t value) {
    // The root is public and could hold another type; indexing an array or a number by key would
    // throw.
    if (!sJsonRoot.is_object()) sJsonRoot = nlohmann::json::object();
    sJsonRoot[key] = value;
}

void VXPrefsStore::SetFloat(const std::string& key, float value) {
    if (!sJsonRoot.is_object()) sJsonRoot = nlohmann::json::object();
    // Widening to double is exact, so GetFloat returns the same float.
    sJsonRoot[key] = double(value);
}

void VXPrefsStore::SetString(const std::string& key, const std::string& value) {
    if (!sJsonRoot.is_object()) sJsonRoot = nlohmann::json::object();
    sJsonRoot[key] = value;
}

bool VXPrefsStore::HasKey(const std::string& key) {
    // True for a value of any type, so a getter may still answer with its default.
    return Find(key) != nullptr;
}

ENG_REGISTER_RESET("VXPrefsStore", &VXPrefsStore::Clear);

void VXPrefsStore::Clear() {
    sJsonRoot = nlohmann::json::object();
}

std::string VXPrefsStore::ToJson() {
    // Strings may hold any bytes: replace invalid UTF-8 rather than throw.
    return sJsonRoot.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool VXPrefsStore::Serialize(const std::string& json) {
    std::string why;
    auto parsed = eng::ParseJson(json, &why);
    if (!parsed) {
        eng::Log::Error("VXPrefsStore: the text is not JSON ({}); the store is kept", why);
        return false;
    }
    return Serialize(*parsed);
}

bool VXPrefsStore::Serialize(const nlohmann::json& jsonData) {
    if (!jsonData.is_object()) {
        eng::Log::Error("VXPrefsStore: JSON of type {} is not an object; the store is kept",
                        jsonData.type_name());
        return false;
    }
    // Replaces everything without merging: keys absent from the new object are gone.
    sJsonRoot = jsonData;
    return true;
}

}  // namespace crumble::VX
