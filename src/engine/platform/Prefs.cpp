/*
 * Routes static preference calls to one shared store. Each call asks Current() for it, which
 * prefers a bound store and otherwise opens or reuses the SQLite fallback for the present
 * directories. The mutex guards only the choice of the store, not the operation on it. The exit
 * and background saves pick the store without Current(), so they open nothing, and Unbind also
 * runs as the registered reset.
 */
#include "engine/platform/Prefs.h"

#include <mutex>

#include "engine/core/Engine.h"
#include "engine/core/ProcessState.h"
#include "engine/platform/Paths.h"
#include "engine/platform/SqlitePreferenceStore.h"

namespace eng {
namespace {

struct PrefsState {
    std::mutex mutex;
    std::shared_ptr<PreferenceStore> bound;
    std::shared_ptr<PreferenceStore> fallback;
    std::uint64_t fallbackGeneration = 0;
};

PrefsState& PrefsShared() {
    static PrefsState s;
    return s;
}

// Returns a shared_ptr by value, so the store outlives the forwarded call even if Bind or Unbind
// swaps it meanwhile.
std::shared_ptr<PreferenceStore> Current() {
    auto& s = PrefsShared();
    std::lock_guard lock(s.mutex);
    if (s.bound) return s.bound;
    if (!s.fallback || s.fallbackGeneration != Paths::Generation()) {
        s.fallback.reset();  // close the old file before opening another
        s.fallback = std::make_shared<SqlitePreferenceStore>(Paths::PersistentDataDir() /
                                                             SqlitePreferenceStore::FILE_NAME);
        s.fallbackGeneration = Paths::Generation();
    }
    return s.fallback;
}

}  // namespace

std::int32_t Prefs::GetInt(const std::string& key, std::int32_t def) {
    return Current()->GetInt(key, def);
}
float Prefs::GetFloat(const std::string& key, float def) {
    return Current()->GetFloat(key, def);
}
std::string Prefs::GetString(const std::string& key, const std::string& def) {
    return Current()->GetString(key, def);
}
void Prefs::SetInt(const std::string& key, std::int32_t value) {
    Current()->SetInt(key, value);
}
void Prefs::SetFloat(const std::string& key, float value) {
    Current()->SetFloat(key, value);
}
void Prefs::SetString(const std::string& key, const std::string& value) {
    Current()->SetString(key, value);
}
bool Prefs::HasKey(const std::string& key) {
    return Current()->HasKey(key);
}
void Prefs::DeleteKey(const std::string& key) {
    Current()->DeleteKey(key);
}
void Prefs::DeleteAll() {
    Current()->DeleteAll();
}
void Prefs::Save() {
    Current()->Save();
}

void Prefs::SaveBeforeExit() {
    std::shared_ptr<PreferenceStore> store;
    {
        // The pointer is copied under the lock and used after it, so a wait of up to 2000 ms does
        // not block other preference calls in Current().
        auto& s = PrefsShared();
        std::lock_guard lock(s.mutex);
        store = s.bound ? s.bound : s.fallback;
    }
    if (store) store->SaveBeforeExit(2000);
}

void Prefs::SaveIfOpen() {
    std::shared_ptr<PreferenceStore> store;
    {
        auto& s = PrefsShared();
        std::lock_guard lock(s.mutex);
        store = s.bound ? s.bound : s.fallback;
    }
    if (store) store->Save();
}

namespace {
// Stores the preferences when the app goes to the background: a phone may end it there
// without a word.
class PreferenceSaver : public EngineSystem {
public:
    explicit PreferenceSaver(Engine&) {}
    int Priority() const override { return -15; }  // see docs/architecture.md
    void OnBackground(bool inBackground) override {
        if (inBackground) Prefs::SaveIfOpen();
    }
};
ENG_REGISTER_SYSTEM(PreferenceSaver);
}  // namespace

// A null `store` has the effect of no binding: Current() goes back to the fallback, which Bind
// leaves open.
void Prefs::Bind(std::shared_ptr<PreferenceStore> store) {
    auto& s = PrefsShared();
    std::lock_guard lock(s.mutex);
    s.bound = std::move(store);
}

void Prefs::Unbind() {
    auto& s = PrefsShared();
    std::lock_guard lock(s.mutex);
    s.bound.reset();
    s.fallback.reset();
}
ENG_REGISTER_RESET("Prefs", &Prefs::Unbind);

PreferenceStore& Prefs::Store() {
    // The temporary pointer ends here, so the reference is valid only while the shared state or
    // the caller still holds the store; do not keep it across Bind, Unbind or a path change.
    return *Current();
}

}  // namespace eng
