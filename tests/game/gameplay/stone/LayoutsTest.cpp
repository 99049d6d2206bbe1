// The five shipped stone layouts: what the controller and the input handler rely on.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/gameplay/stone/StoneLevelProperty.h"
#include "game/gameplay/stone/StoneScene.h"

using namespace crumble;

namespace {

nlohmann::json Manifest(int level) {
    std::ifstream in(std::string(CRUMBLE_SOURCE_DIR) + "/tools/fracture/out/Level" +
                     std::to_string(level) + ".json");
    return nlohmann::json::parse(in);
}

class StoneLayout : public ::testing::TestWithParam<int> {};

TEST_P(StoneLayout, HoldsItsPiecesAndTheWholeStoneReadyForPlay) {
    const int level = GetParam();
    std::vector<std::string> errors;
    int sink = eng::Log::AddSink([&](eng::LogLevel lvl, std::string_view text) {
        if (lvl >= eng::LogLevel::Warning) errors.emplace_back(text);
    });
    {
        eng::Engine engine;
        eng::Resources::SetAssetsRoot(std::filesystem::path(CRUMBLE_SOURCE_DIR) / "assets");
        auto t = eng::Resources::Load<eng::Template>("Entities/Prefabs/StoneLevel/Level" +
                                                     std::to_string(level));
        ASSERT_TRUE(t);
        eng::SceneObject* root = t->InstantiateRoot(nullptr);
        engine.Step(1.0 / 60);
        auto* prop = root->GetComponent<StoneLevelProperty>();
        ASSERT_TRUE(prop);

        auto manifest = Manifest(level);
        EXPECT_EQ(prop->breakStoneCount, int(manifest["pieces"].size()));
        // From a dozen pieces on the first stage to some sixty on the last.
        EXPECT_GE(prop->breakStoneCount, 12);
        EXPECT_LE(prop->breakStoneCount, 64);

        int removable = eng::LayerFromName("Removable");
        eng::SceneObject* layer = prop->mBreakLayerGo.Get();
        for (size_t i = 0; i < layer->ChildCount(); ++i) {
            eng::SceneObject* piece = layer->Child(i);
            SCOPED_TRACE(piece->Name());
            EXPECT_EQ(piece->Layer(), removable);
            auto* r = piece->GetComponent<eng::MeshRenderer>();
            ASSERT_TRUE(r && r->GetMesh());
            auto* c = piece->GetComponent<eng::MeshCollider>();
            ASSERT_TRUE(c);
            EXPECT_TRUE(c->Enabled());
            EXPECT_EQ(c->AttachedRigidbody(), nullptr) << "pieces stand still until tapped";
        }

        eng::SceneObject* stone = prop->mItemGo.Get();
        ASSERT_TRUE(stone);
        EXPECT_TRUE(stone->GetComponent<eng::MeshCollider>()->Enabled());
        EXPECT_FALSE(stone->GetComponent<eng::BoxCollider>()->Enabled());
        EXPECT_TRUE(stone->GetComponent<eng::Rigidbody>()->IsKinematic());

        // Seen from the front, a ray at the sculpture's middle meets a piece first (a ring
        // has its hole there: a little above the middle, then).
        const auto& whole = manifest["whole"];
        const float low = float(whole["boundsMin"][1]), high = float(whole["boundsMax"][1]);
        bool met = false;
        for (float up : {0.f, 0.4f}) {
            glm::vec3 mid((float(whole["boundsMin"][0]) + float(whole["boundsMax"][0])) / 2,
                          float(whole["centroid"][1]) + up * (high - low), 0);
            eng::RaycastHit hit;
            if (!eng::Physics::Raycast(mid + glm::vec3(0, 0, -10), {0, 0, 1}, 999,
                                       eng::LayerMask{1u << removable}, hit))
                continue;
            EXPECT_EQ(hit.object->Parent(), layer);
            met = true;
            break;
        }
        EXPECT_TRUE(met) << "no piece in front of the middle";
    }
    eng::Log::RemoveSink(sink);
    for (auto& e : errors) ADD_FAILURE() << e;
}

INSTANTIATE_TEST_SUITE_P(Shipped, StoneLayout,
                         ::testing::Range(1, StoneScene::MAX_STONE_LEVEL_COUNT + 1));

}  // namespace
