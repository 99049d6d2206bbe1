// The worst frame of crash mode: every block of the biggest layout broken into chips at once,
// headless, without (/0) and with (/1) the figures standing on it, ragdolls of bodies and
// joints. Our frame (engine frame: components, figures, transform sync, Bullet step,
// write-back, contact-begin events to the block and chip components) against a raw Bullet
// world that steps the very same bodies and joints: same shapes, poses, velocities, masses,
// materials, filters, joint frames and limits and solver settings, copied from our world
// right after the break.

#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <vector>

#include "BenchReport.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/gameplay/crash/ItemBase.h"
#include "game/gameplay/crash/Player.h"
#include "game/sim/CrashLevelSim.h"

namespace {

constexpr int LAYOUT = 21;  // the shipped layout with the most blocks (13)
constexpr int FRAMES = 25;  // the half second after the break: chips flying and landing
constexpr float DT = 0.02f;

// Builds that layout (with or without its figures: ragdolls of bodies and joints), lets it stand
// a moment, then breaks every block into chips in one frame.
std::unique_ptr<crumble::CrashLevelSim> BreakEverything(int* chips, bool figures) {
    auto sim = std::make_unique<crumble::CrashLevelSim>(LAYOUT, 1);
    if (!figures)
        for (auto* p : sim->Layout()->GetComponentsInChildren<crumble::Player>())
            eng::Destroy(p->Owner());
    sim->Run(0.5);
    for (auto* item : sim->Layout()->GetComponentsInChildren<crumble::ItemBase>())
        item->BreakToChip();
    sim->Engine().Step(DT);  // the blocks leave, the chips come in with their push
    *chips = sim->Engine().GetSystem<eng::PhysicsWorld>()->BodyCount();
    return sim;
}

struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    // Copies every body, static collider and joint of `from` (sharing its shapes, which stay
    // alive with the source world for the whole run).
    explicit RawWorld(btDiscreteDynamicsWorld& from) {
        std::map<const btCollisionObject*, btRigidBody*> copyOf;
        world.setGravity(from.getGravity());
        world.getSolverInfo() = from.getSolverInfo();
        auto& arr = from.getCollisionObjectArray();
        for (int i = 0; i < arr.size(); ++i) {
            btCollisionObject* src = arr[i];
            auto* proxy = src->getBroadphaseHandle();
            int group = proxy ? proxy->m_collisionFilterGroup : 1;
            int mask = proxy ? proxy->m_collisionFilterMask : -1;
            if (auto* rb = btRigidBody::upcast(src)) {
                btScalar mass = rb->getInvMass() > 0 ? 1 / rb->getInvMass() : 0;
                btVector3 inertia = rb->getLocalInertia();
                btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr,
                                                              rb->getCollisionShape(), inertia);
                auto body = std::make_unique<btRigidBody>(info);
                body->setCollisionFlags(rb->getCollisionFlags());
                body->setWorldTransform(rb->getWorldTransform());
                body->setLinearVelocity(rb->getLinearVelocity());
                body->setAngularVelocity(rb->getAngularVelocity());
                body->setFriction(rb->getFriction());
                body->setRestitution(rb->getRestitution());
                body->setDamping(rb->getLinearDamping(), rb->getAngularDamping());
                body->setSleepingThresholds(rb->getLinearSleepingThreshold(),
                                            rb->getAngularSleepingThreshold());
                body->setCcdMotionThreshold(rb->getCcdMotionThreshold());
                body->setCcdSweptSphereRadius(rb->getCcdSweptSphereRadius());
                body->setActivationState(rb->getActivationState());
                body->applyCentralForce(rb->getTotalForce());
                world.addRigidBody(body.get(), group, mask);
                copyOf[src] = body.get();
                objects.push_back(std::move(body));
            } else {
                auto obj = std::make_unique<btCollisionObject>();
                obj->setCollisionShape(src->getCollisionShape());
                obj->setWorldTransform(src->getWorldTransform());
                obj->setFriction(src->getFriction());
                obj->setRestitution(src->getRestitution());
                obj->setCollisionFlags(src->getCollisionFlags());
                world.addCollisionObject(obj.get(), group, mask);
                objects.push_back(std::move(obj));
            }
        }
        // The joint kinds our physics layer makes: 6-dof (character and fixed) and hinge.
        for (int i = 0; i < from.getNumConstraints(); ++i) {
            btTypedConstraint* src = from.getConstraint(i);
            btRigidBody* a = copyOf[&src->getRigidBodyA()];
            btRigidBody* b = copyOf[&src->getRigidBodyB()];
            if (!a || !b) continue;
            std::unique_ptr<btTypedConstraint> c;
            if (src->getConstraintType() == D6_SPRING_2_CONSTRAINT_TYPE) {
                auto* s6 = static_cast<btGeneric6DofSpring2Constraint*>(src);
                auto d = std::make_unique<btGeneric6DofSpring2Constraint>(
                    *a, *b, s6->getFrameOffsetA(), s6->getFrameOffsetB(), s6->getRotationOrder());
                btVector3 v;
                s6->getLinearLowerLimit(v), d->setLinearLowerLimit(v);
                s6->getLinearUpperLimit(v), d->setLinearUpperLimit(v);
                s6->getAngularLowerLimit(v), d->setAngularLowerLimit(v);
                s6->getAngularUpperLimit(v), d->setAngularUpperLimit(v);
                c = std::move(d);
            } else if (src->getConstraintType() == HINGE_CONSTRAINT_TYPE) {
                auto* h = static_cast<btHingeConstraint*>(src);
                auto d = std::make_unique<btHingeConstraint>(*a, *b, h->getAFrame(), h->getBFrame(),
                                                             false);
                d->setLimit(h->getLowerLimit(), h->getUpperLimit());
                c = std::move(d);
            } else {
                continue;
            }
            c->setBreakingImpulseThreshold(src->getBreakingImpulseThreshold());
            c->setEnabled(src->isEnabled());
            // Linked bodies that do not collide carry a reference to their joint.
            bool noCollide = false;
            for (int k = 0; k < src->getRigidBodyA().getNumConstraintRefs(); ++k)
                noCollide |= src->getRigidBodyA().getConstraintRef(k) == src;
            world.addConstraint(c.get(), noCollide);
            joints.push_back(std::move(c));
        }
    }
    ~RawWorld() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& o : objects) {
            if (auto* rb = btRigidBody::upcast(o.get()))
                world.removeRigidBody(rb);
            else
                world.removeCollisionObject(o.get());
        }
    }
};

