// The return-reminder schedule of the services facade: when each of the seven reminders
// fires and which text it carries. The native side keeps and shows them.

#include <cmath>
#include <string_view>
#include <vector>

#include "engine/core/Random.h"
#include "game/services/VXApplication.h"

namespace crumble::VX {

VXApplication::LocalClock VXApplication::sLocalClock = &VXApplication::SystemLocalTime;

std::tm VXApplication::SystemLocalTime() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

void VXApplication::ResetStatics() {
    sLocalClock = &VXApplication::SystemLocalTime;
}

namespace {
constexpr std::string_view SEPARATOR = "|||";
constexpr int SECONDS_PER_DAY = 86400;
// Before this hour the early morning counts as the previous evening's day.
constexpr int MORNING_HOUR = 6;

// Seconds from `now` to `dayOffset` days after now's date at hh:mm:00, both local times,
// truncated toward zero. mktime settles day overflow and daylight-saving changes.
float SecondsUntil(const std::tm& now, int dayOffset, int hour, int minute) {
    std::tm from = now;
    from.tm_isdst = -1;
    std::tm target = now;
    target.tm_mday += dayOffset;
    target.tm_hour = hour;
    target.tm_min = minute;
    target.tm_sec = 0;
    target.tm_isdst = -1;
    return float(std::trunc(std::difftime(std::mktime(&target), std::mktime(&from))));
}
}  // namespace

std::string VXApplication::getRandomString(const std::string& str) {
    std::vector<std::string_view> pieces;
    std::string_view rest = str;
    for (size_t at; (at = rest.find(SEPARATOR)) != std::string_view::npos;) {
        pieces.push_back(rest.substr(0, at));
        rest.remove_prefix(at + SEPARATOR.size());
    }
    pieces.push_back(rest);  // a trailing separator leaves an empty last piece
    return std::string(pieces[size_t(eng::Random::Range(0, int(pieces.size()) - 1))]);
}

void VXApplication::AddCommonLocalNotifications(const std::string& morrowMsg,
                                                const std::string& day357Msg,
                                                const std::string& day468Msg) {
    const std::tm now = sLocalClock();
    const int h = now.tm_hour;
    const bool early = h < MORNING_HOUR;

    float nextDay;
    if (early)
        nextDay = SecondsUntil(now, 0, 22, 0);
    else if (h == 23)
        nextDay = SecondsUntil(now, 1, 22, 0);
    else
        nextDay = float(SECONDS_PER_DAY);
    AddLocalNotification(getRandomString(morrowMsg), nextDay);

    const int shift = early ? -1 : 0;
    for (int day : {2, 4, 6})
        AddLocalNotification(getRandomString(day357Msg), SecondsUntil(now, day + shift, 12, 15));
    for (int day : {3, 5, 7})
        AddLocalNotification(getRandomString(day468Msg), SecondsUntil(now, day + shift, 18, 15));
}

}  // namespace crumble::VX
