// The five shipped stone layouts: what the controller and the input handler rely on.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <map>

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

// Reads the piece list and whole-stone measurements that the fracture tool wrote for one level. A
// file that cannot be opened gives the parser no input, so it throws and the test fails there.
nlohmann::json Manifest(int level) {
    std::ifstream in(std::string(CRUMBLE_SOURCE_DIR) + "/tools/fracture/out/Level" +
                     std::to_string(level) + ".json");
    return nlohmann::json::parse(in);
}

class StoneLayout : public ::testing::TestWithParam<int> {};

// Loads one layout as a template, puts it in a bare engine and compares what comes out with the
// manifest. The parameter is the level number, used both in the template path and in the
// manifest's file name.
TEST_P(StoneLayout, HoldsItsPiecesAndTheWholeStoneReadyForPlay) {
    const int level = GetParam();
    std::vector<std::string> errors;
    // Collects log lines of Warning and above instead of failing on the spot, so a layout that
    // loads with a complaint still fails at the end, with the logged text as the message.
    int sink = eng::Log::AddSink([&](eng::LogLevel lvl, std::string_view text) {
        if (lvl >= eng::LogLevel::Warning) errors.emplace_back(text);
    });
    {
        // The engine lives in this inner block so that it is torn down while the sink still
        // listens; warnings logged during teardown count too.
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
        // A layout and a manifest that have drifted apart, one regenerated without the other, show
        // up here as different piece counts.
        EXPECT_EQ(prop->breakStoneCount, int(manifest["pieces"].size()));
        // From a dozen pieces on the first stage to some sixty on the last.
        EXPECT_GE(prop->breakStoneCount, 12);
        EXPECT_LE(prop->breakStoneCount, 64);

        // The layer's index serves twice: compared with each piece's layer below, and shifted into
        // a bit mask for the ray cast.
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
        // At the start the stone collides through its mesh, its box is off and its body is
        // kinematic. The level test expects the same body to be no longer kinematic once the level
        // is won.
        EXPECT_TRUE(stone->GetComponent<eng::MeshCollider>()->Enabled());
        EXPECT_FALSE(stone->GetComponent<eng::BoxCollider>()->Enabled());
        EXPECT_TRUE(stone->GetComponent<eng::Rigidbody>()->IsKinematic());

        // Seen from the front, a ray at the sculpture's middle meets a piece first (a ring
        // has its hole there: a little above the middle, then).
        const auto& whole = manifest["whole"];
        // The height of the whole stone scales the second try: with bounds from 0 to 2 and a
        // centroid at 1, the rays go in at y = 1 and then at 1 + 0.4 * 2 = 1.8.
        const float low = float(whole["boundsMin"][1]), high = float(whole["boundsMax"][1]);
        bool met = false;
        for (float up : {0.f, 0.4f}) {
            glm::vec3 mid((float(whole["boundsMin"][0]) + float(whole["boundsMax"][0])) / 2,
                          float(whole["centroid"][1]) + up * (high - low), 0);
            eng::RaycastHit hit;
            // The ray starts ten units out on the negative z side and runs towards positive z. The
            // mask lets it meet only the Removable layer, so the whole stone behind the pieces
            // cannot pass for a hit unless it shares that layer.
            if (!eng::Physics::Raycast(mid + glm::vec3(0, 0, -10), {0, 0, 1}, 999,
                                       eng::LayerMask{1u << removable}, hit))
                continue;
            // The object hit must be a direct child of the break layer, not some part nested below
            // a piece.
            EXPECT_EQ(hit.object->Parent(), layer);
            met = true;
            break;
        }
        EXPECT_TRUE(met) << "no piece in front of the middle";
    }
    eng::Log::RemoveSink(sink);
    // Each collected line becomes its own failure, so one run lists them all.
    for (auto& e : errors) ADD_FAILURE() << e;
}

// Range leaves out its end value, hence the + 1: without it the last layout would go untested.
INSTANTIATE_TEST_SUITE_P(Shipped, StoneLayout,
                         ::testing::Range(1, StoneScene::MAX_STONE_LEVEL_COUNT + 1));

}  // namespace