void BM_OurFrame(benchmark::State& st) {
    eng::Log::SetEnabled(false);
    int chips = 0, joints = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto sim = BreakEverything(&chips, st.range(0) != 0);
        joints = sim->Engine().GetSystem<eng::PhysicsWorld>()->BulletWorld().getNumConstraints();
        st.ResumeTiming();
        for (int f = 0; f < FRAMES; ++f) sim->Engine().Step(DT);
        st.PauseTiming();
        sim.reset();
        st.ResumeTiming();
    }
    st.counters["bodies"] = chips;
    st.counters["joints"] = joints;
    st.counters["frame_us"] =
        benchmark::Counter(double(FRAMES) * double(st.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RawBullet(benchmark::State& st) {
    eng::Log::SetEnabled(false);
    int chips = 0, joints = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto sim = BreakEverything(&chips, st.range(0) != 0);
        auto raw =
            std::make_unique<RawWorld>(sim->Engine().GetSystem<eng::PhysicsWorld>()->BulletWorld());
        joints = raw->world.getNumConstraints();
        st.ResumeTiming();
        for (int f = 0; f < FRAMES; ++f) raw->world.stepSimulation(DT, 0, DT);
        st.PauseTiming();
        raw.reset();
        sim.reset();
        st.ResumeTiming();
    }
    st.counters["bodies"] = chips;
    st.counters["joints"] = joints;
    st.counters["frame_us"] =
        benchmark::Counter(double(FRAMES) * double(st.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// Argument 0: blocks and chips only; 1: the figures and their joints too.
BENCHMARK(BM_RawBullet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return benchreport::Main(
        argc, argv, {{"BM_OurFrame/0", "BM_RawBullet/0"}, {"BM_OurFrame/1", "BM_RawBullet/1"}});
}
