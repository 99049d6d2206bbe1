// The crash-level simulation that the level checker and the layout tests stand on: it
// plays the same trial again for the same taps, counts only taps that land, tells a search
// cut short from one that tried every line, and hands the caller's assets root back.

#include <gtest/gtest.h>

#include "engine/data/Resources.h"
#include "game/gameplay/crash/CrashLevelProperty.h"
#include "game/gameplay/crash/CrashScene.h"
#include "game/sim/CrashLevelSim.h"
#include "support/TempDir.h"

using crumble::CrashLevelSim;
using crumble::CrashTrial;

TEST(CrashLevelSim, TheSameTapsGiveTheSameTrialAndTheCallersAssetsRootComesBack) {
    test::TempDir elsewhere;
    eng::Resources::SetAssetsRoot(elsewhere.Path());
    std::vector<std::string> line;
    CrashTrial first, again;
    {
        CrashLevelSim sim(1, 1);
        ASSERT_NE(sim.Scene().LevelProperty(), nullptr) << "the shipped assets, not the caller's";
        line = sim.Scene().LevelProperty()->line;
        first = sim.Replay(line);
    }
    EXPECT_EQ(eng::Resources::AssetsRoot(), elsewhere.Path());
    {
        CrashLevelSim sim(1, 1);
        again = sim.Replay(line);
    }
    EXPECT_EQ(eng::Resources::AssetsRoot(), elsewhere.Path());
    ASSERT_EQ(first.taps, line) << "a tap of the stored line did not land";
    EXPECT_EQ(again.taps, first.taps);
    EXPECT_EQ(again.stars, first.stars);
    EXPECT_EQ(again.killed, first.killed);
    EXPECT_EQ(again.shownScore, first.shownScore);
    EXPECT_DOUBLE_EQ(again.decidedAfter, first.decidedAfter);
    EXPECT_DOUBLE_EQ(again.seconds, first.seconds);
}

TEST(CrashLevelSim, OnlyATapThatLandsIsCounted) {
    CrashLevelSim sim(1, 1);
    std::vector<std::string> whole = sim.WholeBlocks();
    ASSERT_FALSE(whole.empty());
    int taps = sim.Scene().LevelProperty()->step;
    EXPECT_FALSE(sim.Tap(whole.front())) << "before the start button nothing may be tapped";
    sim.Run(CrashLevelSim::LOOK_AT_HOME);
    ASSERT_TRUE(sim.PressStart());
    sim.Run(CrashLevelSim::FIRST_TAP);
    EXPECT_FALSE(sim.Tap("NoSuchBlock"));
    EXPECT_FALSE(sim.AimAt("NoSuchBlock").has_value());
    EXPECT_EQ(sim.Scene().mLeftChanceCount, taps) << "a miss costs no tap";
    std::vector<std::string> can = sim.Candidates();
    ASSERT_FALSE(can.empty());
    EXPECT_TRUE(sim.Tap(can.front()));
    EXPECT_EQ(sim.Scene().mLeftChanceCount, taps - 1);
    EXPECT_FALSE(sim.Tap(can.front())) << "a broken block is no target";
}

TEST(CrashLevelSim, ASearchCutShortByItsBudgetDoesNotClaimToHaveTriedEveryLine) {
    // Three stars on the first layout take more than one tap: a budget of two levels ends
    // the search before any line is whole.
    auto cut = CrashLevelSim::SearchStars(1, 1, CrashLevelSim::FRAME_60, 3, false, 2);
    EXPECT_FALSE(cut.found);
    EXPECT_FALSE(cut.exhausted) << "\"no line\" would be a wrong verdict";
    EXPECT_LE(cut.played, 2);
}
