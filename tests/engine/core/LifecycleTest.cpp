/*
 * Pins down when objects and components are created, enabled, updated and destroyed, and how the
 * object tree behaves meanwhile. Recorder components write each notification to a shared journal,
 * and the tests compare that list after a direct call or after a Step. Adding a component and
 * changing the active state notify at once, while Destroy only files a request that the next Step
 * carries out. Other tests cover component lookup, reparenting and handlers that add to a tree
 * while it is being destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "support/TestComponents.h"

using namespace eng;
using enginetest::Journal;
using enginetest::Recorder;

namespace {
class LifecycleTest : public ::testing::Test {
protected:
    // The journal outlives a single test, so entries from an earlier one would break the exact
    // list comparisons.
    void SetUp() override { Journal().clear(); }
    Engine engine;
};
}  // namespace

TEST_F(LifecycleTest, RunsCreateEnableStartThenFramePhasesInOrder) {
    auto* obj = SceneObject::Create("A");
    obj->AddComponent<Recorder>()->label = "a";
    // Creation and enable run inside AddComponent (label set after, so they log as "r").
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r.create", "r.enable"}));
    Journal().clear();
    engine.Step(0.02);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.start", "a.physics", "a.update", "a.late"}));
    Journal().clear();
    Destroy(obj);
    EXPECT_TRUE(Journal().empty()) << "destruction is deferred to the end of the frame";
    engine.Step(0.02);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.disable", "a.destroy"}));
}

TEST_F(LifecycleTest, InactiveObjectDefersCreationUntilActivated) {
    auto* parent = SceneObject::Create("P");
    auto* child = SceneObject::Create("C");
    child->SetParent(parent);
    // Only the parent is switched off. The child stays active in itself, yet is inactive in the
    // hierarchy, and that is what holds back creation of the component added next.
    parent->SetActive(false);
    child->AddComponent<Recorder>();
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r.create", "r.enable"}));
    Journal().clear();
    parent->SetActive(true);  // no change, no notifications
    EXPECT_TRUE(Journal().empty());
    // Creation happens once, so this second deactivation reports only a disable and no destroy.
    parent->SetActive(false);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r.disable"}));
}

TEST_F(LifecycleTest, HandlesReadAbsentOnlyAfterTheFrameEnds) {
    auto* obj = SceneObject::Create("A");
    auto* rec = obj->AddComponent<Recorder>();
    Handle<SceneObject> ho(obj);
    Handle<Recorder> hc(rec);
    Destroy(obj);
    EXPECT_TRUE(ho.IsAlive()) << "still present during the frame of the request";
    engine.Step(0.016);
    EXPECT_FALSE(ho.IsAlive());
    // The component goes with its object; nobody destroyed it on its own.
    EXPECT_FALSE(hc.IsAlive());
    EXPECT_EQ(engine.FindObject("A"), nullptr);
}

TEST_F(LifecycleTest, DestroyingAParentTakesItsChildrenAndTheWalkIsUnaffected) {
    auto* parent = SceneObject::Create("P");
    for (int i = 0; i < 3; ++i) SceneObject::Create("c" + std::to_string(i))->SetParent(parent);
    size_t visited = 0;
    // The loop reads ChildCount and Child(i) afresh on each pass, which works because Destroy
    // leaves the list alone until the frame ends. Were children removed at once, destroying c0
    // would move c1 to index 0, the next pass would take c2, and visited would stop at 2.
    for (size_t i = 0; i < parent->ChildCount(); ++i) {
        Destroy(parent->Child(i));
        ++visited;
    }
    EXPECT_EQ(visited, 3u);
    EXPECT_EQ(parent->ChildCount(), 3u);
    engine.Step(0.016);
    EXPECT_EQ(parent->ChildCount(), 0u);
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesAndFocusReachesEveryone) {
    auto* obj = SceneObject::Create("A");
    auto* rec = obj->AddComponent<Recorder>();
    // Disabled before the first Step, so not even one update may be counted.
    rec->SetEnabled(false);
    engine.Step(0.016);
    EXPECT_EQ(rec->updates, 0);
    engine.SetFocus(false);
    // The component is still disabled here, so the focus notice does not depend on the enabled
    // state as updates do.
    EXPECT_EQ(Journal().back(), "r.blur");
}

TEST_F(LifecycleTest, ComponentLookupsIncludeSubclassesChildrenAndParents) {
    // Adds nothing to Recorder, so finding it through Recorder shows that lookups accept derived
    // types.
    struct Special : Recorder {};
    auto* root = SceneObject::Create("Root");
    auto* child = SceneObject::Create("Child");
    child->SetParent(root);
    auto* s = child->AddComponent<Special>();
    EXPECT_EQ(child->GetComponent<Recorder>(), s);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), s);
    // The plain lookup stays on the object itself and does not see the child's component.
    EXPECT_EQ(root->GetComponent<Recorder>(), nullptr);
    auto* leaf = SceneObject::Create("Leaf");
    leaf->SetParent(child);
    // leaf has no component of its own, so the search climbs to child.
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), s);
    EXPECT_EQ(engine.FindComponentsOfType<Recorder>().size(), 1u);
}

TEST_F(LifecycleTest, ReparentingKeepsWorldPlacementOrLocalAsAsked) {
    auto* a = SceneObject::Create("A");
    a->SetLocalPosition({10, 0, 0});
    a->SetLocalRotation(SceneObject::EulerToQuat({0, 90, 0}));
    auto* b = SceneObject::Create("B");
    b->SetLocalPosition({1, 2, 3});
    // With true the world position is kept, and the local one must be worked out anew against a's
    // offset and quarter turn.
    b->SetParent(a, true);
    EXPECT_NEAR(glm::distance(b->Position(), glm::vec3(1, 2, 3)), 0, 1e-4);
    auto* c = SceneObject::Create("C");
    c->SetLocalPosition({1, 0, 0});
    c->SetParent(a, false);
    // With false the local (1, 0, 0) is kept. Turned 90 degrees about y it becomes (0, 0, -1), and
    // a's position (10, 0, 0) is added to that.
    EXPECT_NEAR(glm::distance(c->Position(), glm::vec3(10, 0, -1)), 0, 1e-4);
    // b was attached first, so c starts at index 1 and has to move.
    c->SetAsFirstSibling();
    EXPECT_EQ(a->Child(0), c);
    EXPECT_EQ(c->SiblingIndex(), 0);
}

TEST_F(LifecycleTest, ComponentsAddedWhileATreeIsDestroyedGoWithIt) {
    // A handler that builds on its dying object must not leave the engine holding freed
    // components (they would be found and called after their memory is gone).
    struct Spawner : Recorder {
        void OnDestroy() override {
            Recorder::OnDestroy();
            SceneObject* late = SceneObject::Create("Late");
            late->SetParent(Owner(), false);
            late->AddComponent<Recorder>()->label = "late";
            Owner()->AddComponent<Recorder>()->label = "sibling";
        }
    };
    auto* obj = SceneObject::Create("Dying");
    obj->AddComponent<Spawner>();
    engine.Step(0.016);
    Destroy(obj);
    engine.Step(0.016);
    // Spawner is a Recorder too, so an empty list covers the dying component as well as both late
    // ones.
    EXPECT_TRUE(engine.FindComponentsOfType<Recorder>().empty());
    engine.Step(0.016);  // a frame with the survivors' lists walked: nothing freed is touched
    EXPECT_EQ(engine.FindObject("Late"), nullptr);
}
