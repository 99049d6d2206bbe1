/*
 * Loads templates and scenes from the test data folder and checks the object trees that come out.
 * References between objects must point inside the tree just built, whether it comes from a
 * template, a nested template or a clone, and faulty files must yield null and a log message. The
 * scene tests then follow a load through the frames: it is requested first and takes effect during
 * later Step calls, so each test steps the engine before it looks for the new objects.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/scene/SceneManager.h"

using namespace eng;
using enginetest::Journal;
using enginetest::Linker;
using enginetest::Recorder;

namespace {
class SceneDataTest : public ::testing::Test {
protected:
    // Config is static because it runs while engine is still being initialized. The journal is
    // cleared in the body, after the engine exists.
    SceneDataTest() : engine(Config()) { Journal().clear(); }
    static EngineConfig Config() {
        EngineConfig c;
        c.assetsDir = CRUMBLE_TEST_DATA;
        return c;
    }
    Engine engine;
};

class Survivor : public Component {
    ENG_COMPONENT(Survivor)
public:
    int loadsSeen = 0;
};
ENG_REGISTER_COMPONENT(Survivor);
}  // namespace

TEST_F(SceneDataTest, InstantiationRemapsReferencesToTheClones) {
    auto t = Resources::Load<Template>("Templates/Pair");
    ASSERT_TRUE(t);
    SceneObject* a = t->InstantiateRoot(nullptr);
    SceneObject* b = t->InstantiateRoot(nullptr);
    auto* la = a->GetComponent<Linker>();
    auto* lb = b->GetComponent<Linker>();
    // Both trees come from the same template, so a reference left pointing at the template or at
    // the other tree would fail one of these two checks.
    EXPECT_EQ(la->target.Get(), a->Find("Left"));
    EXPECT_EQ(lb->target.Get(), b->Find("Left"));
    EXPECT_EQ(la->recorder.Get(), a->Find("Right")->GetComponent<Recorder>());
    ASSERT_EQ(la->list.size(), 3u);
    EXPECT_EQ(la->list[1].Get(), a->Find("Right"));
    // An empty entry in a list keeps its place; the size stays 3 and the slot reads as unset.
    EXPECT_FALSE(la->list[2]);
    EXPECT_FLOAT_EQ(la->speed, 2.5f);
    EXPECT_FALSE(a->Find("Right")->ActiveSelf());
    EXPECT_TRUE(Journal().empty()) << "an inactive child's components are not created";

    SceneObject* c = CloneObject(a);
    auto* lc = c->GetComponent<Linker>();
    EXPECT_EQ(lc->target.Get(), c->Find("Left")) << "a clone points into its own tree";
    EXPECT_FLOAT_EQ(lc->offset.x, 1);
}

TEST_F(SceneDataTest, NestedTemplateTakesOverridesAndOuterReferences) {
    auto t = Resources::Load<Template>("Templates/Outer");
    ASSERT_TRUE(t);
    SceneObject* outer = t->InstantiateRoot(nullptr);
    SceneObject* inner = outer->Find("InnerPair");
    ASSERT_NE(inner, nullptr);
    // The outer object's reference lands on the root of the nested tree, while the nested Linker
    // below still points at its own Left.
    EXPECT_EQ(outer->GetComponent<Linker>()->target.Get(), inner);
    EXPECT_FLOAT_EQ(inner->GetComponent<Linker>()->speed, 7);
    EXPECT_EQ(inner->GetComponent<Linker>()->target.Get(), inner->Find("Left"));
    EXPECT_FLOAT_EQ(inner->LocalPosition().z, 5);
}

TEST_F(SceneDataTest, BrokenFilesNameFileObjectAndField) {
    LogCapture log;
    // One load reports both faults below, so parsing does not stop at the first bad field.
    EXPECT_EQ(Resources::Load<Template>("Templates/Broken"), nullptr);
    EXPECT_TRUE(log.Contains("Templates/Broken.json: Bad/Deep Linker: unknown field 'speeed'"));
    EXPECT_TRUE(log.Contains("field 'target': no object with id 99"));
    EXPECT_EQ(Resources::Load<Template>("Templates/UnknownType"), nullptr);
    EXPECT_TRUE(log.Contains("unknown component type 'NoSuchComponent'"));
    EXPECT_EQ(engine.Scenes().LoadSceneNow("BrokenScene"), nullptr);
    EXPECT_TRUE(
        log.Contains("Scenes/BrokenScene.json: Root Linker, field 'count': expected an integer"));
    // An unknown scene is refused at the call itself, without waiting for the end of the frame.
    EXPECT_FALSE(engine.Scenes().LoadScene("NoSuchScene"));
}

TEST_F(SceneDataTest, AComponentWithATypeFieldIsNamedByComponent) {
    struct Shape : Component {
        const char* TypeName() const override { return "Shape"; }
        int type = 0;
        // The component's name sits under the key "component", which leaves "type" free as a
        // field. Enum stores the position in the list, so "Ball" reads as 1.
        void Reflect(FieldVisitor& v) override { v.Enum("type", type, {"Box", "Ball"}); }
    };
    ComponentRegistry::Register<Shape>("Shape");
    auto t = Template::Parse(
        R"({"objects": [{"name": "S", "components": [{"component": "Shape", "type": "Ball"}]}]})",
        "inline");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->InstantiateRoot(nullptr)->GetComponent<Shape>()->type, 1);
}

TEST_F(SceneDataTest, ReplacingLoadKeepsPersistentObjectsAndAdditiveLoadAdds) {
    auto* keeper = SceneObject::Create("Keeper");
    keeper->AddComponent<Survivor>();
    // Without this the replacing loads below would take Keeper away together with the active
    // scene.
    MakePersistent(keeper);
    ASSERT_TRUE(engine.Scenes().LoadScene("Main"));
    EXPECT_EQ(engine.FindObject("Root"), nullptr) << "a load completes at the end of the frame";
    engine.Step(0.016);
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "Main");
    SceneObject* root = engine.FindObject("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(engine.FindObject("Holder")->GetComponent<Linker>()->target.Get(),
              root->Find("Child"));

    // Additive adds Extra beside Main and does not change which scene is active.
    engine.Scenes().LoadScene("Extra", LoadSceneMode::Additive);
    engine.Step(0.016);
    EXPECT_NE(engine.FindObject("ExtraRoot"), nullptr);
    EXPECT_NE(engine.FindObject("Root"), nullptr) << "additive keeps what was there";
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "Main");

    // A handle rather than the raw pointer, because root is destroyed during the load and must not
    // be read afterwards.
    Handle<SceneObject> oldRoot(root);
    // No mode is given, and the load replaces: Main's Root is gone once the operation is done.
    auto op = engine.Scenes().LoadSceneAsync("Extra");
    ASSERT_TRUE(op);
    engine.Step(0.016);
    // After the first of the two frames the old scene is still whole, so the switch happens in the
    // second.
    EXPECT_FALSE(op->IsDone()) << "an asynchronous load spans frames";
    EXPECT_TRUE(oldRoot.IsAlive());
    engine.Step(0.016);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(oldRoot.IsAlive());
    EXPECT_EQ(engine.FindObject("Keeper"), keeper);
    EXPECT_EQ(engine.Scenes().LoadedScenes().size(), 2u) << "Extra plus the persistent scene";
}

TEST_F(SceneDataTest, RoutineAwaitsAnAsynchronousLoad) {
    struct Loader : Component {
        const char* TypeName() const override { return "Loader"; }
        std::string seen;
        Routine Go() {
            auto op = Engine::Current().Scenes().LoadSceneAsync("Main");
            co_await op;
            seen = Engine::Current().Scenes().ActiveSceneName();
        }
    };
    auto* keeper = SceneObject::Create("Loader");
    // The routine belongs to this object and stops with it, so the object has to survive the load
    // that the routine itself waits for.
    MakePersistent(keeper);
    auto* l = keeper->AddComponent<Loader>();
    l->StartRoutine(l->Go());
    // Five frames leave room for the load to span several and for the routine to resume after it.
    for (int i = 0; i < 5; ++i) engine.Step(0.016);
    EXPECT_EQ(l->seen, "Main");
}
