// Every shipped crash layout in the real scene, touched as a player touches it: left alone it
// stands at any frame rate, and a finger held anywhere off the blocks after the start button
// (the turntable leans under it) costs no figure and no block.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "game/gameplay/crash/CrashLevelProperty.h"
#include "game/gameplay/crash/CrashLevelSim.h"
#include "game/gameplay/crash/CrashScene.h"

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
