// Contact-begin events: impulses of impacts, resting contacts, delivery to compound bodies.

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/physics/Physics.h"

using namespace eng;
using namespace physicstest;

ENG_REGISTER_COMPONENT(ContactRecorder);

namespace {

struct Drop {
    float mass;    // kg
    float height;  // m, from the box's bottom to the ground
};

class DropTest : public PhysicsTest, public ::testing::WithParamInterface<Drop> {};

}  // namespace

TEST_P(DropTest, OneBeginWithImpulseNearMomentumAtImpact) {
    const Drop d = GetParam();
    auto* floorRec = Ground()->AddComponent<ContactRecorder>();
    SceneObject* box = Box("Box", {0, d.height + 0.25f, 0}, glm::vec3(0.5f), d.mass);
    auto* rec = box->AddComponent<ContactRecorder>();

    Frames(150);  // falls, lands and comes to rest

    ASSERT_EQ(rec->contacts.size(), 1u) << "one landing, no begin while resting";
    const Contact& c = rec->contacts[0];
    float speed = std::sqrt(2 * 9.81f * d.height);
    // The landing step also absorbs the weight over that step (m g dt).
    float expected = d.mass * speed + d.mass * 9.81f * STEP;
    EXPECT_NEAR(c.impulse, expected, 0.05f * expected) << "m=" << d.mass << " h=" << d.height;
    EXPECT_EQ(c.OtherObject()->Name(), "Ground");
    EXPECT_FALSE(c.otherRigidbody) << "the floor is static";
    EXPECT_EQ(c.thisRigidbody.Get(), box->GetComponent<Rigidbody>());
    EXPECT_GT(c.normal.y, 0.99f) << "the normal points from the floor to the box";
    EXPECT_NEAR(c.relativeVelocity.y, speed, 0.1f * speed + 0.2f)
        << "the floor meets the box from below";
    EXPECT_FALSE(c.points.empty());
    EXPECT_NEAR(box->Position().y, 0.25f, 0.02f) << "the box rests on the floor";

    ASSERT_EQ(floorRec->contacts.size(), 1u) << "both objects hear of the contact";
    EXPECT_EQ(floorRec->contacts[0].OtherObject(), box);
    EXPECT_EQ(floorRec->contacts[0].otherRigidbody.Get(), box->GetComponent<Rigidbody>());
    EXPECT_FLOAT_EQ(floorRec->contacts[0].impulse, c.impulse);
    EXPECT_LT(floorRec->contacts[0].normal.y, -0.99f);
}

INSTANTIATE_TEST_SUITE_P(MassesAndHeights, DropTest,
                         ::testing::Values(Drop{1, 2}, Drop{0.5f, 0.5f}, Drop{1, 0.2f}, Drop{5, 1},
                                           Drop{20, 3}, Drop{50, 6}));

TEST_F(PhysicsTest, RestingContactBeginsOnceThroughSleepPushAndWake) {
    Ground();
    SceneObject* box = Box("Box", {0, 0.25f, 0}, glm::vec3(0.5f), 2);
    auto* rec = box->AddComponent<ContactRecorder>();
    auto* rb = box->GetComponent<Rigidbody>();

    Frames(200);
    ASSERT_EQ(rec->contacts.size(), 1u);
    EXPECT_LT(rec->contacts[0].impulse, 1.0f) << "set down, not dropped: only its weight";
    EXPECT_TRUE(rb->IsSleeping()) << "a body at rest falls asleep";

    rb->AddForce({300, 0, 0});  // slides along the floor, never leaves it
    Frames(20);
    rb->WakeUp();
    Frames(50);
    EXPECT_GT(box->Position().x, 0.1f) << "the push moved it";
    EXPECT_EQ(rec->contacts.size(), 1u) << "sliding and waking are not new contacts";

    box->SetPosition({0, 1.25f, 0});  // lifted by code: it falls and lands again
    Frames(60);
    EXPECT_EQ(rec->contacts.size(), 2u);
}

TEST_F(PhysicsTest, ChildColliderContactReachesItsObjectAndTheBodysObject) {
    Ground();
    SceneObject* body = SceneObject::Create("Figure");
    body->SetPosition({0, 1.5f, 0});
    auto* rb = body->AddComponent<Rigidbody>();
    auto* bodyRec = body->AddComponent<ContactRecorder>();
    body->AddComponent<BoxCollider>()->SetSize({0.4f, 0.6f, 0.3f});
    SceneObject* foot = SceneObject::Create("Foot");
    foot->SetParent(body, false);
    foot->SetLocalPosition({0, -0.5f, 0});
    auto* footCollider = foot->AddComponent<SphereCollider>();
    footCollider->SetRadius(0.15f);
    auto* footRec = foot->AddComponent<ContactRecorder>();

    Frames(80);

    ASSERT_FALSE(footRec->contacts.empty());
    const Contact& c = footRec->contacts[0];
    EXPECT_EQ(c.thisCollider.Get(), footCollider);
    EXPECT_EQ(c.thisRigidbody.Get(), rb) << "the foot is part of the figure's body";
    EXPECT_EQ(c.OtherObject()->Name(), "Ground");
    ASSERT_EQ(bodyRec->contacts.size(), footRec->contacts.size())
        << "the body's object hears its child colliders' contacts";
    EXPECT_EQ(bodyRec->contacts[0].thisCollider.Get(), footCollider);
    EXPECT_FLOAT_EQ(bodyRec->contacts[0].impulse, c.impulse);
}

