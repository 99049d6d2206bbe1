// Every shipped crash layout holds what its property promises, stands still untouched, can
// be won with three stars (the greedy player of the level checker finds a way) and cannot
// be won so by tapping only the blocks that carry nothing.

#include <gtest/gtest.h>

#include <set>

#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "game/gameplay/crash/CrashLevelProperty.h"
#include "game/gameplay/crash/CrashScene.h"
#include "game/gameplay/crash/Player.h"
#include "game/sim/CrashLevelSim.h"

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
        // Each figure wears its own look on its own bones (not on a neighbour's "Head"),
        // and no two figures of a layout look alike.
        std::set<const eng::Mesh*> looks;
        for (auto* player : sim.Layout()->GetComponentsInChildren<crumble::Player>()) {
            auto* body = dynamic_cast<eng::SkinnedMeshRenderer*>(player->smr.Get());
            eng::SceneObject* skin = player->Owner()->Find("Skin");
            ASSERT_TRUE(body && skin) << player->Owner()->Path();
            auto* src = skin->GetComponent<eng::SkinnedMeshRenderer>();
            ASSERT_NE(src, nullptr);
            EXPECT_EQ(body->SharedMesh(), src->SharedMesh()) << player->Owner()->Path();
            for (auto& bone : body->bones)
                EXPECT_TRUE(bone && (bone->GetComponentInParent<crumble::Player>() == player))
                    << player->Owner()->Path();
            looks.insert(body->SharedMesh().get());
        }
        EXPECT_EQ(int(looks.size()), prop->peopleCount);
    }
    crumble::CrashTrial best = crumble::CrashLevelSim::Greedy(layout, 1);
    EXPECT_EQ(best.stars, 3) << best.killed << " of " << best.total << " died";
    auto props = crumble::CrashLevelSim::SearchStars(layout, 1, crumble::CrashLevelSim::FRAME_60, 3,
                                                     /*freeOnly=*/true);
    EXPECT_FALSE(props.found) << "three stars from loose blocks alone: " << props.trial.taps.size()
                              << " taps";
    EXPECT_TRUE(props.exhausted) << "every line of loose blocks was tried";
}

INSTANTIATE_TEST_SUITE_P(Layouts, ShippedCrashLayout, ::testing::Values(1, 2, 3, 4, 5));
