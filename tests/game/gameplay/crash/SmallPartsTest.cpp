// The turntable, the skin swap and the timed self-destruction.

#include <glm/gtc/quaternion.hpp>

#include "engine/input/Input.h"
#include "engine/render/MeshRenderer.h"
#include "game/gameplay/crash/ChangeSkin.h"
#include "game/gameplay/crash/CrashTest.h"
#include "game/gameplay/crash/DelayDestory.h"
#include "game/gameplay/crash/RotateItem.h"

using crumble::RotateItem;

namespace {
float YawOf(eng::SceneObject* o) {
    return crumble::QuatToEulerZXY(o->LocalRotation()).y;
}
}  // namespace

TEST(CrashTurntable, SpinsPerPhysicsStepAndTiltsTowardTheHeldFingerAtABoundedSpeed) {
    crashtest::World world(crashtest::TestAssets());
    auto* table = crashtest::NewObject("Turntable");
    table->SetActive(false);
    auto* holder = crashtest::NewObject("Holder", table);
    auto* spin = crashtest::NewObject("rotateX", holder);  // found below a direct child too
    auto* rot = table->AddComponent<RotateItem>();
    table->SetLocalEulerAngles({0, 40, 0});
    table->SetActive(true);
    ASSERT_EQ(rot->rotateXGo.Get(), spin);
    auto tilt = [&] { return crumble::QuatToEulerZXY(table->LocalRotation()).x; };

    // The spin follows the physics steps, so frames of any length add up to the same turn.
    for (double frame : {1.0 / 60, 1.0 / 30, 1.0 / 20, 0.07})
        for (int i = 0; i < 5; ++i) world.Frame(frame);
    double steps = world.engine->Clock().fixedTime / eng::Time::FixedDeltaTime();
    EXPECT_NEAR(YawOf(spin), -30 * world.engine->Clock().fixedTime, 1e-2) << steps << " steps";
    EXPECT_NEAR(YawOf(table), 40, 1e-3) << "no finger: no tilt";

    // Finger held at 70% of the screen height: (0.7 - 0.5) / 0.2 = 1, full tilt 30; the
    // table leans toward it at the bounded speed, one step at a time.
    float perStep = RotateItem::MAX_TILT_SPEED * eng::Time::FixedDeltaTime();
    eng::Input::QueuePointerDown({270, 960 * 0.3f});
    world.Frame(0.02);
    EXPECT_NEAR(tilt(), perStep, 1e-3);
    EXPECT_FLOAT_EQ(rot->TargetTilt(), 30);
    world.Run(10);
    EXPECT_NEAR(tilt(), 30, 1e-2);
    glm::vec3 e = crumble::QuatToEulerZXY(table->LocalRotation());
    EXPECT_NEAR(e.y, 40, 1e-2) << "the other angles stay";
    // Lower: y = 0.55 asks for a quarter; the table comes back no faster.
    eng::Input::QueuePointerMove({270, 960 * 0.45f});
    world.Frame(0.02);
    EXPECT_NEAR(tilt(), 30 - perStep, 1e-2);
    world.Run(10);
    EXPECT_NEAR(tilt(), 7.5f, 1e-2);
    // Released halfway to a new height: the tilt stays where it got to.
    eng::Input::QueuePointerMove({270, 960 * 0.9f});
    world.Run(0.5);
    float atRelease = tilt();
    EXPECT_LT(atRelease, 7.5f);
    EXPECT_GT(atRelease, -30.f);
    eng::Input::QueuePointerUp({270, 960 * 0.9f});
    world.Frame(0.02);
    float released = tilt();
    world.Run(1);
    EXPECT_NEAR(tilt(), released, 1e-3);

    EXPECT_FLOAT_EQ(rot->TiltFor(0.0f), -30);
    EXPECT_FLOAT_EQ(rot->TiltFor(0.5f), 0);
    rot->maxRotateXAngle = 0;
    eng::Input::QueuePointerDown({270, 10});
    world.Run(1);
    EXPECT_NEAR(tilt(), released, 1e-3) << "a table without tilt ignores the finger";
    eng::Input::QueuePointerUp({270, 10});
    world.Frame();
}

TEST(CrashTurntable, EulerRoundTrip) {
    for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(-45, 170, 5), glm::vec3(0, -90, 0),
                        glm::vec3(80, 0, -60)}) {
        glm::vec3 back = crumble::QuatToEulerZXY(eng::SceneObject::EulerToQuat(e));
        glm::quat a = eng::SceneObject::EulerToQuat(e), b = eng::SceneObject::EulerToQuat(back);
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1, 1e-5) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(CrashSkins, SwapTakesMeshMaterialsAndBonesByName) {
    crashtest::World world;
    // Destination rig: Rig/{Body, Hip, Hip/Leg, Other/Leg (a later duplicate wins)}.
    auto* rig = crashtest::NewObject("Rig");
    auto* body = crashtest::NewObject("Body", rig);
    auto* hip = crashtest::NewObject("Hip", rig);
    crashtest::NewObject("Leg", hip);
    auto* other = crashtest::NewObject("Other", rig);
    auto* lateLeg = crashtest::NewObject("Leg", other);
    lateLeg->SetActive(false);  // inactive objects count too
    auto* dst = body->AddComponent<eng::SkinnedMeshRenderer>();

    // Source skin on its own rig with the same bone names.
    auto* srcRig = crashtest::NewObject("SrcRig");
    auto* srcHip = crashtest::NewObject("Hip", srcRig);
    auto* srcLeg = crashtest::NewObject("Leg", srcHip);
    auto* src = crashtest::NewObject("Skin", srcRig)->AddComponent<eng::SkinnedMeshRenderer>();
    src->SetSharedMesh(eng::Mesh::Find("Builtin/Capsule"));
    src->SetMaterial(eng::Material::Find("Materials/FigureDead"));
    src->bones = {eng::Ref<eng::SceneObject>(srcHip), eng::Ref<eng::SceneObject>(srcLeg)};
    src->rootBone = srcHip;
    src->boundsCenter = {0, 2, 0};
    src->boundsSize = {3, 4, 5};

    crumble::ChangeSkin::ReplaceSkinnedMeshNonOptimized(src, dst);
    EXPECT_EQ(dst->SharedMesh(), src->SharedMesh());
    EXPECT_EQ(dst->GetMaterial(0), src->GetMaterial(0));
    ASSERT_EQ(dst->bones.size(), 2u);
    EXPECT_EQ(dst->bones[0].Get(), hip);
    EXPECT_EQ(dst->bones[1].Get(), lateLeg);
    EXPECT_EQ(dst->rootBone.Get(), hip);
    EXPECT_EQ(dst->boundsSize, glm::vec3(3, 4, 5));
}

TEST(CrashSkins, DelayDestoryRemovesItsObjectAfterItsTime) {
    crashtest::World world(crashtest::TestAssets());
    auto* o = crashtest::NewObject("Dust");
    o->SetActive(false);
    o->AddComponent<crumble::DelayDestory>()->destroyTime = 3;
    o->SetActive(true);
    eng::Handle<eng::SceneObject> h(o);
    world.Run(2.9);
    EXPECT_TRUE(h.IsAlive());
    world.Run(0.2);
    EXPECT_FALSE(h.IsAlive());
}
