// Every shipped crash layout in the real scene, touched as a player touches it: left alone it
// stands at any frame rate, and a finger held anywhere off the blocks after the start button
// (the turntable leans under it) costs no figure and no block.

#include <gtest/gtest.h>

#include <random>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/gameplay/crash/CrashLevelProperty.h"
#include "game/gameplay/crash/CrashScene.h"
#include "game/gameplay/crash/CrashSettle.h"
#include "game/gameplay/crash/CrashTest.h"
#include "game/sim/CrashLevelSim.h"
#include "game/ui/WinPanel.h"

namespace {

struct LayoutAtFrameTime {
    int layout;
    double frameTime;
};

std::string Name(const ::testing::TestParamInfo<LayoutAtFrameTime>& info) {
    return "Layout" + std::to_string(info.param.layout) + "At" +
           std::to_string(int(std::lround(1.0 / info.param.frameTime))) + "fps";
}

std::vector<LayoutAtFrameTime> AllLayoutsAt(std::initializer_list<double> frameTimes) {
    std::vector<LayoutAtFrameTime> out;
    for (double ft : frameTimes)
        for (int n = 1; n <= crumble::CrashScene::MAX_CRASH_LEVEL_COUNT; ++n)
            out.push_back({n, ft});
    return out;
}

// The sims made while it lives play the game's first five layouts (test data).
struct FormerLayouts {
    FormerLayouts() { crumble::CrashLevelSim::SetAssetsRoot(crashtest::FormerLayoutsAssets()); }
    ~FormerLayouts() { crumble::CrashLevelSim::SetAssetsRoot({}); }
};

// The first shipped layout on a turntable.
int TurntableLayout() {
    for (int n = 1; n <= crumble::CrashScene::MAX_CRASH_LEVEL_COUNT; ++n) {
        crumble::CrashLevelSim sim(n, 1);
        if (sim.Layout() && sim.Layout()->Find("Turntable")) return n;
    }
    return 0;
}

}  // namespace

class UntouchedLayout : public ::testing::TestWithParam<LayoutAtFrameTime> {};

