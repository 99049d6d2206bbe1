#include "game/services/DateUtils.h"

#include <cstdio>
#include <ctime>

#include "engine/core/Log.h"

namespace crumble::VX {

std::function<std::chrono::system_clock::time_point()> DateUtils::sNow;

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

std::optional<std::chrono::sys_days> Parse(const std::string& text) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(unsigned(m)),
                                    std::chrono::day(unsigned(d))};
    if (!ymd.ok()) return std::nullopt;
    return std::chrono::sys_days(ymd);
}

}  // namespace

std::string DateUtils::GetDateToday() {
    return Format(LocalNow());
}

std::string DateUtils::GetDateTodayBeforeOrAfter(int day) {
    // Calendar arithmetic on the local date: mktime normalises the day of the month.
    std::tm tm = LocalNow();
    tm.tm_mday += day;
    tm.tm_hour = 12;  // away from midnight, so a clock change cannot move the date
    tm.tm_isdst = -1;
    std::mktime(&tm);
    return Format(tm);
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
