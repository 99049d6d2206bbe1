// Rigid bodies: compounds, kinematic switch, forces, destruction, layers.

#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/data/Template.h"
#include "engine/physics/MeshCollider.h"

using namespace eng;
using namespace physicstest;

TEST_F(PhysicsTest, ChildCollidersJoinTheParentsBodyAndLeaveWhenDisabled) {
    Ground();
    SceneObject* parent = Box("Parent", {0, 3, 0}, glm::vec3(0.5f), 2);
    SceneObject* child = SceneObject::Create("Child");
    child->SetParent(parent, false);
    child->SetLocalPosition({1, 0, 0});
    auto* childBox = child->AddComponent<BoxCollider>();
    childBox->SetSize(glm::vec3(0.5f));
    auto* rb = parent->GetComponent<Rigidbody>();

    // The child has no body of its own, so its collider is taken into the parent's when the frame
    // runs, and it is not counted among the static ones.
    Frames(1);
    EXPECT_EQ(world.BodyCount(), 1);
    EXPECT_EQ(world.StaticColliderCount(), 1) << "only the ground is static";
    ASSERT_EQ(rb->AttachedColliders().size(), 2u);
    EXPECT_EQ(childBox->AttachedRigidbody(), rb);
    EXPECT_NEAR(rb->CenterOfMass().x, 0.5f, 1e-4f) << "two equal boxes: the middle";

    Frames(100);
    // A box of side 0.5 resting on the floor has its centre at 0.25. The child has to arrive at
    // the same height although only the parent owns a body.
    EXPECT_NEAR(parent->Position().y, 0.25f, 0.03f) << "the dumbbell lies on the floor";
    EXPECT_NEAR(child->Position().y, 0.25f, 0.03f) << "the child moved with its body";

    childBox->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(rb->AttachedColliders().size(), 1u);
    EXPECT_NEAR(rb->CenterOfMass().x, 0.0f, 1e-4f);
    childBox->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(rb->AttachedColliders().size(), 2u);

    rb->SetEnabled(false);  // without its body the colliders are static
    Frames(1);
    EXPECT_EQ(world.BodyCount(), 0);
    // The ground and the two boxes.
    EXPECT_EQ(world.StaticColliderCount(), 3);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsObjectAndFallsWhenSwitchedToDynamic) {
    Ground();
    SceneObject* stone = Box("Stone", {0, 3, 0}, glm::vec3(1), 5);
    auto* rb = stone->GetComponent<Rigidbody>();
    rb->SetKinematic(true);

    Frames(30);
    // Compared exactly, since no simulated motion may be written to the object while it is
    // kinematic.
    EXPECT_FLOAT_EQ(stone->Position().y, 3) << "kinematic: gravity does not move it";
    stone->SetPosition({2, 3, 0});
    RaycastHit hit;
    // No frame runs between the move and this query, so the ray must already find the body in its
    // new place. The unit cube's top is at 3 + 0.5.
    ASSERT_TRUE(Physics::Raycast({2, 10, 0}, {0, -1, 0}, 20, LayerMask::All(), hit));
    EXPECT_EQ(hit.object.Get(), stone) << "the body is where its object was moved";
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);

    rb->SetKinematic(false);
    // Five steps of 0.02 s give a speed of about 0.98 and a drop of about 0.059, just enough to
    // pass the 2.95 limit.
    Frames(5);
    EXPECT_LT(stone->Position().y, 2.95f);
    EXPECT_LT(rb->Velocity().y, -0.5f);
    Frames(80);
    EXPECT_NEAR(stone->Position().y, 0.5f, 0.03f);
    EXPECT_NEAR(stone->Position().x, 2, 0.03f);
}

TEST_F(PhysicsTest, StoneSwapsMeshColliderForBoxAndBecomesFree) {
    Ground();
    SceneObject* stone = SceneObject::Create("Stone");
    stone->SetPosition({0, 2, 0});
    // A unit cube as eight corners and six four-sided faces, with indices counted from 1 as OBJ
    // has it. It has the same extent as the box collider, so the later swap keeps the stone's
    // outline.
    auto mesh = CollisionMesh::ParseObj(
        "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
        "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
        "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 4 8 7 3\nf 1 5 8 4\nf 2 3 7 6\n",
        "cube");
    auto* meshCol = stone->AddComponent<MeshCollider>();
    meshCol->SetMesh(mesh);
    auto* box = stone->AddComponent<BoxCollider>();
    box->SetSize({1, 1, 1});
    // Switched off before the first frame, so the mesh is the only collider the body starts with.
    box->SetEnabled(false);
    auto* rb = stone->AddComponent<Rigidbody>();
    rb->SetKinematic(true);

    Frames(10);
    ASSERT_EQ(rb->AttachedColliders().size(), 1u);
    EXPECT_EQ(rb->AttachedColliders()[0], meshCol);
    EXPECT_FLOAT_EQ(stone->Position().y, 2);

    // All three changes are made before the next frame, so no step sees the stone dynamic with its
    // mesh collider or without a collider.
    meshCol->SetEnabled(false);
    box->SetEnabled(true);
    rb->SetKinematic(false);
    // The fall of 1.5 takes about 0.55 s, some 28 steps; the others let the stone settle.
    Frames(90);
    ASSERT_EQ(rb->AttachedColliders().size(), 1u);
    EXPECT_EQ(rb->AttachedColliders()[0], box);
    EXPECT_NEAR(stone->Position().y, 0.5f, 0.03f) << "fell and landed on its box";
}

