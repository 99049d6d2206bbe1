// Figure death rules with contacts of chosen impulse, the balance forces, and the idle
// variant chooser.

#include <set>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/data/Template.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/gameplay/crash/CrashScene.h"
#include "game/gameplay/crash/CrashTest.h"
#include "game/gameplay/crash/IdleStateMachine.h"
#include "game/gameplay/crash/Player.h"

using crumble::Player;
using crumble::PlayerColliderCheck;

namespace {

// A controller (Center + CrashScene) counting five figures, and one figure: a body with
// Player and a limb with PlayerColliderCheck under it.
struct FigureRig {
    eng::SceneObject* center = nullptr;
    crumble::CrashScene* scene = nullptr;
    eng::SceneObject* body = nullptr;
    eng::SceneObject* limb = nullptr;
    Player* player = nullptr;

    explicit FigureRig(glm::vec3 at = {0, 5, 0}) {
        center = eng::SceneObject::Create("Center");
        center->SetActive(false);
        scene = center->AddComponent<crumble::CrashScene>();
        center->SetActive(true);  // no layout path resolves: the counts keep their defaults
        body = eng::SceneObject::Create("Figure");
        body->SetActive(false);
        body->SetPosition(at);
        auto* col = body->AddComponent<eng::CapsuleCollider>();
        col->SetCenter({0, 0.7f, 0});
        col->SetRadius(0.17f);
        col->SetHeight(0.52f);
        body->AddComponent<eng::Rigidbody>()->SetMass(14);
        player = body->AddComponent<Player>();
        limb = crashtest::NewObject("LegL", body);
        limb->SetLocalPosition({-0.1f, 0.46f, 0});
        auto* legCol = limb->AddComponent<eng::CapsuleCollider>();
        legCol->SetRadius(0.07f);
        legCol->SetHeight(0.4f);
        legCol->SetCenter({0, -0.2f, 0});
        limb->AddComponent<eng::Rigidbody>()->SetMass(4);
        limb->AddComponent<PlayerColliderCheck>();
        player->mHeadRigid = body->GetComponent<eng::Rigidbody>();
        player->mLeftHandRigid = limb->GetComponent<eng::Rigidbody>();
        body->SetActive(true);
    }
};

eng::SceneObject* Floor() {
    auto* g = eng::SceneObject::Create("Floor");
    g->SetTag("Ground");
    return g;
}

eng::SceneObject* Stone() {
    return eng::SceneObject::Create("Stone");
}

}  // namespace

