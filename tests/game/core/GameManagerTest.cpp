/*
 * Checks how the game keeps the coin balance and the stage number in the preference store, how it
 * announces coin changes, and what the back key does. Each test of the manager builds a GameWorld
 * and then gets the manager from Instance(), which works on the preferences bound in that world. A
 * test that needs a particular stored value writes it before it first asks the manager for that
 * value. Both numbers stop at the limits of int instead of wrapping.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/input/Input.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "game/core/GameApplication.h"
#include "game/core/GameManager.h"
#include "game/core/GameTest.h"
#include "support/TempDir.h"

using crumble::GameManager;

// Groups are counted from the right and the sign is not part of them, so -1234 becomes "-1,234".
// The cases reach both ends of the int range, since the balance can get there.
TEST(CoinFormat, GroupsThousandsWithCommas) {
    const std::pair<long long, const char*> cases[] = {{0, "0"},
                                                       {7, "7"},
                                                       {999, "999"},
                                                       {1000, "1,000"},
                                                       {12345, "12,345"},
                                                       {100000, "100,000"},
                                                       {1234567, "1,234,567"},
                                                       {-1234, "-1,234"},
                                                       {-2147483647LL - 1, "-2,147,483,648"},
                                                       {2147483647, "2,147,483,647"}};
    for (auto& [value, text] : cases) EXPECT_EQ(crumble::FormatN0(value), text) << value;
    EXPECT_STREQ(GameManager::COIN_SHOW_FORMAT_STR, "{0:N0}");
}

// Two worlds, one after the other, share one SQLite file. The inner block destroys the first world
// before the second opens the file, so the values can only come from disk. The stage starts at 1
// and is raised twice, hence 3.
TEST(GameProgress, CoinsAndStageSurviveARestartOfTheGame) {
    test::TempDir dir;
    auto file = dir.Path() / "prefs.sqlite";
    {
        gametest::GameWorld world;
        // Bound before the first balance or stage is read, so that the manager uses the file and
        // not the store the world came with.
        eng::Prefs::Bind(std::make_shared<eng::SqlitePreferenceStore>(file));
        GameManager* gm = GameManager::Instance();
        EXPECT_EQ(gm->GetCurrentCoin(), 0) << "first run";
        EXPECT_EQ(gm->GetCurrentStageLevel(), 1);
        EXPECT_EQ(gm->GetShowCurrentCoin(), "0");
        gm->AddCoin(12345, false);
        gm->AddStageLevel();
        gm->AddStageLevel();
    }
    gametest::GameWorld world;  // a new run: new engine, empty caches
    eng::Prefs::Bind(std::make_shared<eng::SqlitePreferenceStore>(file));
    GameManager* gm = GameManager::Instance();
    EXPECT_EQ(gm->GetCurrentCoin(), 12345);
    EXPECT_EQ(gm->GetShowCurrentCoin(), "12,345");
    EXPECT_EQ(gm->GetCurrentStageLevel(), 3);
}

namespace {
// Records each coin event together with the balance in the store at that moment, which shows
// whether the value was written before the event was raised.
class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gm = GameManager::Instance();
        gm->OnCoinChange.Subscribe(static_cast<const void*>(this),
                                   crumble::ED_Void_B::Fn([this](bool smooth) {
                                       // The default of -99 would show up in the record if the
                                       // event came before any balance was stored.
                                       events.push_back({smooth, eng::Prefs::GetInt("coin", -99)});
                                   }));
    }
    gametest::GameWorld world;
    GameManager* gm = nullptr;
    std::vector<std::pair<bool, int>> events;  // isSmooth, stored balance at the event
};
}  // namespace

TEST_F(GameManagerTest, SpendingAndEarningRaiseTheEventAfterStoring) {
    gm->AddCoin(50, true);
    EXPECT_EQ(events, (std::vector<std::pair<bool, int>>{{true, 50}}));
    EXPECT_TRUE(gm->UseCoin(50)) << "the exact balance may be spent";
    EXPECT_EQ(gm->GetCurrentCoin(), 0);
    EXPECT_FALSE(gm->UseCoin(1));
    EXPECT_EQ(events, (std::vector<std::pair<bool, int>>{{true, 50}, {false, 0}}))
        << "a refused spend raises nothing";
    // Raises the event again without changing the balance.
    gm->RefreshCoin(true);
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(world.prefs->GetInt("coin", -1), 0);
}

// Both the coins and the event wait for the delay: nothing has happened at 1.9 s, and both are
// there at 2.1 s.
TEST_F(GameManagerTest, DelayedSmoothAddWaitsItsTime) {
    gm->AddCoinDelaySmooth(10, 2);
    world.Run(1.9);
    EXPECT_EQ(gm->GetCurrentCoin(), 0);
    EXPECT_TRUE(events.empty());
    world.Run(0.2);
    EXPECT_EQ(gm->GetCurrentCoin(), 10);
    EXPECT_EQ(events, (std::vector<std::pair<bool, int>>{{true, 10}}));
}

TEST_F(GameManagerTest, StageAdvancesFromTheStoredValue) {
    // Written to the store behind the manager's back, but before it first reads the stage, so the
    // raise goes from 4 to 5.
    world.prefs->SetInt("StageLevel", 4);
    gm->AddStageLevel();
    EXPECT_EQ(gm->GetCurrentStageLevel(), 5);
    EXPECT_EQ(world.prefs->GetInt("StageLevel", -1), 5);
}

// A missing value is a normal first run and gives stage 1 silently. A stored number below 1, or a
// text, also gives 1 but logs a warning.
TEST(GameProgress, AStoredStageThatNamesNoLevelStartsOverAtOneWithAWarning) {
    struct Case {
        const char* what;
        std::function<void(eng::MemoryPreferenceStore&)> store;
        int stage;
        bool warned;
    };
    const Case cases[] = {
        {"missing", [](auto&) {}, 1, false},
        {"7", [](auto& p) { p.SetInt("StageLevel", 7); }, 7, false},
        {"0", [](auto& p) { p.SetInt("StageLevel", 0); }, 1, true},
        {"-3", [](auto& p) { p.SetInt("StageLevel", -3); }, 1, true},
        {"-1 (the unread mark)", [](auto& p) { p.SetInt("StageLevel", -1); }, 1, true},
        {"a text", [](auto& p) { p.SetString("StageLevel", "twelve"); }, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case needs a new world, because a manager that has read the stage keeps it and
        // would not see the next stored value.
        gametest::GameWorld world;
        c.store(*world.prefs);
        // Opened before the first read, which is when the warning is logged.
        eng::LogCapture log;
        auto* gm = crumble::GameManager::Instance();
        EXPECT_EQ(gm->GetCurrentStageLevel(), c.stage);
        EXPECT_EQ(gm->GetCurrentStageLevel(), c.stage) << "read once";
        EXPECT_EQ(log.Contains("StageLevel"), c.warned);
    }
}

// One more than the maximum would wrap to a negative number, which the next start would treat as
// invalid and turn into stage 1.
TEST_F(GameManagerTest, StageStopsAtTheTopOfItsRange) {
    world.prefs->SetInt("StageLevel", std::numeric_limits<int>::max());
    gm->AddStageLevel();
    EXPECT_EQ(gm->GetCurrentStageLevel(), std::numeric_limits<int>::max());
    EXPECT_EQ(world.prefs->GetInt("StageLevel", 0), std::numeric_limits<int>::max());
}

TEST_F(GameManagerTest, BackKeyQuitsTheApp) {
    eng::Input::QueueKey(eng::Key::Escape, true);
    world.Frame();
    EXPECT_EQ(world.bridge->CallsTo("QuitApp").size(), 1u);
    // Releases the key so that the test does not end with it held down.
    eng::Input::QueueKey(eng::Key::Escape, false);
    world.Frame();
}

TEST_F(GameManagerTest, BalanceStopsAtTheEdgesOfItsRangeInsteadOfWrapping) {
    constexpr int MAX = std::numeric_limits<int>::max();
    constexpr int MIN = std::numeric_limits<int>::min();
    world.prefs->SetInt("coin", MAX - 5);
    // MAX - 5 + 10 would be five past the top, so the balance stops at MAX.
    gm->AddCoin(10, false);
    EXPECT_EQ(gm->GetCurrentCoin(), MAX);
    gm->AddCoin(MAX, true);
    EXPECT_EQ(gm->GetCurrentCoin(), MAX);
    EXPECT_EQ(world.prefs->GetInt("coin", 0), MAX);
    EXPECT_EQ(gm->GetShowCurrentCoin(), "2,147,483,647");

    // MAX + MIN is -1, which is in range. The second grant would go below the bottom and stops at
    // MIN.
    gm->AddCoin(MIN, false);
    gm->AddCoin(MIN, false);
    EXPECT_EQ(gm->GetCurrentCoin(), MIN) << "a negative grant has no floor, but no wrap";
    EXPECT_FALSE(gm->UseCoin(1));
    // MIN - MIN is 0. The amount cannot be negated first and then added, because -MIN does not fit
    // an int.
    EXPECT_TRUE(gm->UseCoin(MIN)) << "spending a negative amount adds, up to the edge";
    EXPECT_EQ(gm->GetCurrentCoin(), 0);
}
