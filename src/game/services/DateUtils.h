#pragma once
// Local calendar dates as "yyyy-MM-dd" texts. Main thread only.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace crumble::VX {

class DateUtils {
public:
    // Today's local date.
    static std::string GetDateToday();
    // The local date `day` days from now (negative: the past), counted on the zone's own
    // calendar: a day with a clock change counts as one, and a date the zone skipped (it
    // moved across the date line) is not counted.
    static std::string GetDateTodayBeforeOrAfter(int day);
    // Whole calendar days from `dateBefore` to `dateAfter` (negative when after is earlier);
    // nullopt (logged) when either is not a "yyyy-MM-dd" date.
    static std::optional<int> diffDay(const std::string& dateBefore, const std::string& dateAfter);

    // The clock "now" reads (the system clock unless a test sets another; empty: system).
    static std::function<std::chrono::system_clock::time_point()> sNow;
};

}  // namespace crumble::VX