namespace {
// Pushes its body with a force during one physics step.
class OneStepPush : public Component {
    ENG_COMPONENT(OneStepPush)
public:
    glm::vec3 force{0};
    ForceMode mode = ForceMode::Force;
    int steps = 0;

protected:
    void OnPhysicsStep() override {
        // The counter rises on every physics step, but only the first one adds the force, so speed
        // gained later would mean that the force was kept.
        if (steps++ == 0) Owner()->GetComponent<Rigidbody>()->AddForce(force, mode);
    }
};
ENG_REGISTER_COMPONENT(OneStepPush);

// One row of the table: what is applied to a body at rest, and the velocity it should have after
// one step.
struct Push {
    float mass;
    glm::vec3 force;
    ForceMode mode;
    glm::vec3 expectedVelocity;
};
// Joins the physics fixture with the row parameter, so every row runs in a world of its own.
class PushTest : public PhysicsTest, public ::testing::WithParamInterface<Push> {};
}  // namespace

TEST_P(PushTest, ForceModesChangeVelocityAsDocumented) {
    const Push p = GetParam();
    SceneObject* o = Box("Chip", {0, 5, 0}, glm::vec3(0.2f), p.mass);
    // With gravity on, one step would take about 0.196 off the vertical speed, far more than the
    // 1e-4 allowed.
    o->GetComponent<Rigidbody>()->SetUseGravity(false);
    o->GetComponent<Rigidbody>()->SetAngularDrag(0);
    auto* push = o->AddComponent<OneStepPush>();
    push->force = p.force;
    push->mode = p.mode;

    Frames(1);
    // One frame is one step of 0.02 s here: 100 on a mass of 4 as a Force gives 100 * 0.02 / 4 =
    // 0.5.
    glm::vec3 v = o->GetComponent<Rigidbody>()->Velocity();
    EXPECT_NEAR(v.x, p.expectedVelocity.x, 1e-4f);
    EXPECT_NEAR(v.y, p.expectedVelocity.y, 1e-4f);
    Frames(3);
    v = o->GetComponent<Rigidbody>()->Velocity();
    EXPECT_NEAR(v.x, p.expectedVelocity.x, 1e-4f) << "a continuous force lasts one step only";
}

// Force: F dt / m with dt = 0.02. Acceleration: a dt. Impulse: J / m. VelocityChange: dv.
INSTANTIATE_TEST_SUITE_P(
    Modes, PushTest,
    ::testing::Values(Push{1, {500, 0, 0}, ForceMode::Force, {10, 0, 0}},
                      Push{4, {100, 50, 0}, ForceMode::Force, {0.5f, 0.25f, 0}},
                      Push{4, {100, 0, 0}, ForceMode::Acceleration, {2, 0, 0}},
                      Push{4, {10, 0, 0}, ForceMode::Impulse, {2.5f, 0, 0}},
                      Push{4, {3, 0, 0}, ForceMode::VelocityChange, {3, 0, 0}}));

TEST_F(PhysicsTest, DestroyedObjectsBodyLeavesTheWorldAtTheEndOfTheFrame) {
    Ground();
    // Mass 0 makes a box without a body, which is why it counts with the ground as static. Its top
    // is at 1, so the 0.5 block centred at 1.25 rests on it from the start.
    SceneObject* support = Box("Support", {0, 0.5f, 0}, glm::vec3(1), 0);
    SceneObject* top = Box("Top", {0, 1.25f, 0}, glm::vec3(0.5f), 1);
    SceneObject* doomed = Box("Doomed", {3, 0.25f, 0}, glm::vec3(0.5f), 1);
    Frames(30);
    EXPECT_EQ(world.BodyCount(), 2);
    EXPECT_EQ(world.StaticColliderCount(), 2);
    EXPECT_NEAR(top->Position().y, 1.25f, 0.02f);

    // The handle turns false once the object is gone, whereas the raw pointer would dangle.
    Handle<SceneObject> gone = doomed;
    Destroy(doomed);
    Destroy(support);
    EXPECT_EQ(world.BodyCount(), 2) << "still there until the frame ends";
    Frames(1);
    EXPECT_FALSE(gone);
    EXPECT_EQ(world.BodyCount(), 1);
    EXPECT_EQ(world.StaticColliderCount(), 1);
    // The block has been at rest, so losing its support must set it moving again. Falling 1 unit
    // takes about 0.45 s, or 23 steps.
    Frames(40);
    EXPECT_NEAR(top->Position().y, 0.25f, 0.03f) << "its support gone, the top block fell";
}

