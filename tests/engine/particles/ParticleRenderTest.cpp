// Particles drawn by a real GL context (SDL's offscreen driver); skipped where none exists.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "support/VariantTemp.h"

using namespace eng;

namespace {

EngineConfig OffscreenConfig() {
    EngineConfig c;
    c.renderMode = RenderMode::Offscreen;
    c.width = 270;
    c.height = 480;
    return c;
}

// The stone burst: sandstone chips tumbling out of the piece's faces and a puff of dust.
void MakeStoneBurst(const std::shared_ptr<Mesh>& pieceMesh, const glm::vec3& at) {
    auto* chipsObj = SceneObject::Create("BreakParticleStone");
    chipsObj->SetPosition(at);
    auto* chips = chipsObj->AddComponent<ParticleSystem>();
    // A new system starts playing by itself, so it is stopped before being set up and started
    // again by Play at the end.
    chips->Stop(true);
    chips->looping = false;
    chips->duration = 1;
    chips->rateOverTime = 0;
    chips->simulationSpace = SimulationSpace::World;
    chips->startLifetime = {1.0f, 1.6f};
    chips->startSpeed = {1.5f, 3.5f};
    chips->startSize = {0.06f, 0.14f};
    chips->angularVelocity = {-360, 360};
    chips->gravityModifier = 1;
    chips->shape.randomDirection = 0.3f;
    // Time 0, from 40 to 40 particles, one cycle, no interval. With a rate of zero and no looping,
    // this burst is the only source of chips.
    chips->SetBursts({{0, 40, 40, 1, 0}});
    chips->SetShapeMesh(pieceMesh);
    chips->renderMode = ParticleRenderMode::Mesh;
    auto sand = std::make_shared<Material>();
    sand->color = {0.90f, 0.76f, 0.56f, 1};
    chips->SetMaterial(sand);
    chips->Play();

    auto* dustObj = SceneObject::Create("BreakParticleStoneDust");
    dustObj->SetPosition(at);
    auto* dust = dustObj->AddComponent<ParticleSystem>();
    dust->Stop(true);
    dust->looping = false;
    dust->duration = 1;
    dust->rateOverTime = 0;
    dust->simulationSpace = SimulationSpace::World;
    dust->startLifetime = {0.8f, 1.4f};
    dust->startSpeed = {0.4f, 1.4f};
    dust->startSize = {0.35f, 0.7f};
    dust->startRotation = {0, 360};
    dust->drag = 1.5f;
    dust->gravityModifier = -0.05f;  // dust hangs and drifts up a little
    dust->startColor = {0.70f, 0.62f, 0.52f, 0.85f};
    dust->startColor2 = {0.86f, 0.80f, 0.70f, 0.7f};
    dust->randomColor = true;
    // The keys run over a particle's life from 0 to 1 and multiply its starting size: a puff that
    // starts at 0.5 is drawn at 0.3 when born and grows to 0.9.
    dust->SetSizeOverLifetime({{0, 0.6f}, {1, 1.8f}});
    // Opacity drops to 0.7 of its start at 60% of the life and to zero at the end, so a puff fades
    // out before it is removed.
    dust->SetColorOverLifetime({{0, {1, 1, 1, 1}}, {0.6f, {1, 1, 1, 0.7f}}, {1, {1, 1, 1, 0}}});
    dust->SetBursts({{0, 24, 24, 1, 0}});
    dust->SetShapeMesh(pieceMesh);
    dust->Play();
}

}  // namespace

TEST(ParticleRenderTest, StoneDustBurstShowsAFewFramesAfterItStarts) {
    // Seeded before anything is emitted, so the burst draws the same random numbers in each run.
    Random::Seed(7);
    Engine engine(OffscreenConfig());
    auto* renderer = engine.GetSystem<Renderer>();
    ASSERT_TRUE(renderer);
    if (!renderer->HasGL()) GTEST_SKIP() << "no GL context here";

    auto* camObj = SceneObject::Create("Main Camera");
    camObj->SetPosition({0, 1.6f, -4.2f});
    camObj->LookAt({0, 1.0f, 0});
    camObj->SetTag("MainCamera");
    camObj->AddComponent<Camera>()->fogDensity = 0;
    auto* sun = SceneObject::Create("Sun");
    sun->LookAt({0.3f, -1, 0.5f});
    sun->AddComponent<Light>()->shadows = true;
    auto* floor = SceneObject::Create("Floor");
    // The slab is 0.1 thick and centred at -0.05, which puts its top at height zero.
    floor->SetLocalScale({8, 0.1f, 8});
    floor->SetPosition({0, -0.05f, 0});
    auto* floorR = floor->AddComponent<MeshRenderer>();
    floorR->SetMesh(Mesh::Find("Builtin/Cube"));
    auto floorMat = std::make_shared<Material>();
    floorMat->color = {0.96f, 0.94f, 0.90f, 1};
    floorR->SetMaterial(floorMat);

    // This frame is the reference picture. It has to be saved before the burst exists, with the
    // camera, light and floor that the second picture will also have.
    engine.Step(1.0 / 60);
    auto dir = test::VariantTempPath("crumble_particles");
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(renderer->SaveLastFrame(dir / "before_burst.png"));

    // The broken piece: a block of stone a metre up, its mesh handed to the effect.
    auto piece = Mesh::CreateCube();
    // The unit cube becomes a block of 0.6 by 0.5 by 0.4; placed at height 1 it spans 0.75 to
    // 1.25. The positions are edited in place, so the mesh is then marked as changed.
    for (auto& p : piece->positions) p *= glm::vec3(0.6f, 0.5f, 0.4f);
    piece->MarkChanged();
    // The piece gets no renderer of its own and serves only as the shape to emit from, so any
    // difference between the pictures comes from the particles.
    MakeStoneBurst(piece, {0, 1.0f, 0});
    // Eight steps are about 0.13 s, well inside the shortest lifetime of 0.8 s, so the whole burst
    // is still alive in the picture.
    for (int i = 0; i < 8; ++i) engine.Step(1.0 / 60);
    auto shot = dir / "stone_dust_burst.png";
    ASSERT_TRUE(renderer->SaveLastFrame(shot));
    std::cout << "stone dust burst screenshot: " << shot.string() << "\n";

    auto before = Texture2D::LoadFromFile(dir / "before_burst.png");
    auto after = Texture2D::LoadFromFile(shot);
    ASSERT_TRUE(before && after);
    ASSERT_EQ(before->Width(), after->Width());
    // The burst covers a visible patch around the piece's place in the picture.
    int changed = 0;
    for (int y = 0; y < after->Height(); ++y)
        for (int x = 0; x < after->Width(); ++x) {
            glm::vec4 d = glm::abs(after->GetPixel(x, y) - before->GetPixel(x, y));
            // Adds the differences of the three colour channels and leaves alpha out. A change of
            // 0.04 in each gives 0.12 and counts; 0.03 in each gives 0.09 and does not.
            if (d.r + d.g + d.b > 0.1f) ++changed;
        }
    // One pixel in a hundred: at 270 by 480 that is 1296 of 129600.
    EXPECT_GT(changed, after->Width() * after->Height() / 100)
        << "too little of the burst is visible";
}