TEST_P(UntouchedLayout, Stands30SecondsWithEveryFigureAlive) {
    crumble::CrashLevelSim sim(GetParam().layout, 1, GetParam().frameTime);
    std::string why;
    // Tall stacks creep a little over half a minute (the checker reports it against its
    // tighter 10 s figure); what must not happen is a fall.
    EXPECT_TRUE(sim.Stands(30, 0.5, &why)) << why;
    EXPECT_EQ(sim.Scene().mKilledPlayer, 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, UntouchedLayout,
                         ::testing::ValuesIn(AllLayoutsAt({1.0 / 60, 1.0 / 30, 1.0 / 20})), Name);

class HeldFingerOnLayout : public ::testing::TestWithParam<LayoutAtFrameTime> {};

TEST_P(HeldFingerOnLayout, StartThenAFingerHeldTwoSecondsAnywhereOffTheBlocksHarmsNothing) {
    // Near the top, the middle and the bottom of the screen: the full tilt either way, and
    // the start button's own height.
    for (float height : {0.12f, 0.5f, 0.88f}) {
        SCOPED_TRACE("finger at " + std::to_string(height) + " of the screen height");
        crumble::CrashLevelSim sim(GetParam().layout, 1, GetParam().frameTime);
        sim.Run(crumble::CrashLevelSim::LOOK_AT_HOME);
        size_t blocks = sim.WholeBlocks().size();
        ASSERT_TRUE(sim.PressStart());
        sim.Run(0.5);
        auto at = sim.EmptyPointNear({eng::Screen::Width() * 0.1f, eng::Screen::Height() * height});
        ASSERT_TRUE(at.has_value());
        sim.Hold(*at, 2.0);
        sim.Run(3.0);
        EXPECT_EQ(sim.Scene().mKilledPlayer, 0);
        EXPECT_EQ(sim.WholeBlocks().size(), blocks);
        EXPECT_EQ(sim.Scene().mLeftChanceCount, sim.Scene().LevelProperty()->step)
            << "a press beside the blocks is no tap";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, HeldFingerOnLayout,
                         ::testing::ValuesIn(AllLayoutsAt({1.0 / 60, 1.0 / 30})), Name);

TEST(PlayedLayout, TheScoreWaitsForTheFallThatTheOldTwoSecondsMissed) {
    // On this line everyone still stands two seconds after the last tap, when the stars used
    // to be lit (three of them); the tower then takes every figure down with it.
    FormerLayouts former;  // the old three storeys, layout 5
    crumble::CrashLevelSim sim(5, 4, crumble::CrashLevelSim::FRAME_60);
    crumble::CrashTrial t = sim.Replay({"Pillar00", "Pillar05", "Triangle11"});
    ASSERT_EQ(t.taps.size(), 3u) << "a tap of the line did not land";
    int alive = sim.AliveAfterLastTap(crumble::CrashScene::SETTLE_MAX);
    ASSERT_LT(alive, t.total - t.killedAtMin) << "the line no longer loses figures late";
    ASSERT_TRUE(sim.Scene().ScoreDecided());
    EXPECT_GT(sim.Scene().DecidedAfter(), crumble::CrashScene::SETTLE_MIN);
    EXPECT_LE(t.stars, crumble::CrashScene::ScoreFor(t.total, t.total - alive));
    sim.Run(1.2);  // the stars pop in
    EXPECT_EQ(sim.Scene().winPanel->StarsOn(), sim.Scene().ShownScore());
    EXPECT_EQ(sim.Scene().winPanel->Reports(), 1);
}

TEST(PlayedLayout, TheFiguresCountedSavedAreTheFiguresStillAliveLater) {
    struct Case {
        const char* what;
        int layout;  // in the test data's SettleLayouts
        uint64_t seed;
        double frameTime;
        std::vector<std::string> taps;
        bool atLimit;  // decided at SETTLE_MAX, the layout still moving
        int fallen;    // alive at the decision but lost
    } cases[] = {
        // The last figure falls off early and lies on the floor, head and limbs down and its
        // body a few centimetres up, nearly still: the tower rests about 9 s after the last
        // tap with it alive, and its body sinks onto the floor half a second later.
        {"a figure lying on the floor",
         1,
         11,
         crumble::CrashLevelSim::FRAME_30,
         {"Pillar01", "Pillar07", "Platform04", "Pillar05"},
         false,
         1},
        // Ten seconds after the last tap two figures still ride a platform sliding off its
        // towers; they fall a few seconds later.
        {"figures still falling at the limit",
         2,
         1,
         crumble::CrashLevelSim::FRAME_60,
         {"Pillar01", "Pillar00", "Pillar07", "Platform04"},
         true,
         2},
    };
    crumble::CrashLevelSim::SetAssetsRoot(crashtest::LayoutsAssets("SettleLayouts"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        crumble::CrashLevelSim sim(c.layout, c.seed, c.frameTime);
        crumble::CrashTrial t = sim.Replay(c.taps);
        ASSERT_EQ(t.taps.size(), c.taps.size()) << "a tap of the line did not land";
        ASSERT_TRUE(sim.Scene().ScoreDecided());
        EXPECT_EQ(t.decidedAfter >= crumble::CrashScene::SETTLE_MAX - 0.05, c.atLimit)
            << "decided " << t.decidedAfter << " s after the last tap";
        EXPECT_EQ(sim.Scene().FallenAtDecision(), c.fallen) << "the case no longer shows";
        int saved = t.total - t.killed;
        EXPECT_EQ(sim.Scene().ShownScore(), crumble::CrashScene::ScoreFor(t.total, t.killed));
        EXPECT_EQ(sim.AliveAfterLastTap(crumble::CrashScene::SETTLE_MAX), saved);
        EXPECT_EQ(sim.AliveAfterLastTap(30), saved);
        EXPECT_EQ(sim.Scene().winPanel->Reports(), 1);
    }
    crumble::CrashLevelSim::SetAssetsRoot({});
}

TEST(PlayedLayout, AnUntouchedTurntableRestsWhileItTurns) {
    int layout = TurntableLayout();
    ASSERT_GT(layout, 0) << "no shipped layout turns";
    crumble::CrashLevelSim sim(layout, 1, crumble::CrashLevelSim::FRAME_60);
    sim.Run(2.0);  // the figures find their feet
    crumble::SettleWatch watch(sim.Layout());
    bool rested = false;
    float dt = eng::Time::FixedDeltaTime();
    for (int i = 0; i < 100 && !rested; ++i) {
        sim.Run(dt);
        rested = watch.Settled(dt);
    }
    EXPECT_TRUE(rested) << watch.Fastest() << " at " << watch.LastSpeed() << " m/s, drift "
                        << watch.LastDrift() << " m";
}

// One case per layout and frame time, so the runner spreads them over its cores.
class RandomGames : public ::testing::TestWithParam<LayoutAtFrameTime> {};

TEST_P(RandomGames, NoPanelShowsMoreStarsThanTheFiguresAliveTenSecondsAfterTheLastTapEarn) {
    // A few random players per layout (the level checker's --results plays hundreds).
    int layout = GetParam().layout;
    for (uint64_t seed : {11u, 12u}) {
        crumble::CrashLevelSim sim(layout, seed, GetParam().frameTime);
        std::mt19937 pick(uint32_t(seed * 31 + uint64_t(layout)));
        crumble::CrashTrial t =
            sim.Play([&](crumble::CrashLevelSim&, const std::vector<std::string>& c) {
                if (c.empty()) return std::string();
                return c[std::uniform_int_distribution<size_t>(0, c.size() - 1)(pick)];
            });
        if (t.shownScore < 0) continue;  // nothing left to tap
        int alive = sim.AliveAfterLastTap(crumble::CrashScene::SETTLE_MAX);
        EXPECT_LE(t.stars, crumble::CrashScene::ScoreFor(t.total, t.total - alive))
            << "seed " << seed << ": " << t.stars << " stars, " << alive << " of " << t.total
            << " alive 10 s after the last tap";
        EXPECT_LE(t.decidedAfter, crumble::CrashScene::SETTLE_MAX + 0.05);
        EXPECT_EQ(sim.Scene().winPanel->Reports(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, RandomGames,
                         ::testing::ValuesIn(AllLayoutsAt({1.0 / 60, 1.0 / 30})), Name);
