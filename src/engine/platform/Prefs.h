#pragma once
// The preference facade game code calls from anywhere on the main thread:
//   eng::Prefs::SetInt("coins", 120);  int c = eng::Prefs::GetInt("coins", 0);
// It forwards to the current store: one bound with Bind() (tests bind a
// MemoryPreferenceStore, or a SqlitePreferenceStore in a temporary directory), else the
// desktop store, SqlitePreferenceStore::FILE_NAME under Paths::PersistentDataDir(), opened on
// first use and reopened when the paths change.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/PreferenceStore.h"

namespace eng {

class Prefs {
public:
    static std::int32_t GetInt(const std::string& key, std::int32_t def = 0);
    static float GetFloat(const std::string& key, float def = 0.0f);
    static std::string GetString(const std::string& key, const std::string& def = "");
    // Each write is durable when it returns (see SqlitePreferenceStore).
    static void SetInt(const std::string& key, std::int32_t value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes what a held store kept back (see SqlitePreferenceStore); never waits.
    static void Save();
    // At the end of a run: saves what is still unsaved, waiting up to 2 s for a store another
    // program holds; logs each value that could not be saved.
    static void SaveBeforeExit();
    // Save() of the store in use, if one is open (opens none).
    static void SaveIfOpen();

    // Makes `store` the current store until Unbind (or another Bind).
    static void Bind(std::shared_ptr<PreferenceStore> store);
    // Returns to the default store under the persistent-data directory (closing it; the next
    // call opens it again, so a test can reopen the same file to check durability).
    static void Unbind();
    // The current store (opening the default one if needed).
    static PreferenceStore& Store();
};

}  // namespace eng
