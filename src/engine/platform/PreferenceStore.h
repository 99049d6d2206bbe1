#pragma once
// The key-value preference store: typed values (32-bit int, float, string) by string key.
// A key holds one value of one type; reading it as another type gives the caller's default,
// and writing another type replaces it. Implementations: SqlitePreferenceStore (the desktop's
// durable store) and MemoryPreferenceStore (tests, throwaway runs). Game code normally goes
// through the static facade eng::Prefs (engine/platform/Prefs.h).

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace eng {

using PrefValue = std::variant<std::int32_t, float, std::string>;

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    // The value under `key`, or nothing.
    virtual std::optional<PrefValue> Get(const std::string& key) const = 0;
    // Stores `value` under `key`. Returns true once the value is durable (for the stores that
    // persist); false after a logged failure, in which case the value is still visible to
    // this run's reads.
    virtual bool Set(const std::string& key, PrefValue value) = 0;
    // Removes one key (absent keys are fine) or every key; returns false after a logged failure.
    virtual bool DeleteKey(const std::string& key) = 0;
    virtual bool DeleteAll() = 0;
    // Saves what an earlier write could not (a store another program held) and tidies up
    // (folds the write-ahead log back). Never waits.
    virtual void Save() {}
    // At the end of a run: as Save, waiting up to `waitMs` for a store another program holds;
    // each change still unsaved is logged as an error. True when nothing is left unsaved.
    virtual bool SaveBeforeExit(int waitMs) {
        (void)waitMs;
        return true;
    }

    bool HasKey(const std::string& key) const { return Get(key).has_value(); }

    // Typed access: the default when the key is absent or holds another type.
    std::int32_t GetInt(const std::string& key, std::int32_t def = 0) const;
    float GetFloat(const std::string& key, float def = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;
    bool SetInt(const std::string& key, std::int32_t v) { return Set(key, PrefValue(v)); }
    bool SetFloat(const std::string& key, float v) { return Set(key, PrefValue(v)); }
    bool SetString(const std::string& key, std::string v) {
        return Set(key, PrefValue(std::move(v)));
    }
};

// Keeps everything in memory; nothing survives the object. Thread-safe.
class MemoryPreferenceStore : public PreferenceStore {
public:
    std::optional<PrefValue> Get(const std::string& key) const override;
    bool Set(const std::string& key, PrefValue value) override;
    bool DeleteKey(const std::string& key) override;
    bool DeleteAll() override;

private:
    mutable std::mutex mMutex;
    std::map<std::string, PrefValue> mValues;
};

}  // namespace eng
