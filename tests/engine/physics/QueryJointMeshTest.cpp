// Ray casts with layer masks, mesh colliders from OBJ files, ragdoll joints, debug lines.

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Ray.h"
#include "engine/scene/SceneManager.h"

using namespace eng;
using namespace physicstest;

TEST_F(PhysicsTest, RaycastTakesTheNearestHitOnTheMasksLayersOnly) {
    constexpr int REMOVABLE = 8, OTHER = 3;
    // All three boxes are 1 m cubes centred on the z axis, so a ray along +z enters them at z =
    // 1.5, 3.5 and 5.5. No frame runs in this test, so the queries have to see colliders that have
    // not been through a step yet.
    SceneObject* nearOther = Box("NearOther", {0, 0, 2}, glm::vec3(1), 0, OTHER);
    SceneObject* piece = Box("Piece", {0, 0, 4}, glm::vec3(1), 0, REMOVABLE);
    SceneObject* farPiece = Box("FarPiece", {0, 0, 6}, glm::vec3(1), 1, REMOVABLE);
    farPiece->GetComponent<Rigidbody>()->SetKinematic(true);
    LayerMask removable{1u << REMOVABLE};

    RaycastHit hit;
    // The direction has length 2 on purpose. The distance must still come out in metres: from z =
    // -5 to the face at 3.5 is 8.5, whereas counting in direction lengths would give 4.25.
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 2}, 999, removable, hit));
    EXPECT_EQ(hit.object.Get(), piece) << "the nearer box is on another layer";
    EXPECT_EQ(hit.collider.Get(), piece->GetComponent<BoxCollider>());
    // Mass 0 makes Box() leave out the Rigidbody, so a hit on a static collider carries no body.
    EXPECT_FALSE(hit.rigidbody);
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 3.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);

    Ray fromCamera{{0, 0, -5}, {0, 0, 1}};
    ASSERT_TRUE(Physics::Raycast(fromCamera, 999, LayerMask::All(), hit));
    EXPECT_EQ(hit.object.Get(), nearOther);
    // The nearest removable face is 8.5 away, so a reach of 8.4 ends 0.1 short of it.
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 8.4f, removable, hit)) << "beyond reach";
    EXPECT_FALSE(Physics::Raycast({0, 3, -5}, {0, 0, 1}, 999, LayerMask::All(), hit))
        << "passes above";

    // Results are expected nearest first, with entry faces at 8.5 and 10.5. The mask drops
    // NearOther although the ray passes through it.
    auto all = Physics::RaycastAll({0, 0, -5}, {0, 0, 1}, 999, removable);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].object.Get(), piece);
    EXPECT_EQ(all[1].object.Get(), farPiece);
    EXPECT_EQ(all[1].rigidbody.Get(), farPiece->GetComponent<Rigidbody>());
}

TEST_F(PhysicsTest, RaycastTestsEachChildColliderByItsOwnLayer) {
    constexpr int FIGURE = 10, LIMB = 11;
    SceneObject* figure = Box("Figure", {0, 0, 0}, glm::vec3(1), 1, FIGURE);
    figure->GetComponent<Rigidbody>()->SetKinematic(true);
    SceneObject* arm = SceneObject::Create("Arm");
    arm->SetLayer(LIMB);
    arm->SetParent(figure, false);
    // The arm's sphere sits in front of the figure as seen from z = -10. Its surface starts at z =
    // -2.5, a distance of 7.5, while the figure's face is at z = -0.5, a distance of 9.5.
    arm->SetLocalPosition({0, 0, -2});
    arm->AddComponent<SphereCollider>()->SetRadius(0.5f);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, 999, LayerMask{1u << FIGURE}, hit));
    EXPECT_EQ(hit.object.Get(), figure) << "the arm in front is on another layer";
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, 999, LayerMask{1u << LIMB}, hit));
    EXPECT_EQ(hit.object.Get(), arm);
    // The arm has no Rigidbody of its own, so the hit names the one on its parent, while
    // hit.object stays the arm.
    EXPECT_EQ(hit.rigidbody.Get(), figure->GetComponent<Rigidbody>());
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
}

