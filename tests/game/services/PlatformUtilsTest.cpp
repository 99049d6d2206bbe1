// The in-memory JSON preference store, date texts and the waiting overlay.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/config/ConfigManager.h"
#include "game/core/GameTest.h"
#include "game/services/DateUtils.h"
#include "game/services/VXPrefsStore.h"
#include "game/services/VXUtils.h"
#include "game/services/WaittingDialog.h"

using crumble::VX::DateUtils;
using crumble::VX::VXPrefsStore;
using crumble::VX::VXUtils;
using crumble::VX::WaittingDialog;

namespace {

struct PrefsStoreTest : ::testing::Test {
    // The store is static, so keys would pass from one test to the next. Clearing on both sides
    // also guards against tests outside this fixture.
    void SetUp() override { VXPrefsStore::Clear(); }
    void TearDown() override { VXPrefsStore::Clear(); }
};

// The process's time zone for one test; the one before is put back.
struct TimeZone {
    explicit TimeZone(const char* zone) {
        // The old value is copied before setenv, which may make the pointer from getenv invalid.
        if (const char* tz = std::getenv("TZ")) saved = tz;
        setenv("TZ", zone, 1);
        // The C library keeps the zone's rules in memory; tzset makes it read the changed
        // variable.
        tzset();
    }
    // A variable that was not set is removed again, not set to empty text, because the C library
    // treats the two differently.
    ~TimeZone() {
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::optional<std::string> saved;
};

// "Now" at a local date and time, put back after the test.
struct FixedNow {
    // Noon is the default because it is far from midnight, so date tests that do not care about
    // the hour stay clear of clock changes.
    FixedNow(int y, int m, int d, int hour = 12, int min = 0) {
        std::tm tm{};
        // tm counts years from 1900 and months from 0: 2024-03-01 becomes 124, 2, 1.
        tm.tm_year = y - 1900;
        tm.tm_mon = m - 1;
        tm.tm_mday = d;
        tm.tm_hour = hour;
        tm.tm_min = min;
        // -1 lets mktime find out whether summer time applies on that date; a fixed 0 or 1 could
        // move the result by an hour.
        tm.tm_isdst = -1;
        // mktime uses the zone in force now, so a TimeZone has to be made before the FixedNow that
        // depends on it.
        auto at = std::chrono::system_clock::from_time_t(std::mktime(&tm));
        // The time is captured by value because the function outlives this constructor.
        DateUtils::sNow = [at] { return at; };
    }
    // This clears the clock instead of restoring an earlier one, so two of these must not be alive
    // together: the first to go would end the other's time as well.
    ~FixedNow() { DateUtils::sNow = nullptr; }
};

}  // namespace

TEST_F(PrefsStoreTest, TypedReadsGiveTheDefaultForMissingAndMistypedKeys) {
    VXPrefsStore::SetInt("a", 1);
    VXPrefsStore::SetFloat("f", 2.5f);
    VXPrefsStore::SetString("s", "text");
    // Where a default is expected it differs from the stored value, so a silent conversion shows:
    // "a" holds 1, and reading it as a float must give 2.
    struct Case {
        const char* what;
        bool ok;
    } cases[] = {
        {"int as int", VXPrefsStore::GetInt("a") == 1},
        {"int as float gives the default", VXPrefsStore::GetFloat("a", 2) == 2},
        {"int as string gives the default", VXPrefsStore::GetString("a", "d") == "d"},
        {"float as float", VXPrefsStore::GetFloat("f") == 2.5f},
        {"float as int gives the default", VXPrefsStore::GetInt("f", 7) == 7},
        {"string as string", VXPrefsStore::GetString("s") == "text"},
        {"string as int gives the default", VXPrefsStore::GetInt("s", 3) == 3},
        {"missing int", VXPrefsStore::GetInt("none", 4) == 4},
        {"missing float", VXPrefsStore::GetFloat("none") == 0},
        {"missing string", VXPrefsStore::GetString("none") == ""},
    };
    for (auto& c : cases) EXPECT_TRUE(c.ok) << c.what;

    VXPrefsStore::SetString("a", "replaced");
    EXPECT_EQ(VXPrefsStore::GetInt("a", -1), -1) << "a write replaces the value and its type";
    EXPECT_TRUE(VXPrefsStore::HasKey("a"));
    VXPrefsStore::Clear();
    EXPECT_FALSE(VXPrefsStore::HasKey("a"));
    // An emptied store must still be a JSON object; a default-made nlohmann value would print as
    // null.
    EXPECT_EQ(VXPrefsStore::ToJson(), "{}");
}

TEST_F(PrefsStoreTest, JsonTextRoundTripsAndReplacesTheStore) {
    VXPrefsStore::SetInt("coins", 120);
    VXPrefsStore::SetFloat("volume", 0.75f);
    VXPrefsStore::SetString("name", "第 3 关");
    std::string json = VXPrefsStore::ToJson();
    EXPECT_EQ(json.find('\n'), std::string::npos) << "compact";
    VXPrefsStore::Clear();
    ASSERT_TRUE(VXPrefsStore::Serialize(json));
    EXPECT_EQ(VXPrefsStore::GetInt("coins"), 120);
    // Exact comparison is fine here, since 0.75 has an exact binary form.
    EXPECT_EQ(VXPrefsStore::GetFloat("volume"), 0.75f);
    EXPECT_EQ(VXPrefsStore::GetString("name"), "第 3 关");

    // Numbers from outside keep the kind their text has; an int must fit 32 bits.
    ASSERT_TRUE(VXPrefsStore::Serialize(R"({"big": 4294967296, "neg": -5, "whole": 3.0})"));
    EXPECT_FALSE(VXPrefsStore::HasKey("coins")) << "the whole store is replaced";
    // 4294967296 is 2^32, and cutting it to 32 bits would give 0. The default -1 shows that the
    // number was refused, not cut.
    EXPECT_EQ(VXPrefsStore::GetInt("big", -1), -1);
    EXPECT_EQ(VXPrefsStore::GetInt("neg"), -5);
    EXPECT_EQ(VXPrefsStore::GetFloat("whole"), 3.0f);
    // 3.0 is a whole number but was written as a float, so the int read gives its default 9 and
    // not 3.
    EXPECT_EQ(VXPrefsStore::GetInt("whole", 9), 9);

    // Broken text or a non-object keeps what the store has.
    EXPECT_FALSE(VXPrefsStore::Serialize("{not json"));
    // An array is valid JSON but has no keys, so it is refused just like broken text.
    EXPECT_FALSE(VXPrefsStore::Serialize(nlohmann::json::array({1, 2})));
    // The value from the last good text survives both failures, so input must be checked before
    // the old content is dropped.
    EXPECT_EQ(VXPrefsStore::GetInt("neg"), -5);
}

TEST(DateUtils, CalendarArithmeticAcrossMonthYearAndLeapDay) {
    struct Case {
        int y, m, d, days;
        const char* expected;
    } cases[] = {
        {2024, 3, 1, -1, "2024-02-29"}, {2023, 3, 1, -1, "2023-02-28"},
        {2024, 2, 28, 1, "2024-02-29"}, {2023, 12, 31, 1, "2024-01-01"},
        {2024, 1, 1, -1, "2023-12-31"}, {2024, 1, 31, 1, "2024-02-01"},
        {2024, 4, 30, 1, "2024-05-01"}, {2024, 2, 29, 365, "2025-02-28"},
        {2024, 6, 15, 0, "2024-06-15"},
    };
    for (auto& c : cases) {
        // The clock lasts for one turn of the loop and is cleared before the next case sets its
        // own.
        FixedNow now(c.y, c.m, c.d);
        EXPECT_EQ(DateUtils::GetDateTodayBeforeOrAfter(c.days), c.expected)
            << c.y << "-" << c.m << "-" << c.d << " + " << c.days;
    }
    // One minute before midnight on the last day of the year: today must not be rounded up, and
    // one day more changes day, month and year together.
    FixedNow lateEvening(2024, 12, 31, 23, 59);
    EXPECT_EQ(DateUtils::GetDateToday(), "2024-12-31");
    EXPECT_EQ(DateUtils::GetDateTodayBeforeOrAfter(1), "2025-01-01");
}

// Days are counted on the zone's own calendar: across a clock change a day is still one,
// and a day the zone skipped is not a date of it.
TEST(DateUtils, DaysCountOnTheLocalCalendarInEveryZone) {
    struct Case {
        const char* zone;
        int y, m, d, hour, days;
        const char* expected;
    } cases[] = {
        // Samoa moved across the date line: 2011-12-30 never happened there.
        {"Pacific/Apia", 2011, 12, 29, 12, 1, "2011-12-31"},
        {"Pacific/Apia", 2011, 12, 29, 23, 1, "2011-12-31"},
        {"Pacific/Apia", 2011, 12, 31, 0, -1, "2011-12-29"},
        {"Pacific/Apia", 2011, 12, 28, 9, 2, "2011-12-31"},
        // Kwajalein skipped 1993-08-21, and had 1969-09-30 twice over (a day of 47 hours).
        {"Pacific/Kwajalein", 1993, 8, 20, 12, 2, "1993-08-23"},
        {"Pacific/Kwajalein", 1993, 8, 22, 12, -2, "1993-08-19"},
        {"Pacific/Kwajalein", 1969, 9, 29, 12, 2, "1969-10-01"},
        {"Pacific/Kwajalein", 1969, 10, 1, 12, -1, "1969-09-30"},
        // Clocks go forward at midnight here: the day after starts at 01:00.
        {"America/Santiago", 2022, 9, 10, 23, 1, "2022-09-11"},
        {"America/Santiago", 2022, 9, 11, 1, -1, "2022-09-10"},
        {"Europe/Berlin", 2024, 3, 30, 23, 1, "2024-03-31"},
        {"Europe/Berlin", 2024, 10, 27, 0, 1, "2024-10-28"},
        {"Europe/Berlin", 2024, 10, 27, 23, -1, "2024-10-26"},
        {"America/New_York", 2024, 3, 9, 23, 30, "2024-04-08"},
        {"UTC", 2024, 2, 29, 0, 365, "2025-02-28"},
    };
    for (auto& c : cases) {
        TimeZone zone(c.zone);
        // Made after the zone and destroyed before it, so the date and hour are read as that
        // zone's local time.
        FixedNow now(c.y, c.m, c.d, c.hour, 30);
        // Adding 24 hours per day would fail here: Berlin's 2024-03-31 has 23 hours, so 03-30
        // 23:30 plus 24 hours is already 04-01 00:30, where 03-31 is expected.
        EXPECT_EQ(DateUtils::GetDateTodayBeforeOrAfter(c.days), c.expected)
            << c.zone << " " << c.y << "-" << c.m << "-" << c.d << " " << c.hour << ":30 + "
            << c.days;
        EXPECT_EQ(DateUtils::GetDateTodayBeforeOrAfter(0), DateUtils::GetDateToday()) << c.zone;
    }
}

TEST(DateUtils, DiffDayCountsCalendarDaysAndRefusesBadText) {
    // The result is the second date minus the first, so swapping the two turns 2 into -2.
    EXPECT_EQ(DateUtils::diffDay("2024-02-28", "2024-03-01"), 2) << "through the leap day";
    EXPECT_EQ(DateUtils::diffDay("2023-12-31", "2024-01-01"), 1);
    EXPECT_EQ(DateUtils::diffDay("2024-03-01", "2024-02-28"), -2);
    EXPECT_EQ(DateUtils::diffDay("2023-02-29", "2024-01-01"), std::nullopt) << "no such day";
    EXPECT_EQ(DateUtils::diffDay("yesterday", "2024-01-01"), std::nullopt);
    // The whole text has to be a date; one that merely starts with a valid date is refused.
    EXPECT_EQ(DateUtils::diffDay("2024-01-01x", "2024-01-01"), std::nullopt);
}

TEST(WaittingDialog, ShowFadesInOnRealTimeOnceAndHideFadesOutAndGoes) {
    gametest::GameWorld world;
    crumble::ConfigManager::Reset();  // the shipped string table, whatever ran before
    WaittingDialog::Hide();           // nothing to hide: nothing happens
    EXPECT_EQ(WaittingDialog::instance, nullptr);

    eng::Time::SetTimeScale(0);  // the game is paused: the fades still run
    WaittingDialog::Show();
    WaittingDialog::Show();
    ASSERT_NE(WaittingDialog::instance, nullptr);
    eng::SceneObject* overlay = WaittingDialog::instance->Owner();
    auto* group = overlay->GetComponent<eng::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    // No frame has run since Show, so the overlay is still fully transparent.
    EXPECT_EQ(group->alpha, 0.f);
    // Partway through the fade. The wide limits leave room for the frame step and the shape of the
    // fade; the next 0.3 seconds must finish it.
    world.Run(0.15);
    EXPECT_GT(group->alpha, 0.1f);
    EXPECT_LT(group->alpha, 0.95f);
    world.Run(0.3);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    EXPECT_EQ(world.engine->FindComponentsOfType<WaittingDialog>().size(), 1u)
        << "Show twice makes one overlay";
    auto* label = VXUtils::FindComponent<eng::Text>(overlay, "@waiting");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "Please wait...") << "localized from the string table";

    WaittingDialog::Hide();
    world.Run(0.15);
    EXPECT_LT(group->alpha, 0.95f);
    // Hide only starts the fade, so the instance and its group are still there to be read. After
    // the next run both are gone, and group must not be used again.
    EXPECT_NE(WaittingDialog::instance, nullptr) << "still fading";
    world.Run(0.3);
    EXPECT_EQ(WaittingDialog::instance, nullptr);
    EXPECT_EQ(world.engine->FindObject("WaittingDialog"), nullptr);
    // Time scale and string table are shared by the whole process, so both are put back for the
    // tests that follow.
    eng::Time::SetTimeScale(1);
    crumble::ConfigManager::Reset();
}