TEST(CrashFigures, DeathRules) {
    struct Case {
        const char* name;
        bool onLimb;
        bool groundTag;
        float impulse;
        bool dies;
        bool down;  // marked as lying on the floor, to be counted lost at the score
    } cases[] = {
        {"body on the floor, gently", false, true, 0.01f, true, false},
        {"body hit 29.9", false, false, 29.9f, false, false},
        {"body hit 30", false, false, 30, true, false},
        {"limb hit 50", true, false, 50, false, false},
        {"limb hit 50.5", true, false, 50.5f, true, false},
        {"limb on the floor, gently", true, true, 10, false, true},
        {"limb on the floor, hard", true, true, 51, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        crashtest::World world(crashtest::TestAssets());
        FigureRig rig;
        eng::SceneObject* other = c.groundTag ? Floor() : Stone();
        world.Frame();
        eng::Contact contact = crashtest::ContactWith(other, c.impulse);
        if (c.onLimb)
            rig.limb->GetComponent<PlayerColliderCheck>()->OnContactBegin(contact);
        else
            rig.player->OnContactBegin(contact);
        EXPECT_EQ(rig.player->isDead, c.dies);
        EXPECT_EQ(rig.scene->mKilledPlayer, c.dies ? 1 : 0);
        EXPECT_EQ(rig.player->onFloor, c.down);
    }
}

TEST(CrashFigures, TwoLethalContactsInOneStepCountOnce) {
    crashtest::World world(crashtest::TestAssets());
    FigureRig rig;
    eng::SceneObject* floor = Floor();
    world.Frame();
    rig.player->OnContactBegin(crashtest::ContactWith(floor, 1));
    rig.limb->GetComponent<PlayerColliderCheck>()->OnContactBegin(
        crashtest::ContactWith(Stone(), 80));
    rig.player->OnContactBegin(crashtest::ContactWith(Stone(), 45));
    EXPECT_EQ(rig.scene->mKilledPlayer, 1);
}

TEST(CrashFigures, DeathShowsBloodDeadLookAndAnimation) {
    crashtest::World world;  // the shipped figure: materials, blood, controller
    auto* center = eng::SceneObject::Create("Center");
    center->SetActive(false);
    auto* scene = center->AddComponent<crumble::CrashScene>();
    center->SetActive(true);
    auto tpl = eng::Resources::Load<eng::Template>("Entities/Prefabs/Figures/Figure");
    ASSERT_TRUE(tpl);
    eng::SceneObject* fig = tpl->InstantiateRoot(nullptr);
    fig->SetPosition({0, 20, 0});
    world.Frame();
    auto* player = fig->GetComponent<Player>();
    ASSERT_NE(player, nullptr);
    auto* blood = player->mBloodParticle.Get();
    ASSERT_NE(blood, nullptr);
    EXPECT_FALSE(blood->ActiveSelf());
    auto before = player->smr->GetMaterial(0);

    player->Die();
    world.Run(0.3);
    EXPECT_TRUE(blood->ActiveSelf());
    EXPECT_NE(player->smr->GetMaterial(0), before);
    EXPECT_EQ(player->smr->GetMaterial(0)->color, player->mDeadMat.Get()->color);
    auto* animator = fig->GetComponent<eng::Animator>();
    EXPECT_TRUE(animator->GetBool("Die"));
    int dieNo = animator->GetInteger("DieNo");
    EXPECT_TRUE(dieNo == 1 || dieNo == 2);
    EXPECT_EQ(animator->CurrentStateName(), "Die" + std::to_string(dieNo));
    EXPECT_EQ(scene->mKilledPlayer, 1);

    // A second figure keeps its living look: the dead material is this figure's only.
    eng::SceneObject* other = tpl->InstantiateRoot(nullptr);
    world.Frame();
    EXPECT_EQ(other->GetComponent<Player>()->smr->GetMaterial(0), before);
}

TEST(CrashFigures, BalanceForcesOnlyWhileAliveAndStanding) {
    crashtest::World world(crashtest::TestAssets());
    auto* physics = world.engine->GetSystem<eng::PhysicsWorld>();
    physics->SetGravity({0, 0, 0});
    // Standing: a slab right under the soles (on a layer of the probe's mask).
    auto* slab = eng::SceneObject::Create("Slab");
    slab->SetPosition({0, -0.5f, 0});
    slab->AddComponent<eng::BoxCollider>()->SetSize({4, 1, 4});
    FigureRig rig({0, -0.04f, 0});    // soles 4 cm above the origin, as the figures are built
    rig.player->layerMask.bits = 1u;  // Default only: the figure is on it too, the ray skips
    rig.body->SetLayer(10);           // its own body and limb on the Figure layer
    rig.limb->SetLayer(10);
    world.engine->Step(0.02);
    world.engine->Step(0.02);
    EXPECT_TRUE(rig.player->m_IsGrounded);
    EXPECT_TRUE(rig.player->lastIsGrounded);
    // 100 N on head (the body here) and hand (the limb) for a step: dv = F dt / m.
    glm::vec3 vb = rig.body->GetComponent<eng::Rigidbody>()->Velocity();
    EXPECT_GT(vb.y, 0);

    // In the air: only the head, at a tenth.
    crashtest::World air(crashtest::TestAssets());
    air.engine->GetSystem<eng::PhysicsWorld>()->SetGravity({0, 0, 0});
    FigureRig high({0, 10, 0});
    auto* airPhysics = air.engine->GetSystem<eng::PhysicsWorld>();
    long steps0 = airPhysics->StepCount();
    air.engine->Step(0.02);
    air.engine->Step(0.02);
    long steps = airPhysics->StepCount() - steps0;
    ASSERT_GT(steps, 0);
    EXPECT_FALSE(high.player->m_IsGrounded);
    auto* headBody = high.body->GetComponent<eng::Rigidbody>();
    auto* hand = high.limb->GetComponent<eng::Rigidbody>();
    EXPECT_NEAR(headBody->Velocity().y, 10 * 0.02f / 14 * float(steps), 1e-3);  // 10 N on 14 kg
    EXPECT_NEAR(hand->Velocity().y, 0, 1e-3);

    high.player->Die();
    glm::vec3 v0 = headBody->Velocity();
    air.engine->Step(0.02);
    air.engine->Step(0.02);
    EXPECT_NEAR(glm::distance(headBody->Velocity(), v0), 0, 1e-4) << "a dead figure is limp";
}

TEST(CrashFigures, IdleVariantIsAlwaysTwoToFive) {
    crumble::IdleStateMachine idle;
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = idle.PickVariant();
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 5);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST(CrashFigures, EnteringIdleSetsTheVariantParameter) {
    crashtest::World world;
    auto* fig = eng::SceneObject::Create("Fig");
    auto* animator = fig->AddComponent<eng::Animator>();
    animator->SetControllerPath("Animations/Figure/Controller");
    ASSERT_NE(animator->Controller(), nullptr);
    // Let a few idle cycles pass: every entry into Idle picks anew, never entry 0.
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        animator->Advance(0.1f);
        int v = animator->GetInteger("IdleNo");
        seen.insert(v);
    }
    for (int v : seen) {
        EXPECT_GE(v, 2);
        EXPECT_LE(v, 5);
    }
    EXPECT_GE(seen.size(), 3u);
}
