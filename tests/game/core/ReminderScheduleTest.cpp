/*
 * Checks when the seven local reminders fall due, which text each one carries, and how focus
 * changes and launches from a notification are handled. The tests replace VXApplication's clock
 * with a fixed moment, call the scheduling code, and read the resulting text and delay pairs back
 * from the recorded bridge calls. Each delay is added to the leaving time and turned into local
 * time, so expectations are written as wall-clock times. The recorded calls must be cleared before
 * each round, or reminders from an earlier one would be counted again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/config/StringTemplate.h"
#include "game/core/GameApplication.h"
#include "game/core/GameTest.h"

using crumble::GameApplication;
using crumble::VX::VXApplication;

namespace {
// Monday 1 June 2026 at hh:mm, local time; no daylight-saving change falls in that week.
std::tm Monday(int hour, int minute) {
    // tm counts years from 1900 and months from 0, so 5 is June. The -1 for tm_isdst lets mktime
    // work out whether summer time applies.
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 5;
    tm.tm_mday = 1;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_isdst = -1;
    // The trip through time_t and back fills in the fields not set above, such as the weekday,
    // which a test checks before it relies on this date.
    std::time_t t = std::mktime(&tm);
    localtime_r(&t, &tm);
    return tm;
}

std::time_t At(const std::tm& local) {
    // mktime normalises the structure it is given, so it works on a copy and the caller's value
    // stays as it was.
    std::tm copy = local;
    return std::mktime(&copy);
}

// The process's time zone for one test; the previous one comes back at the end.
struct TimeZone {
    explicit TimeZone(const char* zone) {
        // The old value is copied into a string, because the pointer from getenv may no longer be
        // valid after setenv. The flag tells a variable that was unset from one that was set but
        // empty.
        if (const char* old = std::getenv("TZ")) saved = old, had = true;
        setenv("TZ", zone, 1);
        // tzset makes the C library take over the changed variable before the next conversion to
        // local time.
        tzset();
    }
    ~TimeZone() {
        if (had)
            setenv("TZ", saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string saved;
    bool had = false;
};

// Formats a moment as weekday, day and time, such as Mon 01 22:00:00, in the time zone in force at
// the call. A caller that changes the zone must keep it set until this has run.
std::string LocalText(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%a %d %H:%M:%S", &tm);
    return buf;
}

struct Reminder {
    std::string text;
    float waitSecond;
};

class ReminderScheduleTest : public ::testing::Test {
protected:
    void SetUp() override { app = GameApplication::Instance(); }
    // Reads the reminders back in call order: the first argument is the text, the second the delay
    // in seconds.
    std::vector<Reminder> Scheduled() {
        std::vector<Reminder> out;
        for (auto& c : world.bridge->CallsTo("AddLocalNotification"))
            out.push_back({*c.args[0].AsString(), c.args[1].AsFloat()});
        return out;
    }
    gametest::GameWorld world;
    GameApplication* app = nullptr;
};
}  // namespace

// Leaves at hours on both sides of the limits. At 10:00, 06:00 and 22:59 the first reminder comes
// 24 hours later; at 03:00, 05:59 and 23:30 it comes at the next 22:00. From 05:59 that is 16
// hours and one minute, or 57660 s.
TEST_F(ReminderScheduleTest, LeavingTimesAgainstTheSevenDelays) {
    struct Case {
        int hour, minute;
        float nextDayDelay;
        std::vector<std::string> due;  // the seven reminders, in call order
    };
    // Days 2; 3, 5, 7 at 12:15; 4, 6, 8 at 18:15 (day 1 is the day of leaving), a day
    // earlier when leaving before 06:00.
    const std::vector<std::string> fromMonday = {"Wed 03 12:15:00", "Fri 05 12:15:00",
                                                 "Sun 07 12:15:00", "Thu 04 18:15:00",
                                                 "Sat 06 18:15:00", "Mon 08 18:15:00"};
    const std::vector<std::string> fromSunday = {"Tue 02 12:15:00", "Thu 04 12:15:00",
                                                 "Sat 06 12:15:00", "Wed 03 18:15:00",
                                                 "Fri 05 18:15:00", "Sun 07 18:15:00"};
    // Puts the first due time, which differs from case to case, in front of the six that depend
    // only on which side of 06:00 the leaving time lies.
    auto with = [](std::string first, const std::vector<std::string>& rest) {
        std::vector<std::string> v{std::move(first)};
        v.insert(v.end(), rest.begin(), rest.end());
        return v;
    };
    ASSERT_EQ(Monday(10, 0).tm_wday, 1);
    const Case cases[] = {
        {10, 0, 86400, with("Tue 02 10:00:00", fromMonday)},
        {3, 0, 19 * 3600, with("Mon 01 22:00:00", fromSunday)},
        {23, 30, 22.5f * 3600, with("Tue 02 22:00:00", fromMonday)},
        {5, 59, 16 * 3600 + 60, with("Mon 01 22:00:00", fromSunday)},
        {6, 0, 86400, with("Tue 02 06:00:00", fromMonday)},
        {22, 59, 86400, with("Tue 02 22:59:00", fromMonday)},
    };
    for (const auto& c : cases) {
        const std::string name =
            "leaving at " + std::to_string(c.hour) + ":" + std::to_string(c.minute);
        const std::tm now = Monday(c.hour, c.minute);
        const std::time_t t0 = At(now);
        // The moment is captured by value, so each read of the clock during the call returns the
        // same time.
        VXApplication::sNowClock = [t0] { return t0; };
        world.bridge->ClearCalls();
        app->AddCommonLocalNotifications("M", "D357", "D468");
        auto got = Scheduled();
        ASSERT_EQ(got.size(), 7u) << name;
        // Exact comparison of floats is sound here: the delays are whole seconds of at most about
        // a week, some 600000, and a float holds whole numbers exactly up to 16777216.
        EXPECT_EQ(got[0].waitSecond, c.nextDayDelay) << name;
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_GT(got[i].waitSecond, 0) << name << " #" << i;
            EXPECT_EQ(got[i].waitSecond, std::trunc(got[i].waitSecond)) << "whole seconds";
            EXPECT_EQ(LocalText(t0 + std::time_t(got[i].waitSecond)), c.due[i])
                << name << " #" << i;
            // Call order decides the text: index 0 is the next-day reminder, 1 to 3 are the 12:15
            // ones and 4 to 6 the 18:15 ones.
            EXPECT_EQ(got[i].text, i == 0 ? "M" : i < 4 ? "D357" : "D468") << name << " #" << i;
        }
    }
}

// All seven delays have to be measured from one moment. With a second read, time passing between
// the calls would shift some reminders against the others.
TEST_F(ReminderScheduleTest, TheClockIsReadOnceAtTheStart) {
    int reads = 0;
    VXApplication::sNowClock = [&reads] {
        ++reads;
        return At(Monday(10, 0));
    };
    app->AddCommonLocalNotifications("M", "D", "E");
    EXPECT_EQ(reads, 1);
    // Puts the real clock back, which also drops the lambda that refers to the local counter. The
    // 2 s allowed below cover the time between the two reads.
    VXApplication::ResetStatics();
    EXPECT_LE(std::abs(std::difftime(VXApplication::sNowClock(), std::time(nullptr))), 2.0)
        << "the system's clock";
}

TEST_F(ReminderScheduleTest, EveryReminderLandsAtItsWallClockTimeAcrossClockChanges) {
    // Moments given in UTC; the zone's own wall clock says when each reminder must land.
    auto utc = [](int year, int month, int day, int hour, int minute) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        // timegm reads the fields as UTC whatever the zone, so the table can be built before any
        // test zone is set.
        return timegm(&tm);
    };
    struct Case {
        const char* zone;
        std::time_t leaving;
        const char* what;
        std::vector<std::string> due;
    };
    // In the first case, 00:30 UTC is 02:30 summer time and 22:00 winter time is 21:00 UTC, so the
    // delay must be 20.5 hours. Subtracting wall-clock times would give 19.5 and land at 21:00. In
    // spring it is the other way round: from 01:30 to 22:00 only 19.5 hours pass.
    const Case cases[] = {
        // Berlin, 25 Oct 2026: 03:00 summer time goes back to 02:00; 02:30 happens twice.
        {"Europe/Berlin",
         utc(2026, 10, 25, 0, 30),
         "first 02:30 (summer time)",
         {"Sun 25 22:00:00", "Mon 26 12:15:00", "Wed 28 12:15:00", "Fri 30 12:15:00",
          "Tue 27 18:15:00", "Thu 29 18:15:00", "Sat 31 18:15:00"}},
        {"Europe/Berlin",
         utc(2026, 10, 25, 1, 30),
         "second 02:30 (winter time)",
         {"Sun 25 22:00:00", "Mon 26 12:15:00", "Wed 28 12:15:00", "Fri 30 12:15:00",
          "Tue 27 18:15:00", "Thu 29 18:15:00", "Sat 31 18:15:00"}},
        // New York, 1 Nov 2026: 02:00 daylight time goes back to 01:00.
        {"America/New_York",
         utc(2026, 11, 1, 5, 30),
         "first 01:30 (daylight time)",
         {"Sun 01 22:00:00", "Mon 02 12:15:00", "Wed 04 12:15:00", "Fri 06 12:15:00",
          "Tue 03 18:15:00", "Thu 05 18:15:00", "Sat 07 18:15:00"}},
        {"America/New_York",
         utc(2026, 11, 1, 6, 30),
         "second 01:30 (standard time)",
         {"Sun 01 22:00:00", "Mon 02 12:15:00", "Wed 04 12:15:00", "Fri 06 12:15:00",
          "Tue 03 18:15:00", "Thu 05 18:15:00", "Sat 07 18:15:00"}},
        // Spring: Berlin, 29 Mar 2026, 02:00 jumps to 03:00; leaving at 01:30.
        {"Europe/Berlin",
         utc(2026, 3, 29, 0, 30),
         "01:30 before the spring jump",
         {"Sun 29 22:00:00", "Mon 30 12:15:00", "Wed 01 12:15:00", "Fri 03 12:15:00",
          "Tue 31 18:15:00", "Thu 02 18:15:00", "Sat 04 18:15:00"}},
        // The evening before the autumn change: the 24-hour rule spans it (one hour longer
        // on the wall clock is not asked for: the next-day reminder is 86400 s later).
        {"Europe/Berlin",
         utc(2026, 10, 24, 8, 0),
         "10:00 the day before",
         {"Sun 25 09:00:00", "Mon 26 12:15:00", "Wed 28 12:15:00", "Fri 30 12:15:00",
          "Tue 27 18:15:00", "Thu 29 18:15:00", "Sat 31 18:15:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + ", leaving at the " + c.what);
        // Lives until the end of the loop body, so the scheduling and the LocalText checks below
        // both use the zone of this case.
        TimeZone zone(c.zone);
        VXApplication::sNowClock = [t = c.leaving] { return t; };
        world.bridge->ClearCalls();
        app->AddCommonLocalNotifications("M", "D357", "D468");
        auto got = Scheduled();
        ASSERT_EQ(got.size(), 7u);
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_GT(got[i].waitSecond, 0) << "#" << i;
            EXPECT_EQ(LocalText(c.leaving + std::time_t(got[i].waitSecond)), c.due[i]) << "#" << i;
        }
    }
}

// Three bars in a row separate two alternatives, and the search goes from left to right. In A||||B
// the first three bars split and the fourth stays with the B; two bars alone are ordinary text.
TEST(RandomStringTest, AlternativesSplitOnTheSeparatorKeepingEmptyPieces) {
    struct Case {
        std::string text;
        std::set<std::string> pieces;
    };
    const Case cases[] = {
        {"alone", {"alone"}},
        {"", {""}},
        {"A|||B|||C", {"A", "B", "C"}},
        {"A|||", {"A", ""}},
        {"|||B", {"", "B"}},
        {"A||||||B", {"A", "", "B"}},
        {"a||b", {"a||b"}},
        {"A||||B", {"A", "|B"}},
    };
    eng::Random::Seed(7);
    for (const auto& c : cases) {
        std::set<std::string> seen;
        // With three alternatives, 300 draws leave almost no chance of missing one, and the fixed
        // seed makes each run the same. Comparing whole sets also catches a piece that should not
        // exist.
        for (int i = 0; i < 300; ++i) seen.insert(VXApplication::getRandomString(c.text));
        EXPECT_EQ(seen, c.pieces) << c.text;
    }
    std::map<std::string, int> counts;
    // Each letter is expected about 1000 times, with 150 allowed either way.
    const int draws = 3000;
    for (int i = 0; i < draws; ++i) ++counts[VXApplication::getRandomString("A|||B|||C")];
    for (const char* p : {"A", "B", "C"})
        EXPECT_NEAR(counts[p], draws / 3, draws / 3 * 0.15) << p << " about a third of the time";
}

// Draws the texts over 30 rounds, so that each alternative turns up. The evening text ends in a
// separator, which adds an empty alternative, and so the empty string belongs in the expected set.
TEST_F(ReminderScheduleTest, EachReminderPicksItsTextAfresh) {
    VXApplication::sNowClock = [] { return At(Monday(10, 0)); };
    eng::Random::Seed(11);
    std::set<std::string> morrow, noon, evening;
    bool noonDiffered = false;
    for (int run = 0; run < 30; ++run) {
        world.bridge->ClearCalls();
        app->AddCommonLocalNotifications("m1|||m2", "n1|||n2|||n3", "e1|||e2|||");
        auto got = Scheduled();
        ASSERT_EQ(got.size(), 7u);
        morrow.insert(got[0].text);
        for (int i = 1; i < 4; ++i) noon.insert(got[i].text);
        for (int i = 4; i < 7; ++i) evening.insert(got[i].text);
        // Three independent draws from three texts agree about once in nine rounds, so one round
        // with equal texts proves nothing; a difference in a single round is enough.
        noonDiffered |= got[1].text != got[2].text || got[2].text != got[3].text;
    }
    EXPECT_EQ(morrow, (std::set<std::string>{"m1", "m2"}));
    EXPECT_EQ(noon, (std::set<std::string>{"n1", "n2", "n3"}));
    EXPECT_EQ(evening, (std::set<std::string>{"e1", "e2", ""}));
    EXPECT_TRUE(noonDiffered) << "the three noon reminders do not share one draw";
}

// Covers both directions of a focus change. Losing focus withdraws the old reminders and schedules
// seven new ones; regaining it withdraws them and schedules nothing.
TEST_F(ReminderScheduleTest, FocusLossSchedulesTheTableTextsAndRegainingOnlyWithdraws) {
    VXApplication::sNowClock = [] { return At(Monday(10, 0)); };
    world.bridge->ClearCalls();
    world.engine->SetFocus(false);
    world.Frame();
    auto calls = world.bridge->Calls();
    ASSERT_EQ(calls.size(), 8u);
    // Withdrawing has to come first, since after the scheduling it would remove the new reminders
    // as well.
    EXPECT_EQ(calls[0].method, "ClearAllLocalNotifications");
    auto got = Scheduled();
    ASSERT_EQ(got.size(), 7u);
    auto alternatives = [](const char* key) {
        std::set<std::string> out;
        std::string text = crumble::StringTemplate::Tem(key)->text;
        // Each pass stores the text before the separator, then erases that text and the three
        // bars. From A|||B it stores A, erases four characters and leaves B, which the insert
        // after the loop adds.
        for (size_t at; (at = text.find("|||")) != std::string::npos; text.erase(0, at + 3))
            out.insert(text.substr(0, at));
        out.insert(text);
        return out;
    };
    const auto nextDay = alternatives("notify:nextday");
    const auto thirdDay = alternatives("notify:thirdday");
    const auto fourthDay = alternatives("notify:fourthday");
    // With a single alternative, the whole text would match even if it were never split, so at
    // least two are required.
    ASSERT_GE(nextDay.size(), 2u);
    for (size_t i = 0; i < 7; ++i) {
        const auto& from = i == 0 ? nextDay : i < 4 ? thirdDay : fourthDay;
        EXPECT_TRUE(from.contains(got[i].text)) << "#" << i << ": " << got[i].text;
    }

    world.bridge->ClearCalls();
    world.engine->SetFocus(true);
    world.Frame();
    calls = world.bridge->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "ClearAllLocalNotifications");
}

// Posts the same launch message twice and expects two events, so a launch is not reported just
// once per run.
TEST_F(ReminderScheduleTest, EveryLaunchFromANotificationIsReported) {
    world.bridge->ClearCalls();
    for (int i = 0; i < 2; ++i) {
        world.engine->PostMessage("__vxapplication__", "callback_registerNotification_launch", "");
        world.Frame();
    }
    ASSERT_EQ(world.analytics->Events().size(), 2u);
    for (const auto& e : world.analytics->Events()) {
        EXPECT_EQ(e.name, "regNotifyLanuch");
        EXPECT_FALSE(e.params.has_value()) << "no parameters";
    }
    // Checks that both events also reached the platform bridge, not only the analytics record kept
    // in the test.
    EXPECT_EQ(world.bridge->CallsTo("AnalyticsCustom").size(), 2u);
    EXPECT_FALSE(world.prefs->HasKey("regNotifyResult"));
}
