// Loading scenes: a replacing load keeps the persistent scene's objects, an additive load
// adds, an asynchronous one spans frames and can be awaited by a routine.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneManager.h"
#include "support/TestComponents.h"

using namespace eng;
using enginetest::Linker;

namespace {
// Gives each test its own engine reading scenes from the test data. Config is static because it
// runs while the engine member is still being built.
class SceneLoadTest : public ::testing::Test {
protected:
    SceneLoadTest() : engine(Config()) {}
    static EngineConfig Config() {
        EngineConfig c;
        c.assetsDir = CRUMBLE_TEST_DATA;
        return c;
    }
    Engine engine;
};

// A registered component with no behaviour, there so that the kept object carries more than its
// name through the loads.
class Survivor : public Component {
    ENG_COMPONENT(Survivor)
public:
    int loadsSeen = 0;
};
ENG_REGISTER_COMPONENT(Survivor);
}  // namespace

TEST_F(SceneLoadTest, ReplacingLoadKeepsPersistentObjectsAndAdditiveLoadAdds) {
    auto* keeper = SceneObject::Create("Keeper");
    keeper->AddComponent<Survivor>();
    MakePersistent(keeper);
    ASSERT_TRUE(engine.Scenes().LoadScene("Main"));
    EXPECT_EQ(engine.FindObject("Root"), nullptr) << "a load completes at the end of the frame";
    engine.Step(0.016);
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "Main");
    SceneObject* root = engine.FindObject("Root");
    ASSERT_NE(root, nullptr);
    // The link between two objects in the scene file must end at the very child this load created,
    // not at a copy or at nothing.
    EXPECT_EQ(engine.FindObject("Holder")->GetComponent<Linker>()->target.Get(),
              root->Find("Child"));

    engine.Scenes().LoadScene("Extra", LoadSceneMode::Additive);
    engine.Step(0.016);
    EXPECT_NE(engine.FindObject("ExtraRoot"), nullptr);
    EXPECT_NE(engine.FindObject("Root"), nullptr) << "additive keeps what was there";
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "Main");

    // A handle, because the load is about to destroy the root: it can still be asked whether the
    // object lives, which a raw pointer cannot.
    Handle<SceneObject> oldRoot(root);
    auto op = engine.Scenes().LoadSceneAsync("Extra");
    ASSERT_TRUE(op);
    engine.Step(0.016);
    // The first frame must leave the old scene whole; only the second one swaps it, and from then
    // on the operation counts as done.
    EXPECT_FALSE(op->IsDone()) << "an asynchronous load spans frames";
    EXPECT_TRUE(oldRoot.IsAlive());
    engine.Step(0.016);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(oldRoot.IsAlive());
    EXPECT_EQ(engine.FindObject("Keeper"), keeper);
    // The replacing load took away both Main and the Extra added earlier, so only the new Extra is
    // counted.
    EXPECT_EQ(engine.Scenes().LoadedScenes().size(), 2u) << "Extra plus the persistent scene";
}

TEST_F(SceneLoadTest, RoutineAwaitsAnAsynchronousLoad) {
    struct Loader : Component {
        const char* TypeName() const override { return "Loader"; }
        std::string seen;
        Routine Go() {
            // A local struct cannot reach the fixture's engine member, so it asks for the current
            // engine.
            auto op = Engine::Current().Scenes().LoadSceneAsync("Main");
            co_await op;
            seen = Engine::Current().Scenes().ActiveSceneName();
        }
    };
    auto* keeper = SceneObject::Create("Loader");
    // Without this the replacing load would destroy the object that runs the routine, and the name
    // would never be noted.
    MakePersistent(keeper);
    auto* l = keeper->AddComponent<Loader>();
    l->StartRoutine(l->Go());
    // More than the two frames that the asynchronous load in the test above takes, leaving some
    // for the routine to resume.
    for (int i = 0; i < 5; ++i) engine.Step(0.016);
    EXPECT_EQ(l->seen, "Main");
}