TEST_F(PhysicsTest, DeactivatedObjectLeavesTheWorldAndComesBack) {
    Ground();
    SceneObject* box = Box("Box", {0, 2, 0}, glm::vec3(0.5f), 1);
    Frames(1);
    box->SetActive(false);
    // An active body would fall by well over 1 unit in this time, so the 1.9 limit clearly shows
    // that it was held.
    Frames(30);
    EXPECT_EQ(world.BodyCount(), 0);
    EXPECT_GT(box->Position().y, 1.9f) << "an inactive body does not fall";
    box->SetActive(true);
    Frames(60);
    EXPECT_EQ(world.BodyCount(), 1);
    EXPECT_NEAR(box->Position().y, 0.25f, 0.03f);
}

TEST_F(PhysicsTest, IgnoredLayerPairsPassThroughEachOther) {
    // These numbers have to match the engine's layer names: the pair loaded by name below is
    // looked up again as 12 and 0.
    constexpr int FIGURE = 10, EFFECT = 12;
    LogCapture log;
    world.LoadCollisionMatrix(
        nlohmann::json::parse(R"({"ignore": [["Effect", "Default"], ["Nope", "Figure"]]})"),
        "test");
    EXPECT_TRUE(log.Contains("Nope")) << "an unknown layer name is reported";
    EXPECT_FALSE(world.GetLayerCollision(EFFECT, 0));
    // The pair with the unknown name is dropped without disturbing Figure, and the valid pair
    // beside it still takes effect.
    EXPECT_TRUE(world.GetLayerCollision(FIGURE, 0));

    Ground(0);
    SceneObject* ghost = Box("Ghost", {0, 1, 0}, glm::vec3(0.5f), 1, EFFECT);
    SceneObject* solid = Box("Solid", {2, 1, 0}, glm::vec3(0.5f), 1, FIGURE);
    Frames(60);
    EXPECT_LT(ghost->Position().y, -1) << "falls through the floor";
    EXPECT_NEAR(solid->Position().y, 0.25f, 0.03f);

    world.SetLayerCollision(EFFECT, 0, true);
    // Lifted back above the floor, which it had already fallen through.
    ghost->SetPosition({0, 1, 0});
    Frames(60);
    EXPECT_NEAR(ghost->Position().y, 0.25f, 0.03f)
        << "the matrix applies to bodies already in the world";
}

TEST_F(PhysicsTest, FieldsLoadFromTemplatesAndShowInDumps) {
    LogCapture log;
    auto t =
        Template::Parse(R"({ "objects": [ { "name": "Block", "position": [0, 4, 0], "components": [
        { "type": "Rigidbody", "mass": 3, "isKinematic": true, "drag": 0.5, "useGravity": false },
        { "type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0], "friction": 0.2 },
        { "type": "SphereCollider", "radius": 0.25, "enabled": false },
        { "type": "CapsuleCollider", "radius": 0.2, "height": 1, "direction": 2, "enabled": false },
        { "type": "MeshCollider", "mesh": "Meshes/Cube", "convex": true, "enabled": false } ] } ] })",
                        "inline");
    // On failure this prints the last captured log line, after checking that there is one.
    ASSERT_TRUE(t) << (log.Lines().empty() ? "" : log.Lines().back());
    SceneObject* o = t->InstantiateRoot(nullptr);
    auto* rb = o->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->Mass(), 3);
    EXPECT_TRUE(rb->IsKinematic());
    Frames(2);
    // Only the box is enabled, so it alone sets the centre of mass. The value is in the object's
    // own space: 1, although the object stands at height 4.
    EXPECT_NEAR(rb->CenterOfMass().y, 1, 1e-4f) << "the box's centre";

    nlohmann::json bodyDump, boxDump, sphereDump;
    rb->DumpState(bodyDump);
    o->GetComponent<BoxCollider>()->DumpState(boxDump);
    o->GetComponent<SphereCollider>()->DumpState(sphereDump);
    EXPECT_EQ(bodyDump["isKinematic"], true);
    EXPECT_EQ(bodyDump["velocity"].size(), 3u);
    EXPECT_EQ(boxDump["collider"], "Box");
    EXPECT_EQ(boxDump["enabled"], true);
    // A disabled collider is still created and dumped; only its flag differs.
    EXPECT_EQ(sphereDump["enabled"], false);
}
