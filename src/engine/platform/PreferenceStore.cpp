/*
 * Builds the typed reads on top of the virtual Get, and implements the in-memory store as a map
 * behind a mutex. Each map operation takes the lock for itself, so a HasKey followed by a read is
 * not one atomic step.
 */
#include "engine/platform/PreferenceStore.h"

namespace eng {

std::int32_t PreferenceStore::GetInt(const std::string& key, std::int32_t def) const {
    auto v = Get(key);
    // No conversion takes place: a key holding the float 2.5 read with GetInt(key, 7) gives 7. The
    // pointer refers into the local v, so the value is copied out before returning.
    auto* p = v ? std::get_if<std::int32_t>(&*v) : nullptr;
    return p ? *p : def;
}

float PreferenceStore::GetFloat(const std::string& key, float def) const {
    auto v = Get(key);
    auto* p = v ? std::get_if<float>(&*v) : nullptr;
    return p ? *p : def;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& def) const {
    auto v = Get(key);
    auto* p = v ? std::get_if<std::string>(&*v) : nullptr;
    return p ? *p : def;
}

std::optional<PrefValue> MemoryPreferenceStore::Get(const std::string& key) const {
    std::lock_guard lock(mMutex);
    auto it = mValues.find(key);
    if (it == mValues.end()) return std::nullopt;
    return it->second;
}

bool MemoryPreferenceStore::Set(const std::string& key, PrefValue value) {
    std::lock_guard lock(mMutex);
    // Assigning the whole variant replaces the old type along with the old value.
    mValues[key] = std::move(value);
    return true;
}

bool MemoryPreferenceStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mMutex);
    mValues.erase(key);
    return true;
}

bool MemoryPreferenceStore::DeleteAll() {
    std::lock_guard lock(mMutex);
    mValues.clear();
    return true;
}

}  // namespace eng
