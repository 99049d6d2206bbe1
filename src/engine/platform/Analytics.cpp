/*
 * Passes named events with typed parameters from game code to registered receivers, and can append
 * them to a file as one JSON object per line. Both CustomEvent forms build an AnalyticsEvent for
 * Record, which calls the sinks first and then the observers, each in order of registration. The
 * two lists and their common id counter live in one shared static without a lock, so callers must
 * not use them from several threads at once. FileAnalyticsSink is a sink that converts events with
 * ToJson.
 */
#include "engine/platform/Analytics.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace eng {

// Setting a key again replaces its value in place, so keys stay unique and keep the position of
// their first use. Returning the object allows chained calls.
AnalyticsParams& AnalyticsParams::Add(std::string key, AnalyticsValue value) {
    for (auto& [k, v] : mEntries)
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    mEntries.emplace_back(std::move(key), std::move(value));
    return *this;
}

const AnalyticsValue* AnalyticsParams::Find(std::string_view key) const {
    for (auto& [k, v] : mEntries)
        if (k == key) return &v;
    return nullptr;
}

namespace {
// A JSON number for a float that reads back as the same float and prints short ("0.1", not
// 0.100000001490116): format the shortest float form and parse it as a double.
double ShortestDouble(float f) {
    return std::strtod(fmt::format("{}", f).c_str(), nullptr);
}

// Merges several lambdas into one object with all their call operators, so that std::visit picks
// the one matching the type held by the variant.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;
}  // namespace

nlohmann::ordered_json ToJson(const AnalyticsValue& value) {
    return std::visit(Overload{[](std::nullptr_t) { return nlohmann::ordered_json(nullptr); },
                               [](bool b) { return nlohmann::ordered_json(b); },
                               [](std::int32_t i) { return nlohmann::ordered_json(i); },
                               [](std::int64_t l) { return nlohmann::ordered_json(l); },
                               [](float f) {
                                   // JSON has no notation for NaN or infinity, so such values are
                                   // written as null.
                                   if (!std::isfinite(f)) return nlohmann::ordered_json(nullptr);
                                   return nlohmann::ordered_json(ShortestDouble(f));
                               },
                               [](double d) {
                                   if (!std::isfinite(d)) return nlohmann::ordered_json(nullptr);
                                   return nlohmann::ordered_json(d);
                               },
                               [](const std::string& s) { return nlohmann::ordered_json(s); }},
                      value);
}

nlohmann::ordered_json ToJson(const std::optional<AnalyticsParams>& params) {
    // An event without parameters gives null, whereas one with an empty parameter list gives {}.
    if (!params) return nullptr;
    nlohmann::ordered_json obj = nlohmann::ordered_json::object();
    for (auto& [k, v] : params->Entries()) obj[k] = ToJson(v);
    return obj;
}

const char* TypeName(const AnalyticsValue& value) {
    static constexpr const char* NAMES[] = {"null",  "bool",   "int",   "long",
                                            "float", "double", "string"};
    // The names must stay in the same order as the alternatives of AnalyticsValue, because index()
    // selects them by position.
    return NAMES[value.index()];
}

FileAnalyticsSink::FileAnalyticsSink(std::filesystem::path file) : mFile(std::move(file)) {
    std::error_code ec;
    // A bare file name has no directory to create. An error here is not reported itself; it shows
    // up when fopen fails below.
    if (mFile.has_parent_path()) std::filesystem::create_directories(mFile.parent_path(), ec);
    mOut = std::fopen(mFile.c_str(), "ab");
    if (!mOut) Log::Error("Analytics: cannot open {} for appending", mFile.string());
}

FileAnalyticsSink::~FileAnalyticsSink() {
    if (mOut) std::fclose(mOut);
}

void FileAnalyticsSink::Record(const AnalyticsEvent& event) {
    if (!mOut) return;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    nlohmann::ordered_json line;
    line["time"] = std::chrono::duration<double>(now).count();
    line["name"] = event.name;
    line["params"] = ToJson(event.params);
    // Invalid UTF-8 in a name or value is replaced rather than dropping the event.
    std::string text =
        line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    // Flushing after each event moves the line out of the stdio buffer, so a later crash of the
    // process does not lose it. Only the first failure is logged, but later events are still
    // attempted.
    if (std::fwrite(text.data(), 1, text.size(), mOut) != text.size() || std::fflush(mOut) != 0) {
        if (!mReported) Log::Error("Analytics: writing {} failed", mFile.string());
        mReported = true;
    }
}

namespace {
struct AnalyticsState {
    int nextId = 1;
    std::vector<std::pair<int, std::shared_ptr<AnalyticsSink>>> sinks;
    std::vector<std::pair<int, Analytics::Observer>> observers;
};
AnalyticsState& AnalyticsShared() {
    static AnalyticsState s;
    return s;
}
}  // namespace

void Analytics::CustomEvent(const std::string& name, const AnalyticsParams& params) {
    Record(AnalyticsEvent{name, params});
}

void Analytics::CustomEvent(const std::string& name) {
    Record(AnalyticsEvent{name, std::nullopt});
}

void Analytics::Record(const AnalyticsEvent& event) {
    // Copies: a sink or observer may detach itself while being called.
    auto sinks = AnalyticsShared().sinks;
    auto observers = AnalyticsShared().observers;
    // Because these are copies, a receiver removed during the call still gets this event, and one
    // added gets only later events. The copied shared_ptr keeps a sink alive while it detaches
    // itself.
    for (auto& [id, sink] : sinks) sink->Record(event);
    for (auto& [id, fn] : observers) fn(event);
}

int Analytics::AddSink(std::shared_ptr<AnalyticsSink> sink) {
    int id = AnalyticsShared().nextId++;
    AnalyticsShared().sinks.emplace_back(id, std::move(sink));
    return id;
}

void Analytics::RemoveSink(int id) {
    std::erase_if(AnalyticsShared().sinks, [id](auto& p) { return p.first == id; });
}

int Analytics::AddObserver(Observer fn) {
    int id = AnalyticsShared().nextId++;
    AnalyticsShared().observers.emplace_back(id, std::move(fn));
    return id;
}

void Analytics::RemoveObserver(int id) {
    std::erase_if(AnalyticsShared().observers, [id](auto& p) { return p.first == id; });
}

void Analytics::Reset() {
    // nextId is left running, so an id handed out before the reset cannot remove a receiver
    // registered after it.
    AnalyticsShared().sinks.clear();
    AnalyticsShared().observers.clear();
}
ENG_REGISTER_RESET("Analytics", &Analytics::Reset);

}  // namespace eng
