#pragma once
// The engine's analytics service: custom events with a name and an ordered map of typed
// parameters. Events go to every sink (a JSON-lines file on the desktop, memory in tests) and
// to observers (the headless runner's event log). Main thread only.
//
//   eng::AnalyticsParams p;
//   p.Add("level", 3).Add("Time", 12.5f);
//   eng::Analytics::CustomEvent("LevelFinish", p);

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

// A parameter value keeps its type: null, bool, int, long, float, double or string.
using AnalyticsValue =
    std::variant<std::nullptr_t, bool, std::int32_t, std::int64_t, float, double, std::string>;

// Parameters in the order they were added. Adding an existing key replaces its value in place.
class AnalyticsParams {
public:
    AnalyticsParams& Add(std::string key, AnalyticsValue value);
    // Literal strings would otherwise pick bool; a null pointer is a null value.
    AnalyticsParams& Add(std::string key, const char* value) {
        return value ? Add(std::move(key), AnalyticsValue(std::string(value)))
                     : Add(std::move(key), AnalyticsValue(nullptr));
    }
    AnalyticsParams& Add(std::string key, std::nullptr_t) {
        return Add(std::move(key), AnalyticsValue(nullptr));
    }
    const AnalyticsValue* Find(std::string_view key) const;
    const std::vector<std::pair<std::string, AnalyticsValue>>& Entries() const { return mEntries; }
    bool Empty() const { return mEntries.empty(); }
    size_t Size() const { return mEntries.size(); }

private:
    std::vector<std::pair<std::string, AnalyticsValue>> mEntries;
};

// An event; `params` is absent for an event sent without a map (not the same as an empty map).
struct AnalyticsEvent {
    std::string name;
    std::optional<AnalyticsParams> params;
};

// JSON of a value (floats written with their shortest exact decimal form, so 0.1f is 0.1),
// of a parameter map (an ordered object; null when absent).
nlohmann::ordered_json ToJson(const AnalyticsValue& value);
nlohmann::ordered_json ToJson(const std::optional<AnalyticsParams>& params);
// Type name of a value: "null", "bool", "int", "long", "float", "double", "string".
const char* TypeName(const AnalyticsValue& value);

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void Record(const AnalyticsEvent& event) = 0;
};

// Appends one JSON line per event, {"time": unix seconds, "name": ..., "params": {...}},
// flushed at once so that a killed game keeps what it reported. Failures are logged once.
class FileAnalyticsSink : public AnalyticsSink {
public:
    explicit FileAnalyticsSink(std::filesystem::path file);
    ~FileAnalyticsSink() override;
    void Record(const AnalyticsEvent& event) override;
    const std::filesystem::path& File() const { return mFile; }

private:
    std::filesystem::path mFile;
    std::FILE* mOut = nullptr;
    bool mReported = false;
};

// Keeps every event (tests).
class MemoryAnalyticsSink : public AnalyticsSink {
public:
    void Record(const AnalyticsEvent& event) override { mEvents.push_back(event); }
    const std::vector<AnalyticsEvent>& Events() const { return mEvents; }
    void Clear() { mEvents.clear(); }

private:
    std::vector<AnalyticsEvent> mEvents;
};

class Analytics {
public:
    using Observer = std::function<void(const AnalyticsEvent&)>;

    // Reports an event with a parameter map, or without one.
    static void CustomEvent(const std::string& name, const AnalyticsParams& params);
    static void CustomEvent(const std::string& name);
    static void Record(const AnalyticsEvent& event);

    // Sinks and observers; the ids are for removal. Nothing is attached by default: the app
    // adds a FileAnalyticsSink, tests a MemoryAnalyticsSink.
    static int AddSink(std::shared_ptr<AnalyticsSink> sink);
    static void RemoveSink(int id);
    static int AddObserver(Observer fn);
    static void RemoveObserver(int id);
    // Detaches every sink and observer (test teardown).
    static void Reset();
};

}  // namespace eng
