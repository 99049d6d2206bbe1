// Every shipped crash layout holds what its property promises, stands still untouched and
// can be won with three stars (the greedy player of the level checker finds a way).

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "game/gameplay/crash/CrashLevelProperty.h"
#include "game/gameplay/crash/CrashLevelSim.h"
#include "game/gameplay/crash/CrashScene.h"
#include "game/gameplay/crash/Player.h"

class ShippedCrashLayout : public ::testing::TestWithParam<int> {};

TEST_P(ShippedCrashLayout, CountsMatchAndItStandsAndCanBeWon) {
    int layout = GetParam();
    {
        crumble::CrashLevelSim sim(layout, 1);
        auto* prop = sim.Scene().LevelProperty();
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->peopleCount,
                  int(sim.Layout()->GetComponentsInChildren<crumble::Player>().size()));
        EXPECT_GE(prop->step, 1);
        std::string why;
        EXPECT_TRUE(sim.Stands(10, 0.15, &why)) << why;
    }
    crumble::CrashTrial best = crumble::CrashLevelSim::Greedy(layout, 1);
    EXPECT_EQ(best.stars, 3) << best.killed << " of " << best.total << " died";
}

INSTANTIATE_TEST_SUITE_P(Layouts, ShippedCrashLayout, ::testing::Values(1, 2, 3, 4, 5));
