// A 200-block leaning tower collapsing onto the floor: the cost of a frame of our physics
// layer (engine frame with bodies, colliders, transform sync, write-back and contact-begin
// tracking) against a raw Bullet world stepping the same bodies with the same settings.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchReport.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

constexpr int LAYERS = 8, SIDE = 5;  // 8 x 5 x 5 = 200 blocks
// Blocks repeat every 0.52 m sideways, so a layer is 2.58 m wide. Each layer shifts 0.35 m along
// x, which puts the common centre of the seven upper layers 1.4 m from the bottom layer's centre,
// past its 1.29 m half width, so the tower can't stand.
constexpr float BLOCK = 0.5f, GAP = 0.02f, LEAN = 0.35f;
constexpr int FRAMES = 200;  // 4 s: the collapse and the settling
constexpr float DT = 0.02f;

struct Placement {
    glm::vec3 position;
};

std::vector<Placement> Tower() {
    std::vector<Placement> out;
    for (int l = 0; l < LAYERS; ++l)
        for (int i = 0; i < SIDE; ++i)
            for (int k = 0; k < SIDE; ++k)
                out.push_back(
                    {{float(i) * (BLOCK + GAP) + LEAN * float(l),
                      BLOCK * 0.5f + float(l) * (BLOCK + 0.001f), float(k) * (BLOCK + GAP)}});
    return out;
}

// ---- our layer ---------------------------------------------------------------------------

void BM_OurLayer(benchmark::State& st) {
    eng::Log::SetEnabled(false);
    int blocks = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto engine = std::make_unique<eng::Engine>();
        auto* ground = eng::SceneObject::Create("Ground");
        // A box 1 m thick centred at -0.5 has its top face at y = 0.
        ground->SetPosition({0, -0.5f, 0});
        ground->AddComponent<eng::BoxCollider>()->SetSize({60, 1, 60});
        std::vector<eng::SceneObject*> objs;
        for (const Placement& p : Tower()) {
            auto* o = eng::SceneObject::Create("Block");
            o->SetPosition(p.position);
            o->AddComponent<eng::BoxCollider>()->SetSize(glm::vec3(BLOCK));
            o->AddComponent<eng::Rigidbody>()->SetMass(2);
            objs.push_back(o);
        }
        blocks = int(objs.size());
        engine->Step(DT);  // first frame builds the bodies; not part of the collapse
        st.ResumeTiming();
        for (int f = 0; f < FRAMES; ++f) engine->Step(DT);
        st.PauseTiming();
        // Height of the highest block centre after the run. The raw benchmark reports the same
        // counter, so the two collapses can be compared as well as their times.
        float top = 0;
        for (auto* o : objs) top = std::max(top, o->Position().y);
        st.counters["top_after_m"] = top;  // the tower starts 3.75 m tall
        engine.reset();
        st.ResumeTiming();
    }
    st.counters["blocks"] = blocks;
    // Rate and invert together give time divided by frames: an iteration of 0.4 s over 200 frames
    // reads as 0.002 s, shown as 2m.
    st.counters["frame_us"] =
        benchmark::Counter(double(FRAMES) * double(st.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- raw Bullet --------------------------------------------------------------------------

btScalar Average(const btCollisionObject* a, const btCollisionObject* b, bool friction) {
    // Bullet multiplies the two values by default: 0.6 against 0.6 would give 0.36, where the mean
    // keeps 0.6.
    return friction ? (a->getFriction() + b->getFriction()) * 0.5f
                    : (a->getRestitution() + b->getRestitution()) * 0.5f;
}

void BM_RawBullet(benchmark::State& st) {
    // Bullet holds these callbacks in globals, not in the world, so they are set once before the
    // loop.
    gCalculateCombinedFrictionCallback =
        [](const btCollisionObject* a, const btCollisionObject* b) { return Average(a, b, true); };
    gCalculateCombinedRestitutionCallback =
        [](const btCollisionObject* a, const btCollisionObject* b) { return Average(a, b, false); };
    // Bullet scales velocity by (1 - damping)^dt on each step. Solving for a drag of 0.05 that
    // divides it by 1 + 0.05 * 0.02 = 1.001 per step gives a damping of about 0.0488.
    const float angularDamping =
        1.0f - std::pow(1.0f + 0.05f * DT, -1.0f / DT);  // same drag mapping
    for (auto _ : st) {
        st.PauseTiming();
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Split impulse corrects overlap without adding the correction to the bodies' real
        // velocity. A threshold of 0 applies it to any penetration, however shallow.
        world.getSolverInfo().m_splitImpulse = 1;
        world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;

        // btBoxShape takes half extents, so this is the same 60 x 1 x 60 floor as in BM_OurLayer.
        btBoxShape groundShape(btVector3(30, 0.5f, 30));
        btCollisionObject ground;
        ground.setCollisionShape(&groundShape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground.setFriction(0.6f);
        world.addCollisionObject(&ground, 1, -1);

        std::vector<std::unique_ptr<btBoxShape>> shapes;
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        for (const Placement& p : Tower()) {
            auto shape = std::make_unique<btBoxShape>(btVector3(BLOCK, BLOCK, BLOCK) * 0.5f);
            btVector3 inertia;
            // Without a local inertia Bullet would give the block no inverse inertia, and it could
            // not turn.
            shape->calculateLocalInertia(2, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(2, nullptr, shape.get(), inertia);
            auto body = std::make_unique<btRigidBody>(info);
            // There is no motion state to supply a starting pose, so it is set on the body
            // directly.
            body->setCenterOfMassTransform(btTransform(
                btQuaternion::getIdentity(), btVector3(p.position.x, p.position.y, p.position.z)));
            body->setFriction(0.6f);
            body->setRestitution(0);
            body->setDamping(0, angularDamping);
            body->setSleepingThresholds(0.1f, 0.1f);
            // Continuous collision starts once a block moves more than 0.25 m in a step, which is
            // 12.5 m/s at 0.02 s. The swept sphere's 0.2 m radius fits inside the block's 0.25 m
            // half size.
            body->setCcdMotionThreshold(BLOCK * 0.5f);
            body->setCcdSweptSphereRadius(BLOCK * 0.4f);
            world.addRigidBody(body.get(), 1, -1);
            shapes.push_back(std::move(shape));
            bodies.push_back(std::move(body));
        }
        // Untimed, to match the first engine step left out of BM_OurLayer. With zero substeps
        // allowed, Bullet advances by exactly DT in one step and does not accumulate time.
        world.stepSimulation(DT, 0, DT);
        st.ResumeTiming();
        for (int f = 0; f < FRAMES; ++f) world.stepSimulation(DT, 0, DT);
        st.PauseTiming();
        float top = 0;
        for (auto& b : bodies) top = std::max(top, float(b->getWorldTransform().getOrigin().y()));
        st.counters["top_after_m"] = top;
        // The world keeps plain pointers, so bodies leave it before they are freed. The shapes
        // must outlive the bodies that use them.
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(&ground);
        bodies.clear();
        st.ResumeTiming();
    }
    st.counters["frame_us"] =
        benchmark::Counter(double(FRAMES) * double(st.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_RawBullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurLayer)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return benchreport::Main(argc, argv, {{"BM_OurLayer", "BM_RawBullet"}});
}