TEST_F(PhysicsTest, OtherObjectOfALimbIsItsBodysObject) {
    // A block hit by a limb sees the limb's body object, as rules look for tags and owners there.
    SceneObject* block = Box("Block", {0, 0.25f, 0}, glm::vec3(0.5f), 0);
    auto* blockRec = block->AddComponent<ContactRecorder>();
    SceneObject* figure = SceneObject::Create("Figure");
    figure->SetPosition({0, 1.5f, 0});
    figure->AddComponent<Rigidbody>();
    SceneObject* hand = SceneObject::Create("Hand");
    hand->SetParent(figure, false);
    hand->SetLocalPosition({0, -0.3f, 0});
    hand->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.2f));

    Frames(60);

    ASSERT_FALSE(blockRec->contacts.empty());
    EXPECT_EQ(blockRec->contacts[0].OtherObject(), figure);
    EXPECT_EQ(blockRec->contacts[0].otherCollider->Owner(), hand);
}

TEST_F(PhysicsTest, SameSceneStepsTheSameInTwoEngines) {
    auto run = [](std::vector<glm::vec3>& out) {
        Engine e;
        auto* g = SceneObject::Create("Ground");
        g->SetPosition({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
        std::vector<SceneObject*> boxes;
        for (int i = 0; i < 12; ++i) {
            auto* o = SceneObject::Create("B");
            o->SetPosition({0.1f * float(i), 0.25f + 0.52f * float(i), 0.05f * float(i % 2)});
            o->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.5f));
            o->AddComponent<Rigidbody>();
            boxes.push_back(o);
        }
        for (int f = 0; f < 150; ++f) e.Step(0.02);
        for (auto* b : boxes) out.push_back(b->Position());
    };
    std::vector<glm::vec3> a, b;
    run(a);
    run(b);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "box " << i;
    EXPECT_LT(a.back().y, 5.0f) << "the leaning tower fell";
}

namespace {
// Breaks like a crash-mode block: on a hard enough hit it is replaced by a chip and destroyed,
// and it asks the world what lies below it, all from inside the contact handler.
class Breaker : public Component {
    ENG_COMPONENT(Breaker)
public:
    int hits = 0;
    bool broken = false;

protected:
    void OnContactBegin(const Contact& c) override {
        ++hits;
        if (broken || c.impulse < 1) return;
        broken = true;
        SceneObject* chip = SceneObject::Create("Chip");
        chip->SetPosition(Owner()->Position() + glm::vec3(0, 0.3f, 0));
        chip->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.2f));
        chip->AddComponent<Rigidbody>()->AddForce({0, 200, 0});
        RaycastHit below;
        Physics::Raycast(Owner()->Position(), {0, -1, 0}, 5, LayerMask::All(), below);
        Destroy(Owner());
    }
};
ENG_REGISTER_COMPONENT(Breaker);
}  // namespace

TEST_F(PhysicsTest, HandlersMayReplaceAndDestroyObjectsWhileContactsAreDelivered) {
    Ground();
    SceneObject* block = Box("Block", {0, 0.25f, 0}, glm::vec3(0.5f), 0);
    block->AddComponent<Breaker>();
    Handle<Breaker> breaker = block->GetComponent<Breaker>();
    Box("Left", {-0.12f, 1.5f, 0}, glm::vec3(0.2f), 5)->AddComponent<ContactRecorder>();
    Box("Right", {0.12f, 1.5f, 0}, glm::vec3(0.2f), 5)->AddComponent<ContactRecorder>();

    Frames(60);  // both land on the block in the same step
    EXPECT_FALSE(breaker) << "the block broke and is gone";

    EXPECT_EQ(world.StaticColliderCount(), 1) << "only the ground is left static";
    EXPECT_EQ(world.BodyCount(), 3) << "two boxes and the chip";
}

// More touching pairs than the world's pools hold: the rest come from the heap and behave
// the same (every box lands on the floor and stays on it; none falls through).
TEST_F(PhysicsTest, MoreContactsThanThePoolsHoldStillCollide) {
    Ground();
    std::vector<eng::SceneObject*> boxes;
    for (int i = 0; i < 30; ++i)
        for (int k = 0; k < 25; ++k)  // 750 boxes, each on the floor: 750 manifolds
            boxes.push_back(
                Box("B", {-15.f + float(i), 0.3f, -12.5f + float(k)}, {0.5f, 0.5f, 0.5f}, 1));
    Frames(30);
    for (eng::SceneObject* b : boxes)
        ASSERT_NEAR(b->Position().y, 0.25f, 0.05f) << "a box fell through";
}
