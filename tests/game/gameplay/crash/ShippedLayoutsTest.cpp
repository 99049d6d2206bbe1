// Every shipped crash layout holds what its property promises, can be won with three stars
// (its stored line, the level checker's, keeps every figure alive 10 s after the last tap)
// and cannot be won so by tapping only the blocks that carry nothing. The full search and
// the random players' shares are the level checker's (tools/crashlayouts).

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
        EXPECT_EQ(int(prop->line.size()), prop->step) << "a three-star line for the bot";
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
    {
        crumble::CrashLevelSim sim(layout, 1);
        std::vector<std::string> line = sim.Scene().LevelProperty()->line;
        crumble::CrashTrial t = sim.Replay(line);
        EXPECT_EQ(t.taps, line) << "a tap of the line did not land";
        EXPECT_EQ(t.stars, 3);
        EXPECT_EQ(sim.AliveAfterLastTap(crumble::CrashLevelSim::SURVIVOR_SECONDS), t.total)
            << "a figure falls after the stars";
    }
    auto props = crumble::CrashLevelSim::SearchStars(layout, 1, crumble::CrashLevelSim::FRAME_60, 3,
                                                     /*freeOnly=*/true);
    EXPECT_FALSE(props.found) << "three stars from loose blocks alone: " << props.trial.taps.size()
                              << " taps";
    EXPECT_TRUE(props.exhausted) << "every line of loose blocks was tried";
}

INSTANTIATE_TEST_SUITE_P(Layouts, ShippedCrashLayout,
                         ::testing::Range(1, crumble::CrashScene::MAX_CRASH_LEVEL_COUNT + 1));
