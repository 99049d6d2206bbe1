/*
 * Drives the application from its first scene through loading screens into the level scenes, and
 * checks the order in which things happen. The fixture's journal records native calls and finished
 * scene loads in one list, so a test can compare a whole sequence at once. A transition adds its
 * loading scene, passes through a blank scene and then enters the target, with
 * LoadingScene::Loading set meanwhile and further requests dropped. Most tests clear StartupScene
 * before loading "Application", which keeps the application from starting a move of its own, and
 * then call GotoScene themselves. Time advances just through world.Frame and world.Run.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameApplication.h"
#include "game/core/GameManager.h"
#include "game/core/GameTest.h"
#include "game/core/LoadingScene2.h"
#include "game/core/LoadingSceneFade.h"
#include "game/core/PoolManager.h"
#include "game/gameplay/crash/CrashScene.h"

using crumble::GameApplication;
using crumble::LoadingScene;

namespace {
// One journal of native calls and finished scene loads, in the order they happened.
struct Journal {
    // Both callbacks capture this, so a Journal must stay at the address where it was built and
    // must not be copied or moved.
    explicit Journal(gametest::GameWorld& w) {
        observer = eng::NativeBridge::AddObserver(
            [this](const eng::NativeCall& c) { lines.push_back("call " + c.method); });
        w.engine->Scenes().onSceneLoaded.push_back([this](const std::string& name,
                                                          eng::LoadSceneMode mode) {
            // An additive load gets a " +" suffix, so the loading scene laid over the old one
            // reads "scene LoadingScene +" while a replacing load reads "scene GameScene2".
            lines.push_back("scene " + name + (mode == eng::LoadSceneMode::Additive ? " +" : ""));
        });
    }
    ~Journal() { eng::NativeBridge::RemoveObserver(observer); }
    int observer;
    std::vector<std::string> lines;
};

// Asks for a scene change from its late update in the first frame no transition runs: in
// the very frame in which the running transition ends.
class AskWhenFree : public eng::Component {
    ENG_COMPONENT(AskWhenFree)
public:
    std::string next;
    bool asked = false;

protected:
    void OnLateUpdate() override {
        // Loading is polled in each late update, and asked limits the component to a single
        // request. The test also watches asked to learn in which frame the request was made.
        if (asked || LoadingScene::Loading) return;
        asked = true;
        LoadingScene::GotoScene(next, "LoadingScene");
    }
};

class StartUpTest : public ::testing::Test {
protected:
    gametest::GameWorld world;
    // Declared after world because its initializer uses world.engine; members are destroyed in
    // reverse order, so the journal also goes first.
    Journal journal{world};
};
}  // namespace

TEST_F(StartUpTest, ApplicationLogsInThenMovesToTheLevelThroughTheLoadingScene) {
    world.engine->Scenes().LoadSceneNow("Application");
    world.Run(2);
    // The full list is compared, so order and repeats count as well: IsNeedShowPrivacy has to
    // appear exactly twice. A native call added anywhere in this start-up path needs an entry
    // here.
    EXPECT_EQ(
        journal.lines,
        (std::vector<std::string>{
            "call Login", "scene Application", "scene LoadingScene +", "scene LoadingBlankScene",
            "call IsLeaderboardSupported", "call IsNeedShowPrivacy", "call IsNeedShowPrivacy",
            "call IsNeedShowFeedBack", "scene GameScene2", "call IsNeedShowMoreGame"}))
        << "the root logs in while its scene is being built; the level's settings menu asks "
           "which pages there are as it is built, its more-games button when it starts";
    EXPECT_EQ(world.engine->Scenes().ActiveSceneName(), "GameScene2");
    EXPECT_FALSE(LoadingScene::Loading);
    EXPECT_EQ(LoadingScene::NextScene, "GameScene2");
    EXPECT_TRUE(world.engine->FindComponentsOfType<LoadingScene>().empty())
        << "the loading screen is gone";
    auto* root = world.engine->FindObject("__vxapplication__");
    ASSERT_NE(root, nullptr) << "the root survived the moves";
    EXPECT_EQ(root->GetComponent<GameApplication>(), GameApplication::Instance());
}

TEST_F(StartUpTest, EmptyStartupSceneStaysInTheFirstScene) {
    // Set before the scene loads, because with a target set the move is already under way when
    // LoadSceneNow returns.
    GameApplication::StartupScene = "";
    world.engine->Scenes().LoadSceneNow("Application");
    world.Run(2);
    EXPECT_EQ(world.engine->Scenes().ActiveSceneName(), "Application");
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"call Login", "scene Application"}));
}

TEST_F(StartUpTest, StartupSceneGameScene1OpensCrashModeOnTheSharedStage) {
    GameApplication::StartupScene = "GameScene1";
    // Stored before the first scene loads, so the value is in place whenever the game first reads
    // it.
    world.prefs->SetInt("StageLevel", 4);
    world.engine->Scenes().LoadSceneNow("Application");
    world.Run(2);
    EXPECT_EQ(world.engine->Scenes().ActiveSceneName(), "GameScene1");
    auto* crash = world.engine->FindComponentOfType<crumble::CrashScene>();
    ASSERT_NE(crash, nullptr);
    EXPECT_EQ(crash->currentStageNo, 4) << "both modes read the one stage counter";
}

TEST_F(StartUpTest, LevelSceneStartedAloneGetsOneRootOnDemand) {
    world.engine->Scenes().LoadSceneNow("GameScene2");
    // The settings menu asks the root which pages there are while the scene is built.
    eng::SceneObject* made = world.engine->FindObject("__vxapplication__");
    // Nothing in this test has called Instance() yet, so the object found here was made by the
    // scene load itself. The Instance() call below must then return this one and not build a
    // second.
    ASSERT_NE(made, nullptr);
    GameApplication* app = GameApplication::Instance();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->Owner(), made);
    EXPECT_EQ(world.engine->FindComponentsOfType<GameApplication>().size(), 1u);
    EXPECT_EQ(GameApplication::Instance(), app);
    world.Run(1);
    EXPECT_EQ(world.engine->Scenes().ActiveSceneName(), "GameScene2") << "no move from a level";
    EXPECT_EQ(world.engine->FindComponentsOfType<GameApplication>().size(), 1u);
    EXPECT_EQ(world.bridge->CallsTo("Login").size(), 1u);
}

TEST_F(StartUpTest, FocusChangesWithdrawPendingReminders) {
    // Creates the root first, since no scene is loaded here that would bring one along to hear the
    // focus changes.
    GameApplication::Instance();
    world.engine->SetFocus(false);
    world.engine->SetFocus(true);
    // Losing and regaining focus are two changes, and the count of two stands for one withdrawal
    // at each.
    EXPECT_EQ(world.bridge->CallsTo("ClearAllLocalNotifications").size(), 2u);
}

TEST_F(StartUpTest, ASecondRequestDuringATransitionIsDropped) {
    GameApplication::StartupScene = "";
    world.engine->Scenes().LoadSceneNow("Application");
    auto* pool = crumble::PoolManager::Instance();
    // A handle can still be asked whether its object is alive after the object has been destroyed,
    // which a raw pointer cannot.
    eng::Handle<eng::SceneObject> pooled(eng::SceneObject::Create("Spark"));
    pool->RecycleObj(pooled.Get());
    // Drops the entries of the first load, so the list below starts with the transition under
    // test.
    journal.lines.clear();

    LoadingScene::GotoScene("GameScene2", "LoadingScene");
    // One frame lets the first transition get under way before the second request arrives.
    world.Frame();
    LoadingScene::GotoScene("Application", "LoadingScene");
    world.Run(2);
    std::vector<std::string> scenes;
    // Keeps just the scene entries, since building the level also makes native calls. rfind with
    // position 0 matches only at the start of the line, so it works as a prefix test.
    for (auto& l : journal.lines)
        if (l.rfind("scene ", 0) == 0) scenes.push_back(l);
    // The second request is dropped, not queued: after two seconds no "scene Application" entry
    // has followed.
    EXPECT_EQ(scenes, (std::vector<std::string>{"scene LoadingScene +", "scene LoadingBlankScene",
                                                "scene GameScene2"}));
    EXPECT_FALSE(pooled.IsAlive()) << "the blank scene empties the pool";
    EXPECT_EQ(crumble::PoolManager::Instance(), pool) << "the pool itself survives";

    LoadingScene::GotoScene("Application", "LoadingScene");
    world.Run(2);
    EXPECT_EQ(world.engine->Scenes().ActiveSceneName(), "Application") << "honoured once idle";
}

TEST_F(StartUpTest, FadeCoverTakesPointThreeSecondsOfRealTimeWhilePaused) {
    GameApplication::StartupScene = "";
    world.engine->Scenes().LoadSceneNow("Application");
    // With game time stopped, the cover can only advance if it is driven by real time.
    eng::Time::SetTimeScale(0);
    LoadingScene::GotoScene("GameScene2", "LoadingScene");
    world.Frame(0.05);  // the loading scene arrives at the end of this frame
    auto* fade = world.engine->FindComponentOfType<crumble::LoadingSceneFade>();
    ASSERT_NE(fade, nullptr);
    ASSERT_TRUE(fade->image) << "the cover image was found";
    EXPECT_FALSE(fade->mainCamera->Enabled());
    double start = eng::Time::RealtimeSinceStartup();
    double coveredAt = -1;
    // The one-second limit makes a stuck cover fail instead of hanging the test: coveredAt then
    // stays -1 and misses the expected range.
    while (eng::Time::RealtimeSinceStartup() - start < 1 && coveredAt < 0) {
        world.Frame(0.05);
        // This also runs for the frame in which the alpha reaches 1, so the scene change has to
        // come after that frame.
        EXPECT_EQ(world.engine->Scenes().ActiveSceneName(), "Application")
            << "the old scene shows until the cover is complete";
        if (fade->CoverColor().a >= 1) coveredAt = eng::Time::RealtimeSinceStartup() - start;
    }
    // Progress is seen only once per 0.05 s frame, so the tolerance allows one frame either way,
    // 0.25 to 0.35, plus a little for rounding.
    EXPECT_NEAR(coveredAt, 0.3, 0.051);
    EXPECT_TRUE(fade->mainCamera->Enabled()) << "the loading camera shows while scenes change";
    world.Run(2);
    EXPECT_EQ(world.engine->Scenes().ActiveSceneName(), "GameScene2");
    EXPECT_FALSE(LoadingScene::Loading);
    // The time scale is global state, so it is put back to normal before the test ends.
    eng::Time::SetTimeScale(1);
}

TEST_F(StartUpTest, AnimatedLoadingScreenMovesOnAtItsAnimationEvents) {
    GameApplication::StartupScene = "";
    world.engine->Scenes().LoadSceneNow("Application");
    LoadingScene::GotoScene("GameScene2", "LoadingScene2");
    world.Frame();
    auto* screen = world.engine->FindComponentOfType<crumble::LoadingScene2>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->animator);
    ASSERT_TRUE(screen->eventCallback);
    ASSERT_TRUE(screen->mainCamera);
    // The loading screen goes away during the loop below, so its camera is followed through a
    // handle that turns false once the camera is destroyed.
    eng::Handle<eng::Camera> camera(screen->mainCamera.Get());
    // Minus one means "not seen yet"; each moment is recorded only the first time its condition
    // holds.
    double start = eng::Time::RealtimeSinceStartup(), cameraOnAt = -1, leftAt = -1;
    while (eng::Time::RealtimeSinceStartup() - start < 1.5) {
        world.Frame();
        double t = eng::Time::RealtimeSinceStartup() - start;
        if (camera && camera->Enabled() && cameraOnAt < 0) cameraOnAt = t;
        if (leftAt < 0 && world.engine->Scenes().ActiveSceneName() != "Application") leftAt = t;
    }
    EXPECT_NEAR(cameraOnAt, 0.45, 0.04) << "covered when the entry animation's event fires";
    // Equality is allowed because both moments are sampled after the same frame. A scene that was
    // never left would keep leftAt at -1 and fail here too.
    EXPECT_GE(leftAt, cameraOnAt) << "the old scene shows until then";
    world.Run(2);
    EXPECT_EQ(world.engine->Scenes().ActiveSceneName(), "GameScene2");
    EXPECT_FALSE(LoadingScene::Loading) << "the LoadingOut event ended the transition";
    EXPECT_TRUE(world.engine->FindComponentsOfType<LoadingScene>().empty());
}

TEST_F(StartUpTest, AnimationEventCallbackOperations) {
    auto* obj = eng::SceneObject::Create("Anim");
    auto* cb = obj->AddComponent<crumble::AnimationEventCallback>();
    int heard = 0;
    // The method is looked up by this string, so its spelling has to match the component's method
    // name exactly. The result is true even though no hook is set, so it does not tell whether a
    // hook ran.
    EXPECT_TRUE(cb->CallMethod("AminationEventCallback")) << "no hook: nothing happens";
    cb->onAnimationEventCallback = [&] { ++heard; };
    cb->CallMethod("AminationEventCallback");
    EXPECT_EQ(heard, 1);
    cb->CallMethod("DisableSelf");
    EXPECT_FALSE(obj->ActiveSelf());
    eng::Handle<eng::SceneObject> h(obj);
    cb->DestroySelf();
    // Destruction takes effect with the frame, so the handle is checked after it.
    world.Frame();
    EXPECT_FALSE(h.IsAlive());
}

TEST_F(StartUpTest, RequestForAMissingSceneIsDroppedAndTheSceneGoesOn) {
    GameApplication::StartupScene = "";
    world.engine->Scenes().LoadSceneNow("Application");
    journal.lines.clear();
    LoadingScene::GotoScene("NoSuchScene", "LoadingScene");
    world.Run(2);
    EXPECT_EQ(world.engine->Scenes().ActiveSceneName(), "Application")
        << "not stranded in the blank scene";
    // The journal holds native calls too, so an empty one shows that the request ended before any
    // loading scene was added.
    EXPECT_TRUE(journal.lines.empty()) << "no loading screen came up";
    // If Loading stayed set after the refused request, the next GotoScene would be dropped as a
    // second request.
    EXPECT_FALSE(LoadingScene::Loading);

    LoadingScene::GotoScene("GameScene2", "LoadingScene");
    world.Run(2);
    EXPECT_EQ(world.engine->Scenes().ActiveSceneName(), "GameScene2") << "later moves still work";
}

TEST_F(StartUpTest, F5ReloadsALevelSceneAndOpensTheDeveloperSceneElsewhere) {
    GameApplication::StartupScene = "";
    // One row names the scene in which F5 is pressed, the scene it must lead to and the first
    // journal entry expected afterwards.
    struct Case {
        const char* scene;
        const char* next;
        const char* cover;
    };
    for (Case c : {Case{"GameScene2", "GameScene2", "scene LoadingScene +"},
                   Case{"GameScene1", "GameScene1", "scene LoadingScene +"},
                   Case{"Application", "GameScene", "scene LoadingScene2 +"}}) {
        SCOPED_TRACE(c.scene);
        // The rows share one world, so the static transition state is reset before each of them.
        LoadingScene::ResetStatics();
        world.engine->Scenes().LoadSceneNow(c.scene);
        crumble::GameManager::Instance();  // the progress singleton watches the key too
        // Lets the scene finish starting, so that its own entries are in the journal before it is
        // cleared and the next one comes from the key press.
        world.Run(0.5);
        journal.lines.clear();
        eng::Input::QueueKey(eng::Key::F5, true);
        world.Frame();
        // The release is only queued here and is handled by the frames run below, so the key is up
        // again before the next row presses it.
        eng::Input::QueueKey(eng::Key::F5, false);
        EXPECT_EQ(LoadingScene::NextScene, c.next);
        world.Run(3);
        EXPECT_EQ(world.engine->Scenes().ActiveSceneName(), c.next);
        ASSERT_FALSE(journal.lines.empty());
        EXPECT_EQ(journal.lines.front(), c.cover);
    }
}

TEST_F(StartUpTest, ARequestInTheFrameATransitionEndsRunsToItsEnd) {
    world.engine->Scenes().LoadSceneNow("Application");  // moves on to GameScene2
    ASSERT_TRUE(LoadingScene::Loading);
    auto* asker = eng::SceneObject::Create("Asker");
    // The asker has to outlive the scenes being replaced, or it would be gone before the first
    // transition ends.
    eng::MakePersistent(asker);
    auto* ask = asker->AddComponent<AskWhenFree>();
    ask->next = "GameScene1";
    while (!ask->asked && world.engine->Clock().time < 5) world.Frame();
    // The loop above also gives up after five seconds of game time, so a transition that never
    // ends fails here.
    ASSERT_TRUE(ask->asked);
    EXPECT_TRUE(LoadingScene::Loading) << "the finished screen's going does not end the new one";
    EXPECT_EQ(LoadingScene::NextScene, "GameScene1");
    // Made while the asker's request is still running, so NextScene has to stay as it was.
    LoadingScene::GotoScene("GameScene2", "LoadingScene");
    EXPECT_EQ(LoadingScene::NextScene, "GameScene1") << "dropped while the new one runs";
    world.Run(3);
    EXPECT_EQ(world.engine->Scenes().ActiveSceneName(), "GameScene1");
    EXPECT_FALSE(LoadingScene::Loading);
}
