#include "game/services/DateUtils.h"

#include <cstdio>
#include <ctime>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace crumble::VX {

std::function<std::chrono::system_clock::time_point()> DateUtils::sNow;
ENG_REGISTER_RESET("DateUtils::sNow", [] { DateUtils::sNow = nullptr; });

namespace {

std::tm LocalNow() {
    auto now = DateUtils::sNow ? DateUtils::sNow() : std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::string Format(const std::tm& tm) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

// Whether some moment of the local day `d` exists: a local time of it that comes back from
// mktime as the same date.
bool LocalDateExists(std::chrono::sys_days d) {
    std::chrono::year_month_day ymd{d};
    for (int hour : {12, 0, 6, 18, 23}) {
        std::tm tm{};
        tm.tm_year = int(ymd.year()) - 1900;
        tm.tm_mon = int(unsigned(ymd.month())) - 1;
        tm.tm_mday = int(unsigned(ymd.day()));
        tm.tm_hour = hour;
        tm.tm_isdst = -1;
        std::time_t t = std::mktime(&tm);
        if (t == static_cast<std::time_t>(-1)) return true;  // out of the library's range
        std::tm back{};
        if (!localtime_r(&t, &back)) return true;
        if (back.tm_year + 1900 == int(ymd.year()) &&
            back.tm_mon + 1 == int(unsigned(ymd.month())) &&
            back.tm_mday == int(unsigned(ymd.day())))
            return true;
    }
    return false;
}

std::optional<std::chrono::sys_days> Parse(const std::string& text) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The final %c must find nothing: "2024-05-01x" fills four items instead of three and is
    // refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(unsigned(m)),
                                    std::chrono::day(unsigned(d))};
    // The scan checks the shape only; 2024-02-30 passes it and is stopped here.
    if (!ymd.ok()) return std::nullopt;
    return std::chrono::sys_days(ymd);
}

}  // namespace

std::string DateUtils::GetDateToday() {
    return Format(LocalNow());
}

std::string DateUtils::GetDateTodayBeforeOrAfter(int day) {
    // Counted on the zone's own calendar, one date at a time: a date the zone never had
    // (a day skipped when it moved across the date line) is not a day, and a clock change
    // does not make one either. Setting the date fields and asking mktime instead lands on
    // a local time that does not exist, which C libraries move either way.
    std::tm today = LocalNow();
    std::chrono::sys_days d{std::chrono::year_month_day{
        std::chrono::year(today.tm_year + 1900), std::chrono::month(unsigned(today.tm_mon + 1)),
        std::chrono::day(unsigned(today.tm_mday))}};
    // Past a century the walk is not worth it: plain calendar arithmetic.
    constexpr long long MAX_WALK = 36600;
    const long long n = day;
    if (n > MAX_WALK || n < -MAX_WALK) {
        d += std::chrono::days(n);
    } else {
        const int step = n < 0 ? -1 : 1;
        for (long long left = n < 0 ? -n : n; left > 0;) {
            d += std::chrono::days(step);
            if (LocalDateExists(d)) --left;
        }
    }
    std::chrono::year_month_day ymd{d};
    std::tm out{};
    out.tm_year = int(ymd.year()) - 1900;
    out.tm_mon = int(unsigned(ymd.month())) - 1;
    out.tm_mday = int(unsigned(ymd.day()));
    return Format(out);
}

std::optional<int> DateUtils::diffDay(const std::string& dateBefore, const std::string& dateAfter) {
    auto a = Parse(dateBefore), b = Parse(dateAfter);
    if (!a || !b) {
        eng::Log::Error("DateUtils::diffDay: '{}' or '{}' is not a yyyy-MM-dd date", dateBefore,
                        dateAfter);
        return std::nullopt;
    }
    return int((*b - *a).count());
}

}  // namespace crumble::VX
