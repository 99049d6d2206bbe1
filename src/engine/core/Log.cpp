/*
 * Sends each log line first to the registered sinks and then, unless output is switched off, to
 * spdlog. The switch and the sink list are shared by the whole process under one mutex. Write
 * copies both under the lock and calls the sinks after releasing it, so a sink may log or remove
 * itself without deadlock. LogCapture is such a sink, registered for its own lifetime.
 */
#include "engine/core/Log.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace eng {
namespace {
struct LogState {
    std::mutex mutex;
    bool enabled = true;
    int nextId = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
};
LogState& LogShared() {
    // Built on first use, so logging works even during static initialisation.
    static LogState s;
    return s;
}
}  // namespace

void Log::SetEnabled(bool enabled) {
    std::lock_guard lock(LogShared().mutex);
    LogShared().enabled = enabled;
}

bool Log::IsEnabled() {
    std::lock_guard lock(LogShared().mutex);
    return LogShared().enabled;
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(LogShared().mutex);
    // Ids are not reused, so a stale id removes nothing.
    int id = LogShared().nextId++;
    LogShared().sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(LogShared().mutex);
    auto& s = LogShared().sinks;
    s.erase(std::remove_if(s.begin(), s.end(), [id](auto& p) { return p.first == id; }), s.end());
}

void Log::Write(LogLevel level, std::string_view text) {
    std::vector<Sink> sinks;
    bool enabled;
    {
        std::lock_guard lock(LogShared().mutex);
        enabled = LogShared().enabled;
        for (auto& [id, sink] : LogShared().sinks) sinks.push_back(sink);
    }
    for (auto& sink : sinks) sink(level, text);
    // Tested after the sinks ran, so they see lines even when output is off.
    if (!enabled) return;
    switch (level) {
        case LogLevel::Debug:
            // The text is passed as an argument because braces in it would otherwise be parsed as
            // a format.
            spdlog::debug("{}", text);
            break;
        case LogLevel::Info:
            spdlog::info("{}", text);
            break;
        case LogLevel::Warning:
            spdlog::warn("{}", text);
            break;
        case LogLevel::Error:
            spdlog::error("{}", text);
            break;
    }
}

LogCapture::LogCapture() {
    mId = Log::AddSink([this](LogLevel, std::string_view t) { mLines.emplace_back(t); });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(mId);
}

bool LogCapture::Contains(std::string_view needle) const {
    return std::any_of(mLines.begin(), mLines.end(),
                       [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

namespace detail {
void AssertFail(const char* cond, std::string_view msg, const char* file, int line) {
    // The explicit length is needed because a string_view may lack a terminating zero.
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n  %.*s\n", file, line, cond,
                 static_cast<int>(msg.size()), msg.data());
    std::abort();
}
}  // namespace detail
}  // namespace eng
