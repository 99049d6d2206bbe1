/*
 * Holds one JSON object of settings in shared state and answers typed reads from it, with the
 * caller's default wherever a key is absent or its value does not fit. Load sends a URL to a
 * background WebRequest and any other string to LoadFile; both end in LoadJson, which replaces the
 * whole object at once and then calls the observers. A failed load leaves the values as they were.
 * No lock guards the state.
 */
#include "engine/platform/RemoteSettings.h"

#include <cmath>
#include <limits>
#include <set>
#include <system_error>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/data/JsonText.h"
#include "engine/data/Resources.h"
#include "engine/platform/WebRequest.h"

namespace eng {
namespace {

constexpr std::uintmax_t MAX_FILE_BYTES = 1u << 20;  // a settings file is a few hundred bytes

struct RemoteState {
    nlohmann::json values = nlohmann::json::object();
    std::string origin;
    std::set<std::string> warned;  // keys already reported with a wrong type
    int nextId = 1;
    std::vector<std::pair<int, std::function<void()>>> observers;
    std::shared_ptr<WebRequest> pending;
};

RemoteState& RemoteShared() {
    static RemoteState s;
    return s;
}

const nlohmann::json* Find(const std::string& key) {
    auto& v = RemoteShared().values;
    auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
}

void WrongType(const std::string& key, const char* wanted, const nlohmann::json& value) {
    // insert().second is false for a key already reported, so a read made every frame logs once
    // until the next load clears the set.
    if (!RemoteShared().warned.insert(key).second) return;
    Log::Warn("Remote settings: '{}' in {} is {} ({}), not {}; using the default", key,
              RemoteShared().origin, value.type_name(), JsonSnippet(value), wanted);
}

}  // namespace

bool RemoteSettings::GetBool(const std::string& key, bool def) {
    const auto* v = Find(key);
    if (!v) return def;
    if (v->is_boolean()) return v->get<bool>();
    WrongType(key, "a bool", *v);
    return def;
}

int RemoteSettings::GetInt(const std::string& key, int def) {
    const auto* v = Find(key);
    if (!v) return def;
    // The range is checked before any cast to int. 60 and 60.0 both give 60; 60.5 fails the floor
    // test and 3000000000 exceeds 2147483647, so both are reported and give `def`.
    if (v->is_number()) {
        double d = v->get<double>();
        if (v->is_number_integer()) {
            // The parser keeps non-negative integers as unsigned. They are compared as such,
            // because one above the int64 range would turn negative if read as signed.
            if (v->is_number_unsigned()
                    ? v->get<std::uint64_t>() <= std::numeric_limits<int>::max()
                    : (v->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                       v->get<std::int64_t>() <= std::numeric_limits<int>::max()))
                return static_cast<int>(v->get<std::int64_t>());
        } else if (std::floor(d) == d && d >= std::numeric_limits<int>::min() &&
                   d <= std::numeric_limits<int>::max()) {
            return static_cast<int>(d);
        }
    }
    WrongType(key, "an int", *v);
    return def;
}

float RemoteSettings::GetFloat(const std::string& key, float def) {
    const auto* v = Find(key);
    if (!v) return def;
    // The test is made on the float: 1e39 is finite as a double but not as a float, so it gives
    // the default.
    if (v->is_number() && std::isfinite(v->get<float>())) return v->get<float>();
    WrongType(key, "a number that fits a float", *v);
    return def;
}

std::string RemoteSettings::GetString(const std::string& key, const std::string& def) {
    const auto* v = Find(key);
    if (!v) return def;
    if (v->is_string()) return v->get<std::string>();
    WrongType(key, "a string", *v);
    return def;
}

bool RemoteSettings::HasKey(const std::string& key) {
    return Find(key) != nullptr;
}

bool RemoteSettings::LoadJson(std::string_view text, std::string_view origin) {
    std::string why;
    auto doc = ParseJson(text, &why);
    if (!doc) {
        Log::Error("Remote settings: {} is not valid JSON ({}); keeping the current values", origin,
                   why);
        return false;
    }
    nlohmann::json parsed = std::move(*doc);
    if (!parsed.is_object()) {
        Log::Error(
            "Remote settings: {} holds a JSON {}, expected an object of key -> value; keeping the "
            "current values",
            origin, parsed.type_name());
        return false;
    }
    // Nothing shared changes before this point, so text that fails either check above leaves
    // values, origin and warnings untouched.
    auto& s = RemoteShared();
    s.values = std::move(parsed);
    s.origin = std::string(origin);
    s.warned.clear();
    Log::Info("Remote settings: {} keys from {}", s.values.size(), origin);
    // A copy, so an observer may add or remove observers while the loop runs; such a change takes
    // effect from the next load.
    auto observers = s.observers;
    for (auto& [id, fn] : observers) fn();
    return true;
}

bool RemoteSettings::LoadFile(const std::filesystem::path& file) {
    auto r = ReadRegularFile(file, FileKind::Settings);
    if (r.fault == FileFault::Missing) {
        Log::Info("Remote settings: no file {}; using defaults", file.string());
        return false;
    }
    if (r.Ok() && r.bytes.size() > MAX_FILE_BYTES) {
        r.fault = FileFault::TooLarge;
        r.why = "is larger than 1 MiB";
    }
    if (!r) {
        Log::Error("Remote settings: {} {}; using defaults", file.string(), r.why);
        return false;
    }
    return LoadJson(r.bytes, file.string());
}

void RemoteSettings::Load(const std::string& source) {
    if (source.starts_with("http://") || source.starts_with("https://") ||
        source.starts_with("file://")) {
        if (!Engine::HasCurrent()) {
            Log::Error("Remote settings: {} needs a running engine to download; using defaults",
                       source);
            return;
        }
        WebRequestOptions options;
        options.maxBytes = MAX_FILE_BYTES;
        options.timeoutSeconds = 15;
        // Only the newest download may deliver: the older one is aborted first, or it could finish
        // later and overwrite the newer values.
        if (RemoteShared().pending) RemoteShared().pending->Abort();
        RemoteShared().pending = WebRequest::Get(
            source,
            [source](const WebRequest& req) {
                // An abort is what a newer Load or Clear asks for, so it is passed over without a
                // log line.
                if (req.Succeeded())
                    LoadJson(req.Text(), source);
                else if (req.Error() != "aborted")
                    Log::Warn(
                        "Remote settings: download of {} failed: {}; keeping the current values",
                        source, req.Error());
            },
            options);
        return;
    }
    LoadFile(source);
}

// Aborting first keeps a running download from filling the settings again after the reset.
// Observers stay registered and are not called.
void RemoteSettings::Clear() {
    auto& s = RemoteShared();
    if (s.pending) s.pending->Abort();
    s.pending.reset();
    s.values = nlohmann::json::object();
    s.origin.clear();
    s.warned.clear();
}
ENG_REGISTER_RESET("RemoteSettings", &RemoteSettings::Clear);

// Ids rise from 1 and are not reused, even after Clear, so a stale id cannot remove someone else's
// observer.
int RemoteSettings::AddUpdatedObserver(std::function<void()> fn) {
    int id = RemoteShared().nextId++;
    RemoteShared().observers.emplace_back(id, std::move(fn));
    return id;
}

void RemoteSettings::RemoveUpdatedObserver(int id) {
    std::erase_if(RemoteShared().observers, [id](auto& p) { return p.first == id; });
}

}  // namespace eng
