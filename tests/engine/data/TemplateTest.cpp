// Templates: parsing (errors name file, object and field), building objects with references
// remapped to the new tree, nested templates, cloning, and where built objects go.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/scene/SceneManager.h"
#include "support/TestComponents.h"

using namespace eng;
using enginetest::Journal;
using enginetest::Linker;
using enginetest::Recorder;

namespace {
class TemplateTest : public ::testing::Test {
protected:
    // The engine needs the assets folder when it is constructed, so the configuration is built in
    // the initializer list by a static function that touches no member.
    TemplateTest() : engine(Config()) { Journal().clear(); }
    static EngineConfig Config() {
        EngineConfig c;
        c.assetsDir = CRUMBLE_TEST_DATA;
        return c;
    }
    Engine engine;
};
}  // namespace

TEST_F(TemplateTest, InstantiationRemapsReferencesToTheClones) {
    auto t = Resources::Load<Template>("Templates/Pair");
    ASSERT_TRUE(t);
    // Building twice from one loaded template shows that it can be reused and that the trees share
    // no objects.
    SceneObject* a = t->InstantiateRoot(nullptr);
    SceneObject* b = t->InstantiateRoot(nullptr);
    auto* la = a->GetComponent<Linker>();
    auto* lb = b->GetComponent<Linker>();
    EXPECT_EQ(la->target.Get(), a->Find("Left"));
    EXPECT_EQ(lb->target.Get(), b->Find("Left"));
    // A reference to a component is remapped like one to an object: it names the Recorder on this
    // tree's own Right.
    EXPECT_EQ(la->recorder.Get(), a->Find("Right")->GetComponent<Recorder>());
    ASSERT_EQ(la->list.size(), 3u);
    EXPECT_EQ(la->list[1].Get(), a->Find("Right"));
    EXPECT_FALSE(la->list[2]);
    EXPECT_FLOAT_EQ(la->speed, 2.5f);
    // Right is built inactive, which is why its Recorder exists and can be referenced while the
    // journal stays empty.
    EXPECT_FALSE(a->Find("Right")->ActiveSelf());
    EXPECT_TRUE(Journal().empty()) << "an inactive child's components are not created";

    SceneObject* c = CloneObject(a);
    auto* lc = c->GetComponent<Linker>();
    EXPECT_EQ(lc->target.Get(), c->Find("Left")) << "a clone points into its own tree";
    // Plain values such as offset are carried over to the clone unchanged; only references are
    // redirected.
    EXPECT_FLOAT_EQ(lc->offset.x, 1);
}

TEST_F(TemplateTest, NestedTemplateTakesOverridesAndOuterReferences) {
    auto t = Resources::Load<Template>("Templates/Outer");
    ASSERT_TRUE(t);
    SceneObject* outer = t->InstantiateRoot(nullptr);
    SceneObject* inner = outer->Find("InnerPair");
    ASSERT_NE(inner, nullptr);
    // Two directions are checked here: the outer tree can refer to the nested root, and the nested
    // tree keeps its references to itself.
    EXPECT_EQ(outer->GetComponent<Linker>()->target.Get(), inner);
    EXPECT_FLOAT_EQ(inner->GetComponent<Linker>()->speed, 7);
    EXPECT_EQ(inner->GetComponent<Linker>()->target.Get(), inner->Find("Left"));
    EXPECT_FLOAT_EQ(inner->LocalPosition().z, 5);
}

TEST_F(TemplateTest, BrokenFilesNameFileObjectAndField) {
    // Must exist before the first load, since it has to catch the messages of every failing load
    // below.
    LogCapture log;
    EXPECT_EQ(Resources::Load<Template>("Templates/Broken"), nullptr);
    EXPECT_TRUE(log.Contains("Templates/Broken.json: Bad/Deep Linker: unknown field 'speeed'"));
    EXPECT_TRUE(log.Contains("field 'target': no object with id 99"));
    EXPECT_EQ(Resources::Load<Template>("Templates/UnknownType"), nullptr);
    EXPECT_TRUE(log.Contains("unknown component type 'NoSuchComponent'"));
    // The immediate load returns its result directly, so a broken scene shows up as null without a
    // Step.
    EXPECT_EQ(engine.Scenes().LoadSceneNow("BrokenScene"), nullptr);
    EXPECT_TRUE(
        log.Contains("Scenes/BrokenScene.json: Root Linker, field 'count': expected an integer"));
    EXPECT_FALSE(engine.Scenes().LoadScene("NoSuchScene"));
}

TEST_F(TemplateTest, AComponentWithATypeFieldIsNamedByComponent) {
    struct Shape : Component {
        const char* TypeName() const override { return "Shape"; }
        int type = 0;
        void Reflect(FieldVisitor& v) override { v.Enum("type", type, {"Box", "Ball"}); }
    };
    // Registered under the name that the inline text uses; without it the parser would not know
    // the component type.
    ComponentRegistry::Register<Shape>("Shape");
    auto t = Template::Parse(
        R"({"objects": [{"name": "S", "components": [{"component": "Shape", "type": "Ball"}]}]})",
        "inline");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->InstantiateRoot(nullptr)->GetComponent<Shape>()->type, 1);
}

// Built objects go into scenes the template never names: the active one by default (core asks
// the engine's scene host for it), the one asked for, or the original's for a clone.
TEST_F(TemplateTest, BuiltObjectsGoToTheActiveSceneTheOneAskedForOrTheOriginalsScene) {
    auto t = Resources::Load<Template>("Templates/Pair");
    ASSERT_TRUE(t);
    Scene* active = engine.Host().ActiveScene();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active, engine.Scenes().ActiveScene()) << "one host, seen from core and scene";

    SceneObject* a = t->InstantiateRoot(nullptr);
    EXPECT_EQ(a->GetScene(), active);
    EXPECT_EQ(a->Find("Left")->GetScene(), active) << "children follow their root";
    // A new root is appended, so its index is the last one: with n roots, n - 1.
    EXPECT_EQ(active->RootIndex(a), int(active->RootCount()) - 1);

    Scene& persistent = engine.Host().PersistentScene();
    // Here the scene is named explicitly, so the objects must not land in the active scene, which
    // is still the default.
    auto roots = t->Instantiate(nullptr, &persistent);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->GetScene(), &persistent);
    // The clone is given no scene. It ends up in the persistent one because its original is there,
    // although another scene is active.
    EXPECT_EQ(CloneObject(roots[0])->GetScene(), &persistent) << "a clone stays beside it";

    // With a parent given, the new tree hangs below it and shares its scene instead of becoming a
    // root.
    SceneObject* under = t->InstantiateRoot(a);
    EXPECT_EQ(under->Parent(), a);
    EXPECT_EQ(under->GetScene(), active);
    engine.Step(0.016);
    // The path starts at a root, a, goes on to the copy built under it and ends at that copy's
    // Left. The roots in the persistent scene have no Pair of their own below them, so they cannot
    // match.
    EXPECT_EQ(engine.FindObjectByPath("Pair/Pair/Left"), under->Find("Left"))
        << "found by path through the host's scenes";
}