TEST_F(PhysicsTest, ObjMeshBecomesStaticTriangleGroundAndConvexHullBody) {
    // The capture has to exist before the load, because the message about the broken face is
    // logged while the mesh is parsed.
    LogCapture log;
    // The assets root is shared by the whole process, so the test points it at its own data and
    // puts it back at the end.
    Resources::SetAssetsRoot(CRUMBLE_TEST_DATA);
    auto tile = Resources::Load<CollisionMesh>("Meshes/Ramp");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->TriangleCount(), 2u) << "the quad is fanned into two triangles";
    EXPECT_TRUE(log.Contains("Ramp:9")) << "the broken face names file and line";

    SceneObject* floor = SceneObject::Create("Floor");
    floor->AddComponent<MeshCollider>()->SetMeshPath("Meshes/Ramp");
    SceneObject* rock = SceneObject::Create("Rock");
    rock->SetPosition({0.5f, 2, 0.5f});
    auto* hull = rock->AddComponent<MeshCollider>();
    // A tetrahedron with one corner at the local origin and three edges of 1 m along the axes. OBJ
    // indices start at 1.
    hull->SetMesh(CollisionMesh::ParseObj(
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 3 4\nf 1 4 2\nf 2 4 3\n", "tetra"));
    hull->SetConvex(true);
    rock->AddComponent<Rigidbody>();

    Frames(100);
    // Position() is the corner at the local origin and not the middle of the hull, so a rock lying
    // on its base reads about 0. The fall from 2 m takes about 0.64 s of the 2 s simulated.
    EXPECT_GT(rock->Position().y, -0.05f) << "rests on the triangle floor";
    EXPECT_LT(rock->Position().y, 0.5f);

    RaycastHit hit;
    // Cast at x = z = -1.5, away from where the rock was dropped, so that the floor is what the
    // ray meets.
    EXPECT_TRUE(Physics::Raycast({-1.5f, 5, -1.5f}, {0, -1, 0}, 10, LayerMask::All(), hit));
    EXPECT_EQ(hit.object.Get(), floor);
    EXPECT_FALSE(Physics::Raycast({-1.5f, -5, -1.5f}, {0, 1, 0}, 10, LayerMask::All(), hit))
        << "triangle meshes are hit from the front only";
    Resources::SetAssetsRoot(CRUMBLE_SOURCE_DIR "/assets");
}

// A level's colliders are built in the frame that loads it, so its first frame does not
// pay for its hulls and triangle trees on top of its first draws.
TEST_F(PhysicsTest, ALoadedScenesCollidersAreBuiltInTheFrameThatLoadsIt) {
    Resources::SetAssetsRoot(CRUMBLE_TEST_DATA);
    auto& world = *engine.GetSystem<PhysicsWorld>();
    ASSERT_TRUE(engine.Scenes().LoadScene("RampLevel"));
    // Taken before the loading frame, so the steps of that frame can be told apart from later
    // ones.
    long steps = world.StepCount();
    Frames(1);  // the frame the scene is instantiated at the end of
    ASSERT_NE(engine.FindObject("Rock"), nullptr);
    // Checked straight after the loading frame: the floor and the rock must already be in the
    // world without another frame to add them.
    EXPECT_EQ(world.StaticColliderCount(), 1);
    EXPECT_EQ(world.BodyCount(), 1);
    long stepsOfLoadFrame = world.StepCount() - steps;
    Frames(30);
    // Both sides count from the same start, so this holds only if the 30 later frames add at least
    // one step.
    EXPECT_GT(world.StepCount() - steps, stepsOfLoadFrame) << "the level still steps afterwards";
    Resources::SetAssetsRoot(CRUMBLE_SOURCE_DIR "/assets");
}

TEST_F(PhysicsTest, RagdollJointsHoldTheirAnchorsAndLimits) {
    Ground();
    // Pelvis - spine (character joint) - head (fixed), and a forearm on a hinge.
    SceneObject* pelvis = Box("Pelvis", {0, 3, 0}, {0.4f, 0.3f, 0.3f}, 5);
    SceneObject* spine = Box("Spine", {0, 3.5f, 0}, {0.4f, 0.5f, 0.3f}, 4);
    SceneObject* head = Box("Head", {0, 4, 0}, glm::vec3(0.3f), 2);
    SceneObject* arm = Box("Arm", {0.5f, 3.5f, 0}, {0.5f, 0.1f, 0.1f}, 1);
    auto* back = spine->AddComponent<CharacterJoint>();
    back->SetConnectedBody(pelvis->GetComponent<Rigidbody>());
    // Anchors are in the space of the joint's own object. Here 3.5 - 0.25 puts the anchor at y =
    // 3.25, which is 0.25 above the pelvis's centre, the point measured again below.
    back->SetAnchor({0, -0.25f, 0});
    back->SetAxis({0, 1, 0});
    back->SetSwingAxis({1, 0, 0});
    back->SetTwistLimits(-10, 10);
    back->SetSwingLimits(20, 20);
    auto* neck = head->AddComponent<FixedJoint>();
    neck->SetConnectedBody(spine->GetComponent<Rigidbody>());
    auto* elbow = arm->AddComponent<HingeJoint>();
    elbow->SetConnectedBody(spine->GetComponent<Rigidbody>());
    // The arm's inner end: 0.5 - 0.25 puts the hinge at x = 0.25, just outside the spine's side at
    // 0.2.
    elbow->SetAnchor({-0.25f, 0, 0});
    elbow->SetAxis({0, 0, 1});
    elbow->SetLimits(true, -30, 30);
    // The spin is about x and z, across the twist axis y, so it drives the back joint towards its
    // swing limits.
    spine->GetComponent<Rigidbody>()->SetAngularVelocity({2, 0, 3});

    Frames(1);
    EXPECT_EQ(world.ConstraintCount(), 3);
    // This offset is in world axes, while headNow below is in the spine's axes. The two compare
    // only because the spine has hardly turned after one frame.
    glm::vec3 headOffset = head->Position() - spine->Position();
    Frames(150);

    glm::vec3 backOnSpine = spine->TransformPoint({0, -0.25f, 0});
    glm::vec3 backOnPelvis = pelvis->TransformPoint({0, 0.25f, 0});
    EXPECT_LT(glm::distance(backOnSpine, backOnPelvis), 0.02f) << "the back joint holds";
    glm::vec3 headNow = glm::inverse(spine->Rotation()) * (head->Position() - spine->Position());
    EXPECT_LT(glm::distance(headNow, headOffset), 0.02f)
        << "the fixed joint keeps the head in place";
    // The angle of the spine's rotation relative to the pelvis. A swing of 20 degrees with a twist
    // of 10 turns by at most 30, so 40 leaves 10 for the solver.
    float bend = glm::degrees(glm::angle(glm::inverse(pelvis->Rotation()) * spine->Rotation()));
    EXPECT_LT(bend, 40) << "swing and twist stay within their limits (plus solver slack)";
    EXPECT_LT(std::abs(elbow->Angle()), 34.0f);
    EXPECT_LT(pelvis->Position().y, 0.5f) << "the ragdoll fell to the floor";

    // The spine takes part in all three joints: it owns the back joint, and the neck and elbow
    // connect to it. Removing it must therefore take the count from 3 to 0.
    Destroy(spine);
    Frames(1);
    EXPECT_EQ(world.ConstraintCount(), 0) << "joints to a destroyed body go with it";
}

TEST_F(PhysicsTest, DebugLinesOnlyWhenAskedFor) {
    Ground();
    Box("Box", {0, 0.25f, 0}, glm::vec3(0.5f), 1);
    int calls = 0;
    // Counts only deliveries that contain lines, so a call with an empty list would not fail the
    // check for the disabled state.
    world.AddDebugDrawListener(
        [&](const std::vector<DebugLine>& lines) { calls += lines.empty() ? 0 : 1; });
    Frames(2);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(world.DebugLines().empty());
    world.SetDebugDrawEnabled(true);
    Frames(2);
    // One delivery with lines for each of the two frames.
    EXPECT_EQ(calls, 2);
    // A box has 12 edges, so the ground and the box give 24 lines.
    EXPECT_GE(world.DebugLines().size(), 24u) << "at least the two boxes' edges";
}

TEST(PhysicsProject, CollisionMatrixComesFromProjectSettings) {
    // Builds its own engine instead of using the fixture, because the assets directory with the
    // project settings is passed in at construction.
    EngineConfig config;
    config.assetsDir = CRUMBLE_TEST_DATA;
    Engine engine(config);
    auto& world = *engine.GetSystem<PhysicsWorld>();
    EXPECT_FALSE(world.GetLayerCollision(10, 10)) << "figures ignore figures";
    EXPECT_TRUE(world.GetLayerCollision(10, 9));
    Resources::SetAssetsRoot(CRUMBLE_SOURCE_DIR "/assets");
}