namespace {

// CIELAB (D65) of an sRGB colour, and the CIE76 difference: the measure the layout tool
// colours pieces by (tools/stonelayouts/piece_colours.py).
glm::vec3 Lab(glm::vec3 rgb) {
    // Undoes the sRGB curve, since the matrix below needs linear light: 0.5 becomes about 0.214,
    // while 0 and 1 stay as they are.
    auto lin = [](float c) {
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    glm::vec3 l(lin(rgb.r), lin(rgb.g), lin(rgb.b));
    // x and z are divided by the D65 white point; y needs no division because its weights add up
    // to 1. White therefore gives about 1 in all three.
    float x = (0.4124f * l.r + 0.3576f * l.g + 0.1805f * l.b) / 0.95047f;
    float y = 0.2126f * l.r + 0.7152f * l.g + 0.0722f * l.b;
    float z = (0.0193f * l.r + 0.1192f * l.g + 0.9505f * l.b) / 1.08883f;
    // Cube root, with a straight line near zero where the root gets too steep. Black gives f(0) =
    // 16 / 116, so its lightness is 116 * 16 / 116 - 16 = 0; white gives 116 - 16 = 100.
    auto f = [](float t) {
        return t > 216.f / 24389.f ? std::cbrt(t) : (24389.f / 27.f * t + 16.f) / 116.f;
    };
    return {116.f * f(y) - 16.f, 500.f * (f(x) - f(y)), 200.f * (f(y) - f(z))};
}

// Plain distance between the two Lab points: black against white comes to about 100, equal colours
// to 0.
float DeltaE(glm::vec3 a, glm::vec3 b) {
    return glm::distance(Lab(a), Lab(b));
}

}  // namespace

// Works on the JSON files alone, without an engine. The layout supplies the colours and the
// manifest says which part of the sculpture each piece belongs to; the two are joined by piece
// name.
TEST(StoneLayoutColours, EveryPieceStandsOutFromThePlinthTheFloorAndTheCore) {
    // The floor disc of the stone scene.
    const glm::vec3 floor(0.84f, 0.77f, 0.73f);
    for (int n = 1; n <= crumble::StoneScene::MAX_STONE_LEVEL_COUNT; ++n) {
        SCOPED_TRACE("stone layout " + std::to_string(n));
        std::ifstream mf(std::string(CRUMBLE_SOURCE_DIR) + "/tools/fracture/out/Level" +
                         std::to_string(n) + ".json");
        std::ifstream lf(std::string(CRUMBLE_SOURCE_DIR) +
                         "/assets/Resources/Entities/Prefabs/StoneLevel/Level" + std::to_string(n) +
                         ".json");
        ASSERT_TRUE(mf && lf);
        auto manifest = nlohmann::json::parse(mf);
        auto layout = nlohmann::json::parse(lf);
        std::map<std::string, std::string> part;
        for (auto& p : manifest["pieces"]) part[p["name"]] = p["part"];
        // Reads the colour from the first component of an object, so the component that carries it
        // must stay first in the layout. Only red, green and blue are used.
        auto colour = [](const nlohmann::json& o) {
            auto& c = o["components"][0]["color"];
            return glm::vec3(c[0].get<float>(), c[1].get<float>(), c[2].get<float>());
        };
        // Colours are gathered first and compared after the loop, so it does not matter whether
        // ItemLayer or BreakLayer comes first in the file.
        glm::vec3 core(0), plinthSum(0);
        std::vector<glm::vec3> body, all;
        int plinth = 0;
        for (auto& layer : layout["objects"][0]["children"]) {
            if (layer["name"] == "ItemLayer") core = colour(layer["children"][0]);
            if (layer["name"] != "BreakLayer") continue;
            for (auto& piece : layer["children"]) {
                glm::vec3 c = colour(piece);
                all.push_back(c);
                const std::string& p = part[piece["name"]];
                // Pieces of the parts plinth, base and foot are summed for an average; everything
                // else is body and gets compared with that average.
                if (p == "plinth" || p == "base" || p == "foot")
                    plinthSum += c, ++plinth;
                else
                    body.push_back(c);
            }
        }
        // Without this check a layout with no pieces would pass, as the loops below would have
        // nothing to compare.
        ASSERT_FALSE(all.empty());
        for (auto& c : all) {
            EXPECT_GE(DeltaE(c, core), 14.9f) << "a piece looks like the core";
            EXPECT_GE(DeltaE(c, floor), 14.9f) << "a piece looks like the floor";
        }
        // A sculpture without a plinth has nothing more to compare, and going on would divide by
        // zero.
        if (plinth == 0) continue;
        // The plinth counts as one colour, the mean of its pieces taken in sRGB: reds of 0.4 and
        // 0.6 give 0.5.
        glm::vec3 base = plinthSum / float(plinth);
        for (auto& c : body) EXPECT_GE(DeltaE(c, base), 14.9f) << "a piece looks like the plinth";
    }
}
