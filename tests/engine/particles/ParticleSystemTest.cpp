/*
 * Steps particle systems in an engine and compares their counts, positions, colours and lifetimes
 * with values worked out by hand. The fixture seeds the shared random generator before each test,
 * and MakeBurst hands out a stopped system whose only source is one burst at time zero, to be
 * adjusted before Play. Particles are born, moved and removed while Frames steps the engine, so
 * the tests step first and read afterwards; prewarming is the exception and shows right after
 * Play. Emission shapes are also drawn from directly, without a system, and the last test builds
 * its systems from JSON templates.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <glm/gtx/string_cast.hpp>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/data/Template.h"
#include "engine/particles/ParticleSystem.h"

using namespace eng;

namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    // Runs after the engine member is built, so random numbers drawn during its construction
    // cannot shift the sequence a test sees.
    void SetUp() override { Random::Seed(1234); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
    }
    // A system that only bursts, with long-lived, motionless particles.
    ParticleSystem* MakeBurst(int count, const char* name = "Burst") {
        auto* obj = SceneObject::Create(name);
        auto* ps = obj->AddComponent<ParticleSystem>();
        // The component plays as soon as it is added; it is stopped so that nothing is emitted
        // with the default settings.
        ps->Stop(true);
        ps->looping = false;
        ps->duration = 1;
        ps->rateOverTime = 0;
        ps->startLifetime = {10, 10};
        ps->startSpeed = {0, 0};
        // A count of 0 gives a system that emits nothing, for tests that then set their own bursts
        // or rate.
        ps->SetBursts({{0, count, count, 1, 0}});
        return ps;
    }
    Engine engine;
};

// Distance of a point from the surface of the unit cube centred at the origin.
float OffCubeSurface(glm::vec3 p) {
    glm::vec3 a = glm::abs(p);
    // The largest coordinate decides: (0.5, 0.2, -0.1) lies on a face and gives 0, while (0.4,
    // 0.1, 0) lies 0.1 inside.
    return std::fabs(std::max({a.x, a.y, a.z}) - 0.5f);
}

}  // namespace

TEST_F(ParticleSystemTest, MeshBurstSpawnsExactlyNOnTheMeshSurface) {
    for (SimulationSpace space : {SimulationSpace::Local, SimulationSpace::World}) {
        ParticleSystem* ps = MakeBurst(40);
        ps->simulationSpace = space;
        ps->startSpeed = {2, 2};
        SceneObject& obj = *ps->Owner();
        // The object is both moved and turned, so a mix-up of local and world space would put the
        // particles off the surface.
        obj.SetPosition({3, 1, -2});
        obj.SetRotation(glm::angleAxis(glm::radians(30.0f), glm::normalize(glm::vec3(1, 1, 0))));
        ps->SetShapeMesh(Mesh::CreateCube());
        ps->Play();
        Frames(1);
        // At speed 2 a single step would carry a particle 0.033, far beyond the 1e-4 allowed
        // below, so the burst must still be where it was born after this first frame.
        ASSERT_EQ(ps->ParticleCount(), 40u);
        for (const Particle& p : ps->Particles()) {
            glm::vec3 local = space == SimulationSpace::World
                                  ? obj.InverseTransformPoint(p.position)
                                  : p.position;
            EXPECT_LT(OffCubeSurface(local), 1e-4f) << glm::to_string(local);
            // Each flies out along its face's normal.
            glm::vec3 dirLocal = space == SimulationSpace::World
                                     ? glm::inverse(obj.Rotation()) * p.velocity
                                     : p.velocity;
            glm::vec3 a = glm::abs(local);
            // The coordinate of largest size names the face: (0.5, 0.1, -0.3) gives axis 0 and the
            // normal (1, 0, 0). A dot product equal to the full speed of 2 means no part of the
            // velocity runs sideways.
            int axis = a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
            glm::vec3 normal(0);
            normal[axis] = local[axis] > 0 ? 1.0f : -1.0f;
            EXPECT_NEAR(glm::dot(dirLocal, normal), 2.0f, 1e-3f);
        }
        // Goes past the 1 s duration. Lifetimes are 10 s, so a second firing would raise the count
        // and no death could hide it.
        Frames(60);
        EXPECT_EQ(ps->ParticleCount(), 40u) << "a burst fires once";
    }
}

TEST_F(ParticleSystemTest, TriangleListPicksTrianglesByArea) {
    ParticleSystem* ps = MakeBurst(4000);
    // The cap has to admit the whole burst, or the count below would fall short.
    ps->maxParticles = 4000;
    // Two triangles in the XZ plane: one of area 0.5 at x < 0, one of area 1.5 at x > 10.
    ps->SetShapeTriangles({{-1, 0, 0}, {0, 0, 0}, {-1, 0, 1}, {10, 0, 0}, {13, 0, 0}, {10, 0, 1}});
    ps->Play();
    Frames(1);
    ASSERT_EQ(ps->ParticleCount(), 4000u);
    int big = 0;
    for (const Particle& p : ps->Particles()) {
        EXPECT_NEAR(p.position.y, 0.0f, 1e-6f);
        if (p.position.x >= 10) ++big;
    }
    // The larger triangle holds 1.5 of the total area of 2, hence 0.75; choosing triangles evenly
    // would give 0.5. For 4000 draws the standard deviation is about 0.007, so 0.03 leaves ample
    // room for chance.
    EXPECT_NEAR(big / 4000.0, 0.75, 0.03);
}

TEST_F(ParticleSystemTest, WritingParticlesBackMovesThem) {
    ParticleSystem* ps = MakeBurst(5);
    ps->shape.type = EmissionShapeType::Sphere;
    ps->Play();
    Frames(1);
    // Sized to the cap so that it can take every particle; only the first n entries are filled and
    // written back.
    std::vector<Particle> buf(ps->maxParticles);
    size_t n = ps->GetParticles(buf);
    ASSERT_EQ(n, 5u);
    for (size_t i = 0; i < n; ++i) {
        // The index goes into x as a mark, so each particle can be recognised after the step.
        buf[i].position = {float(i), 7, 0};
        buf[i].velocity = {0, 0, 6};
    }
    buf[4].remainingLifetime = 0;  // writing no life removes it
    ps->SetParticles(buf, n);
    // The written values can be read back at once, before any frame.
    EXPECT_FLOAT_EQ(ps->Particles()[2].position.x, 2.0f);
    Frames(1);
    ASSERT_EQ(ps->ParticleCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(ps->Particles()[i].position.x, float(i));
        // Speed 6 for 1/60 s is 0.1.
        EXPECT_NEAR(ps->Particles()[i].position.z, 0.1f, 1e-5f) << "moved by its written velocity";
    }
}

TEST_F(ParticleSystemTest, RateLifetimeAndStopActionDestroy) {
    auto* obj = SceneObject::Create("Dust");
    auto* ps = obj->AddComponent<ParticleSystem>();  // plays on awake
    EXPECT_TRUE(ps->IsPlaying());
    ps->looping = false;
    ps->duration = 1;
    ps->rateOverTime = 30;
    ps->startLifetime = {0.5f, 0.5f};
    ps->stopAction = ParticleStopAction::Destroy;
    // The stop action destroys the object, so its end is watched through a handle. After the last
    // Frames call, obj and ps may no longer be used.
    Handle<SceneObject> handle(obj);
    Frames(30);  // 0.5 s: 15 emitted, the oldest about to die
    EXPECT_NEAR(double(ps->ParticleCount()), 15.0, 1.0);
    // 61 frames are 1.02 s. At 30 a second, those born in the last half second number about 15.
    Frames(31);  // just past 1 s: emission over, the last half second alive
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_TRUE(ps->IsAlive());
    EXPECT_NEAR(double(ps->ParticleCount()), 15.0, 1.0);
    // 92 frames are 1.53 s, past the 1 s of emission plus the 0.5 s life of the last particle.
    Frames(31);
    EXPECT_FALSE(handle.IsAlive()) << "destroyed when its last particle died";
}

TEST_F(ParticleSystemTest, BurstCyclesLoopsPrewarmAndTheCap) {
    ParticleSystem* ps = MakeBurst(0);
    ps->looping = true;
    ps->duration = 0.5f;
    // The last two numbers are the cycles and the interval between them: 3 particles twice per
    // loop, so 6 in each 0.5 s. None dies during the test, as they live 10 s.
    ps->SetBursts({{0.1f, 3, 3, 2, 0.2f}});  // at 0.1 and 0.3 in every loop
    ps->Play();
    Frames(15);  // 0.25 s
    EXPECT_EQ(ps->ParticleCount(), 3u);
    Frames(15);  // 0.5 s
    EXPECT_EQ(ps->ParticleCount(), 6u);
    Frames(30);  // second loop
    EXPECT_EQ(ps->ParticleCount(), 12u);
    ps->maxParticles = 14;
    // A third loop would bring the total to 18; emission stops at the cap and the 12 already alive
    // stay.
    Frames(30);
    EXPECT_EQ(ps->ParticleCount(), 14u) << "capped";

    ParticleSystem* warm = MakeBurst(0, "Warm");
    warm->looping = true;
    warm->prewarm = true;
    warm->duration = 2;
    warm->rateOverTime = 10;
    warm->Play();
    // Read without stepping a frame, so Play itself must have run the loop ahead: 10 a second for
    // 2 s is 20, all still alive.
    EXPECT_NEAR(double(warm->ParticleCount()), 20.0, 1.0) << "starts as if it had run a whole loop";
}

TEST_F(ParticleSystemTest, GravityDragAndOverLifetimeCurves) {
    ParticleSystem* ps = MakeBurst(1);
    ps->shape.type = EmissionShapeType::None;
    ps->gravityModifier = 1;
    ps->startLifetime = {2, 2};
    ps->startColor = {1, 0.5f, 0.5f, 1};
    ps->startSize = {2, 2};
    ps->SetColorOverLifetime({{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}});
    ps->SetSizeOverLifetime({{0, 1}, {1, 0.5f}});
    ps->Play();
    // The first frame only gives birth to the particle; the next 60 age it by 1 s, half of its 2 s
    // life. Both curves are then halfway: alpha 0.5, and size 2 times 0.75, which is 1.5. The
    // start colour's green of 0.5 is multiplied by 1 and stays.
    Frames(1);
    Frames(60);
    ASSERT_EQ(ps->ParticleCount(), 1u);
    const Particle& p = ps->Particles()[0];
    EXPECT_NEAR(p.velocity.y, -9.81f, 0.01f);
    EXPECT_NEAR(ps->CurrentColor(p).a, 0.5f, 0.01f);
    EXPECT_NEAR(ps->CurrentColor(p).g, 0.5f, 1e-4f);
    EXPECT_NEAR(ps->CurrentSize(p), 1.5f, 0.01f);

    ParticleSystem* slow = MakeBurst(1, "Slow");
    slow->shape.type = EmissionShapeType::Box;
    slow->startSpeed = {4, 4};
    slow->drag = 3;
    slow->Play();
    Frames(1);
    float v0 = glm::length(slow->Particles()[0].velocity);
    Frames(30);
    // Drag 3 over half a second leaves about e^-1.5, or 0.22, of the speed, below the 0.3 allowed.
    EXPECT_LT(glm::length(slow->Particles()[0].velocity), v0 * 0.3f);
}

TEST_F(ParticleSystemTest, ShapesKeepParticlesInsideTheirVolume) {
    struct Case {
        EmissionShapeType type;
        const char* name;
    };
    for (Case c : std::vector<Case>{{EmissionShapeType::Sphere, "sphere"},
                                    {EmissionShapeType::Hemisphere, "hemisphere"},
                                    {EmissionShapeType::Cone, "cone"},
                                    {EmissionShapeType::Box, "box"}}) {
        EmissionShape s;
        s.type = c.type;
        s.radius = 2;
        s.angle = 30;
        // These are full side lengths, so the limits checked for the box are half of them: 0.5, 1
        // and 1.5.
        s.box = {1, 2, 3};
        for (int i = 0; i < 500; ++i) {
            auto d = s.Draw();
            EXPECT_NEAR(glm::length(d.direction), 1.0f, 1e-4f) << c.name;
            switch (c.type) {
                case EmissionShapeType::Sphere:
                    EXPECT_LE(glm::length(d.position), 2.0001f);
                    break;
                case EmissionShapeType::Hemisphere:
                    EXPECT_LE(glm::length(d.position), 2.0001f);
                    EXPECT_GE(d.position.y, 0.0f);
                    break;
                // Positions start on a flat disc of radius 2 at the base. A direction at most 30
                // degrees from +Y has a y of at least cos 30, about 0.866.
                case EmissionShapeType::Cone:
                    EXPECT_FLOAT_EQ(d.position.y, 0.0f);
                    EXPECT_LE(glm::length(d.position), 2.0001f);
                    EXPECT_GE(d.direction.y, std::cos(glm::radians(30.0f)) - 1e-4f)
                        << "within the cone angle";
                    break;
                default:
                    EXPECT_LE(std::fabs(d.position.x), 0.5f);
                    EXPECT_LE(std::fabs(d.position.y), 1.0f);
                    EXPECT_LE(std::fabs(d.position.z), 1.5f);
                    break;
            }
        }
    }
}

TEST_F(ParticleSystemTest, LoadsFromAFileWithAMeshShape) {
    auto tpl = Template::Parse(R"({ "objects": [ { "name": "BreakParticleStone", "components": [
        { "type": "ParticleSystem", "looping": false, "duration": 1, "rateOverTime": 0,
          "startLifetime": [0.8, 1.2], "startSpeed": [1, 3], "gravityModifier": 0.5,
          "shape": "Mesh", "shapeMesh": "Builtin/Cube", "bursts": [ {"time": 0, "count": [12, 12]} ],
          "renderMode": "Mesh", "stopAction": "Destroy", "simulationSpace": "World" } ] } ] })",
                               "burst.json");
    ASSERT_TRUE(tpl);
    SceneObject* obj = tpl->InstantiateRoot(nullptr);
    auto* ps = obj->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps);
    Frames(1);
    nlohmann::json dump;
    ps->DumpState(dump);
    EXPECT_EQ(dump["particleCount"], 12);
    EXPECT_EQ(dump["isPlaying"], true);
    // The object sits unturned at the origin, so world positions can be measured against the cube
    // directly. The 0.06 leaves room for one frame of travel at the top speed of 3, which is 0.05.
    for (const Particle& p : ps->Particles()) EXPECT_LT(OffCubeSurface(p.position), 0.06f);
    Handle<SceneObject> h(obj);
    // 91 frames are about 1.5 s, longer than both the duration and the longest life of 1.2 s, so
    // the Destroy action has had its turn.
    Frames(90);
    EXPECT_FALSE(h.IsAlive());

    LogCapture log;
    // Bad values do not make the parse fail: a count that is text and size keys whose times run
    // backwards are each reported in the log, which must be capturing before this point.
    auto bad = Template::Parse(R"({ "objects": [ { "name": "Bad", "components": [
        { "type": "ParticleSystem", "bursts": [ {"count": "many"} ], "sizeOverLifetime": [[1, 2], [0, 1]] } ] } ] })",
                               "bad.json");
    ASSERT_TRUE(bad);
    bad->InstantiateRoot(nullptr);
    EXPECT_TRUE(log.Contains("burst 0"));
    EXPECT_TRUE(log.Contains("sizeOverLifetime"));
}
