#pragma once
// Engine log: one place for every diagnostic line. The game can switch it off (the phone
// build does at start-up); tests can capture lines with a sink.

#include <fmt/core.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    // Switches output off or on for the whole process; sinks still see every line when
    // `sinksWhenDisabled` is set (tests rely on that to check messages of a silent game).
    static void SetEnabled(bool enabled);
    static bool IsEnabled();

    // Adds a sink that sees every line; returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    static void Write(LogLevel level, std::string_view text);

    template <class... A>
    static void Debug(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Warn(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
    }
};

// Captures log lines for the lifetime of the object (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return mLines; }
    bool Contains(std::string_view needle) const;
    void Clear() { mLines.clear(); }

private:
    int mId = -1;
    std::vector<std::string> mLines;
};

}  // namespace eng

// Programmer errors: stops with a message that says what to fix.
#define ENG_ASSERT(cond, msg)                                                   \
    do {                                                                        \
        if (!(cond)) ::eng::detail::AssertFail(#cond, msg, __FILE__, __LINE__); \
    } while (0)

namespace eng::detail {
[[noreturn]] void AssertFail(const char* cond, std::string_view msg, const char* file, int line);
}
