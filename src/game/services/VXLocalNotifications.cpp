// The return-reminder schedule of the services facade: when each of the seven reminders
// fires and which text it carries. The native side keeps and shows them.

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "game/services/VXApplication.h"

namespace crumble::VX {

VXApplication::NowClock VXApplication::sNowClock = &VXApplication::SystemNow;

std::time_t VXApplication::SystemNow() {
    return std::time(nullptr);
}

ENG_REGISTER_RESET("VXApplication", &VXApplication::ResetStatics);

void VXApplication::ResetStatics() {
    sNowClock = &VXApplication::SystemNow;
}

namespace {
constexpr std::string_view SEPARATOR = "|||";
constexpr int SECONDS_PER_DAY = 86400;
// Before this hour the early morning counts as the previous evening's day.
constexpr int MORNING_HOUR = 6;

// Seconds from the moment `nowT` (whose local time is `now`) to `dayOffset` days after
// now's date at hh:mm:00 local time, truncated toward zero. mktime settles day overflow and
// the daylight-saving state of the target.
float SecondsUntil(std::time_t nowT, const std::tm& now, int dayOffset, int hour, int minute) {
    std::tm target = now;
    target.tm_mday += dayOffset;
    target.tm_hour = hour;
    target.tm_min = minute;
    target.tm_sec = 0;
    target.tm_isdst = -1;
    return float(std::trunc(std::difftime(std::mktime(&target), nowT)));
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
    const std::time_t nowT = sNowClock();
    std::tm now{};
    localtime_r(&nowT, &now);
    const int h = now.tm_hour;
    const bool early = h < MORNING_HOUR;

    float nextDay;
    if (early)
        nextDay = SecondsUntil(nowT, now, 0, 22, 0);
    else if (h == 23)
        nextDay = SecondsUntil(nowT, now, 1, 22, 0);
    else
        nextDay = float(SECONDS_PER_DAY);
    AddLocalNotification(getRandomString(morrowMsg), nextDay);

    const int shift = early ? -1 : 0;
    for (int day : {2, 4, 6})
        AddLocalNotification(getRandomString(day357Msg),
                             SecondsUntil(nowT, now, day + shift, 12, 15));
    for (int day : {3, 5, 7})
        AddLocalNotification(getRandomString(day468Msg),
                             SecondsUntil(nowT, now, day + shift, 18, 15));
}

}  // namespace crumble::VX
