// Whole crash levels in the real scene, played through the pointer: the camera, the ray
// casts, the panels and the end-of-level rules.

#include <cmath>
#include <functional>
#include <set>

#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/render/Camera.h"
#include "engine/render/FreeLookCamera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/bot/AutoPlayer.h"
#include "game/config/ConfigManager.h"
#include "game/core/LoadingScene.h"
#include "game/gameplay/crash/CrashLevelProperty.h"
#include "game/gameplay/crash/CrashScene.h"
#include "game/gameplay/crash/CrashTest.h"
#include "game/gameplay/crash/InputCheck.h"
#include "game/gameplay/crash/Player.h"
#include "game/services/VXApplication.h"

using crumble::CrashScene;

namespace {

// A crash level of the game's first five layouts (test data), or of the shipped ones.
struct Level {
    // Declared first, so it is built before the constructor's body needs the engine and destroyed
    // after the destructor's body has run.
    crashtest::World world;
    // Not owned. It belongs to the loaded scene and goes stale when the level is loaded again, so
    // a test that plays on must point it at the new scene before using the helpers.
    CrashScene* scene = nullptr;

    // The order counts: the world brings the engine, then the seed and the stage are set, and only
    // then is the scene loaded, because the layout depends on both.
    explicit Level(int stage, uint64_t seed = 7,
                   const std::filesystem::path& assets = crashtest::FormerLayoutsAssets())
        : world(assets) {
        eng::Random::Seed(seed);
        eng::Prefs::SetInt("StageLevel", stage);
        // An EXPECT, since a fatal check returns from its function and cannot be used in a
        // constructor. A failed load therefore goes on to the lines below.
        EXPECT_NE(world.engine->Scenes().LoadSceneNow("GameScene1"), nullptr);
        world.Frame();
        scene = world.engine->FindComponentOfType<CrashScene>();
    }
    // The flag is static and outlives the world, so it is cleared here for the next test.
    ~Level() { crumble::CrashScene::sEditorMode = false; }

    void Run(double s) { world.Run(s); }
    // A press and release at a screen point, one frame apart.
    void TapAt(glm::vec2 p) {
        // The move is queued first so that the press already happens at the new point and not
        // where the pointer was before.
        eng::Input::QueuePointerMove(p);
        eng::Input::QueuePointerDown(p);
        world.Frame();
        eng::Input::QueuePointerUp(p);
        world.Frame();
    }
    // Null while there is no layout. The name is looked up under the layout, not in the whole
    // scene.
    eng::SceneObject* Block(const std::string& name) {
        return scene->Layout() ? scene->Layout()->Find(name) : nullptr;
    }
    // Aims at the middle of the drawn bounds, since an object's own position need not lie there.
    // The answer holds for the present camera only; as the camera orbits, it has to be asked again
    // before each tap. The object must carry a renderer itself.
    glm::vec2 ScreenOf(eng::SceneObject* o) {
        auto* r = o->GetComponent<eng::MeshRendererBase>();
        glm::vec3 s = eng::Camera::Main()->WorldToScreenPoint(r->WorldBounds().Center());
        return {s.x, s.y};
    }
    void TapBlock(const std::string& name) {
        eng::SceneObject* b = Block(name);
        // A fatal check leaves only this helper. The calling test goes on, so its own expectations
        // have to notice that no tap was made.
        ASSERT_NE(b, nullptr) << name;
        TapAt(ScreenOf(b));
    }
    // Presses the real home button through the pointer, so the panel and the input path are tested
    // along with the start.
    void Start() {
        auto at = crumble::AutoPlayer::UiCenter(scene->homePanel->mHomeButton->Owner());
        ASSERT_TRUE(at);
        TapAt(*at);
        ASSERT_TRUE(scene->Started());
    }
    // Counts the star images that are switched on, not the score. The stars pop in after the
    // decision, so this can lag behind ScoreDecided.
    int Stars() {
        int n = 0;
        for (auto& s : scene->winPanel->mStarImageList)
            if (s && s->Owner()->ActiveSelf()) ++n;
        return n;
    }
    // Asks for the whole hierarchy, so a panel under a hidden parent counts as not shown.
    bool ResultShown() { return scene->winPanel->Owner()->ActiveInHierarchy(); }
    // Plain pointers into the current layout, to be fetched again after a reload.
    std::vector<crumble::Player*> Figures() {
        return scene->Layout()->GetComponentsInChildren<crumble::Player>();
    }
};

}  // namespace

// Layout 1 has two taps and two figures. The panel and the score come apart here: the panel opens
// with the last tap, the stars wait until the blocks have come to rest.
TEST(CrashLevel, LastTapWithEveryoneAliveShowsTheResultAtOnceAndThreeStarsOnceTheTableRests) {
    Level level(1);
    ASSERT_NE(level.scene, nullptr);
    EXPECT_EQ(level.scene->currentLevelNo, 1);
    level.Run(0.8);
    level.Start();
    level.Run(1.0);
    // Two legs of the table that are not side by side: it stands on the other two.
    level.TapBlock("Pillar00");
    EXPECT_EQ(level.scene->mLeftChanceCount, 1);
    EXPECT_FALSE(level.ResultShown());
    level.Run(1.0);
    level.TapBlock("Pillar02");
    EXPECT_EQ(level.scene->mLeftChanceCount, 0);
    EXPECT_TRUE(level.ResultShown()) << "the result panel shows at once";
    EXPECT_EQ(level.Stars(), 0);
    // Together with the frame that ends the tap this stays just under the two-second minimum.
    level.Run(1.8);
    EXPECT_EQ(level.Stars(), 0) << "never sooner than two seconds after the last tap";
    EXPECT_FALSE(level.scene->ScoreDecided());
    // Polls for up to 10 more seconds, so a score that never comes fails the check below instead
    // of hanging the test.
    for (int i = 0; i < 100 && !level.scene->ScoreDecided(); ++i) level.Run(0.1);
    ASSERT_TRUE(level.scene->ScoreDecided());
    EXPECT_GE(level.scene->DecidedAfter(), CrashScene::SETTLE_MIN);
    // A time below the maximum shows that rest decided the score and not the time limit.
    EXPECT_LT(level.scene->DecidedAfter(), CrashScene::SETTLE_MAX) << "the table comes to rest";
    level.Run(1.2);  // the stars pop in
    EXPECT_EQ(level.Stars(), 3);
    EXPECT_EQ(level.scene->winPanel->Reports(), 1);
    EXPECT_EQ(level.scene->mKilledPlayer, 0);
    EXPECT_EQ(level.scene->crashGamePanel->mPeopleCountText->GetText(), "2/2");
    EXPECT_EQ(level.scene->crashGamePanel->mLeftChanceText->GetText(), "0");
}

TEST(CrashLevel, AFigureDyingBeforeTheLevelRestsLowersTheStars) {
    // Five figures: one dead before the last tap and one more before the score is decided
    // gives 3 / 5 x 3 = 1.8, one star.
    Level level(5);
    ASSERT_EQ(level.scene->mTotalPlayer, 5);
    level.Run(0.8);
    level.Start();
    auto figures = level.Figures();
    ASSERT_EQ(figures.size(), 5u);
    // Taps are spent directly, so no block breaks and the deaths are exactly those the test asks
    // for. Four of the five go here, which leaves the level open for the first death.
    for (int i = 0; i < 4; ++i) level.scene->UseOneStep();
    figures[0]->Die();
    EXPECT_EQ(level.scene->crashGamePanel->mPeopleCountText->GetText(), "4/5");
    level.scene->UseOneStep();
    EXPECT_TRUE(level.ResultShown());
    // One second is less than the minimum wait, so the score is still open when the second figure
    // dies.
    level.Run(1.0);
    figures[1]->Die();
    // The maximum wait is run in full, so the score has to be decided whether or not the tower
    // rests.
    level.Run(CrashScene::SETTLE_MAX);
    ASSERT_TRUE(level.scene->ScoreDecided());
    EXPECT_EQ(level.Stars(), 1);
    EXPECT_EQ(level.scene->ShownScore(), 1);
}

TEST(CrashLevel, TheDecidedResultSpeaksOfTheSavedOnceAndStands) {
    Level level(5);
    ASSERT_EQ(level.scene->mTotalPlayer, 5);
    level.Run(0.8);
    level.Start();
    auto figures = level.Figures();
    // Reads a text of the result panel. A missing object gives "(none)", so the comparison fails
    // with something readable instead of following a null pointer.
    auto text = [](const char* path) {
        auto* o = eng::Engine::Current().FindObject(std::string("Canvas/WinPanel/") + path);
        return o ? o->GetComponent<eng::Text>()->GetText() : std::string("(none)");
    };
    auto* group = level.scene->winPanel->Owner()->GetComponent<eng::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    // Two figures stay alive, so these deaths do not end the level and the remaining taps can be
    // spent.
    for (int i = 0; i < 3; ++i) figures[size_t(i)]->Die();
    while (level.scene->mLeftChanceCount > 0) level.scene->UseOneStep();
    ASSERT_TRUE(level.ResultShown());
    EXPECT_EQ(text("Bottom/@crash:win_message"), "How many did you save?")
        << "before the stars come";
    EXPECT_EQ(level.scene->winPanel->Reports(), 0) << "nothing is reported before the decision";
    level.Run(CrashScene::SETTLE_MAX + 0.5);
    ASSERT_TRUE(level.scene->ScoreDecided());
    EXPECT_EQ(level.Stars(), 1);  // 2 / 5 x 3 = 1.2
    EXPECT_EQ(text("Bottom/@crash:win_message"), "2 of 5 saved");
    // Full opacity means the panel's entrance is over. It is the state the later check compares
    // with, since a second entrance would fade it again.
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    EXPECT_EQ(level.scene->winPanel->Reports(), 1);

    // A figure that falls after the decision moves the in-game count only: the panel's
    // stars, words and report stay those of the decided result, and it makes no second
    // entrance.
    figures[3]->Die();
    // Long enough for a second entrance or a second decision to show itself, if there were one.
    level.Run(2.2);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    EXPECT_EQ(level.Stars(), 1);
    EXPECT_EQ(text("Bottom/@crash:win_message"), "2 of 5 saved");
    EXPECT_EQ(level.scene->winPanel->Reports(), 1);
    // Four of the five are dead by now: the game panel follows, the result panel does not.
    EXPECT_EQ(level.scene->crashGamePanel->mPeopleCountText->GetText(), "1/5");
}

TEST(CrashLevel, EveryFigureDyingWhileTheTowerFallsDecidesNoStarAtOnce) {
    Level level(5);
    level.Run(0.8);
    level.Start();
    while (level.scene->mLeftChanceCount > 0) level.scene->UseOneStep();
    // Still inside the minimum wait, so the score can only be decided early by the deaths that
    // follow.
    level.Run(0.5);
    EXPECT_FALSE(level.scene->ScoreDecided());
    for (auto* f : level.Figures()) f->Die();
    // No frame runs after the last Die, so the decision has to be made within that call.
    EXPECT_TRUE(level.scene->ScoreDecided()) << "nobody left whose fate is open";
    EXPECT_EQ(level.scene->ShownScore(), 0);
    EXPECT_EQ(level.scene->winPanel->Reports(), 1);
    // The object keeps the name of its text key whatever it shows, so the same path finds the
    // heading of a win and of a loss.
    auto* banner = eng::Engine::Current().FindObject("Canvas/WinPanel/Top/Banner/@result:complete");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->GetComponent<eng::Text>()->GetText(), "OH NO!");
}

TEST(CrashLevel, EveryFigureDeadWithTapsLeftEndsAtOnceWithNoStarAndLaterPressesDoNothing) {
    Level level(1);
    level.Run(0.8);
    level.Start();
    level.Run(1.0);
    for (auto* f : level.Figures()) f->Die();
    EXPECT_TRUE(level.ResultShown());
    EXPECT_EQ(level.Stars(), 0);
    EXPECT_FALSE(level.scene->CanRemoveBlock());
    // The level ended by the deaths, so both taps are still unspent. The same number after the
    // late press shows that it was not counted.
    EXPECT_EQ(level.scene->mLeftChanceCount, 2);
    // Nobody saved: the panel does not cheer.
    auto* banner = eng::Engine::Current().FindObject("Canvas/WinPanel/Top/Banner/@result:complete");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->GetComponent<eng::Text>()->GetText(), "OH NO!");
    // Passes the two-second minimum, so a score that came late would have brought its stars by
    // now.
    level.Run(2.5);
    EXPECT_EQ(level.Stars(), 0);

    // A press on a block after the end: not counted, the block stays whole.
    eng::SceneObject* crate = level.Block("Square05");
    // Goes through the pointer and the ray cast like any tap, so it is the ended level that has to
    // refuse it.
    level.TapBlock("Square05");
    level.Run(0.2);
    EXPECT_EQ(level.scene->mLeftChanceCount, 2);
    EXPECT_FALSE(crate->GetComponent<crumble::ItemBase>()->isBreak);
}

TEST(CrashLevel, ACarelessTapBringsTheFiguresDown) {
    Level level(1);
    level.Run(0.8);
    level.Start();
    level.Run(1.0);
    level.TapBlock("Square05");  // the crate under the crate a figure stands on
    level.Run(3.0);
    // How many fall is up to the physics, so only the first death is demanded.
    EXPECT_GE(level.scene->mKilledPlayer, 1);
    for (auto* f : level.Figures()) {
        if (f->isDead) {
            // White leaves a material's own colour as it is, so any other value shows that a dead
            // figure is tinted.
            EXPECT_NE(f->smr->GetMaterial(0)->color, glm::vec4(1));
        }
    }
}

TEST(CrashLevel, DragBesideTheTowerTurnsTheCameraAndATapOnABlockDoesNot) {
    Level level(1);
    level.Run(0.8);
    level.Start();
    level.Run(1.0);  // the home panel slides away
    auto* rig =
        eng::Engine::Current().FindObject("FreeLookCam")->GetComponent<eng::FreeLookCamera>();
    EXPECT_FLOAT_EQ(rig->XAxisValue(), crumble::InputCheck::START_AXIS) << "orbits from the start";
    auto* input = level.scene->Owner()->GetComponent<crumble::InputCheck>();

    // Beside the tower: sky, left of it.
    glm::vec2 sky(40, 420);
    // The rest relies on this point hitting no block; a press on one would break it and leave the
    // camera alone.
    ASSERT_EQ(input->Pick(sky), nullptr);
    eng::Input::QueuePointerMove(sky);
    eng::Input::QueuePointerDown(sky);
    level.world.Frame();
    EXPECT_FLOAT_EQ(rig->XAxisValue(), 0) << "a press beside the tower stops the orbit";
    eng::Input::QueuePointerMove(sky + glm::vec2(2, 0));
    level.world.Frame();
    EXPECT_FLOAT_EQ(rig->XAxisValue(), 0.05f);
    // 200 pixels in one frame. At the rate of the step before, 2 pixels for 0.05, this would give
    // 5, so 0.1 is the cap.
    eng::Input::QueuePointerMove(sky + glm::vec2(202, 0));
    level.world.Frame();
    EXPECT_FLOAT_EQ(rig->XAxisValue(), 0.1f);
    // Lifted exactly where the pointer already was, so the last frame has no movement and the axis
    // falls to 0.
    eng::Input::QueuePointerUp(sky + glm::vec2(202, 0));
    level.world.Frame();
    EXPECT_FLOAT_EQ(rig->XAxisValue(), 0) << "the release adds no movement";
    eng::Input::QueuePointerMove(sky);
    eng::Input::QueuePointerDown(sky);
    level.world.Frame();
    // A flick: the finger lifts while still moving.
    eng::Input::QueuePointerMove(sky + glm::vec2(-120, 0));
    eng::Input::QueuePointerUp(sky + glm::vec2(-120, 0));
    // Move and release arrive in the same frame, so the movement must be taken before the drag
    // ends. The cap holds to the left as well: -120 pixels give -0.1.
    level.world.Frame();
    EXPECT_FLOAT_EQ(rig->XAxisValue(), -0.1f) << "a flick leaves the camera spinning";
    // Degrees the view turns over `frames` frames, with `each` run before every frame.
    auto turn = [&](int frames, const std::function<void(int)>& each) {
        float total = 0, last = rig->heading;
        for (int i = 0; i < frames; ++i) {
            each(i);
            level.world.Frame();
            // Brings each step into the range -180 to 180, so a heading that goes from 359 to 1
            // counts as 2 and not as -358. This holds as long as one frame turns the view by less
            // than half a turn.
            total += std::remainder(rig->heading - last, 360.f);
            last = rig->heading;
        }
        return std::abs(total);
    };
    // 120 frames are two seconds at 60 frames a second. Nothing touches the pointer, so the turn
    // comes from the flick alone.
    float flick = turn(120, [](int) {});
    EXPECT_GT(flick, 150.f) << "a full-speed flick turns about half a turn in 2 s";
    EXPECT_LT(flick, 220.f);

    // A slow drag (2 pixels a frame) turns the view while the finger moves.
    eng::Input::QueuePointerMove(sky);
    eng::Input::QueuePointerDown(sky);
    level.world.Frame();
    level.Run(1.5);  // a finger held still stops the orbit
    EXPECT_NEAR(rig->OrbitSpeed(), 0.f, 1.f);
    float slow = turn(30, [&](int i) { eng::Input::QueuePointerMove(sky + glm::vec2(2 * i, 0)); });
    EXPECT_GT(slow, 15.f) << "half a second of a slow drag shows";
    // The last move was to 58 pixels, so the finger lifts while still going at its two pixels a
    // frame.
    eng::Input::QueuePointerUp(sky + glm::vec2(60, 0));
    level.world.Frame();
    level.Run(6.0);
    EXPECT_LT(std::abs(rig->OrbitSpeed()), 20.f) << "and eases back to the slow circle";
    rig->SetXAxisValue(-0.1f);  // as the flick left it, for what follows

    // On a block: it breaks, the drag is ignored and the orbit keeps its speed.
    eng::Handle<eng::SceneObject> crate(level.Block("Square06"));
    // Measured right before the press, because the camera has been turning since the last tap.
    glm::vec2 at = level.ScreenOf(crate.Get());
    eng::Input::QueuePointerMove(at);
    eng::Input::QueuePointerDown(at);
    level.world.Frame();
    // The handle can be asked after the block is gone, where a plain pointer would dangle.
    EXPECT_FALSE(crate.IsAlive()) << "the tapped crate turned to dust";
    // Beside the tower such a drag would have driven the axis to its cap of 0.1.
    eng::Input::QueuePointerMove(at + glm::vec2(150, 0));
    level.world.Frame();
    eng::Input::QueuePointerUp(at + glm::vec2(150, 0));
    level.world.Frame();
    EXPECT_FLOAT_EQ(rig->XAxisValue(), -0.1f);
    // One of the two taps is gone, for the crate. The presses on the sky cost nothing.
    EXPECT_EQ(level.scene->mLeftChanceCount, 1);
}

TEST(CrashLevel, F5ReloadsTheLevel) {
    Level level(2);
    level.Run(0.8);
    level.Start();
    level.Run(0.5);
    // The reload destroys this scene, so it is watched through a handle, and the new one is looked
    // up afresh below.
    eng::Handle<CrashScene> before(level.scene);
    eng::Input::QueueKey(eng::Key::F5, true);
    level.world.Frame();
    // Queued now and handled in the next frame, so the key is not held down during the load.
    eng::Input::QueueKey(eng::Key::F5, false);
    EXPECT_TRUE(crumble::LoadingScene::Loading);
    EXPECT_EQ(crumble::LoadingScene::NextScene, "GameScene1");
    // Lets the loading scene do its work and hand over to the level.
    level.Run(3.0);
    EXPECT_FALSE(crumble::LoadingScene::Loading);
    EXPECT_FALSE(before.IsAlive());
    auto* now = level.world.engine->FindComponentOfType<CrashScene>();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->currentLevelNo, 2);
    EXPECT_FALSE(now->Started()) << "a fresh level waits at its home panel";
}

TEST(CrashLevel, TheStageChoosesTheLayout) {
    {
        // The braces end each level, with its world, before the next one is built.
        Level level(3);
        EXPECT_EQ(level.scene->currentStageNo, 3);
        EXPECT_EQ(level.scene->currentLevelNo, 3);
        EXPECT_EQ(level.scene->mLeftChanceCount, level.scene->LevelProperty()->step);
    }
    // Each shipped stage has its own layout; past the last one, any of them at random.
    const int last = CrashScene::MAX_CRASH_LEVEL_COUNT;
    {
        // The last stage still has its own layout; the random draw begins one stage later.
        Level level(last, 7, gametest::GameAssets());
        EXPECT_EQ(level.scene->currentLevelNo, last);
    }
    std::set<int> drawn;
    // Fixed seeds make the draws the same on every run, so the check for more than one layout
    // cannot fail by chance.
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        Level level(last + 7, seed, gametest::GameAssets());
        EXPECT_GE(level.scene->currentLevelNo, 1);
        EXPECT_LE(level.scene->currentLevelNo, last);
        drawn.insert(level.scene->currentLevelNo);
        // The label names the stage the player has reached, not the layout that was drawn for it.
        EXPECT_EQ(level.scene->homePanel->mLevelNumText->GetText(),
                  "LEVEL " + std::to_string(last + 7));
    }
    EXPECT_GT(drawn.size(), 1u);
}

TEST(CrashLevel, TheFirstLayoutSaysWhatTheStarsAreFor) {
    {
        Level level(1);
        EXPECT_EQ(level.scene->homePanel->mSubtitleText->GetText(), "Save them all for 3 stars!");
    }
    Level level(2);
    EXPECT_EQ(level.scene->homePanel->mSubtitleText->GetText(), "Keep everyone alive!")
        << "the other layouts keep the scene's own line";
}

TEST(CrashLevel, ScoreByTheShareAlive) {
    // Three times the share alive, rounded down. With one dead of five that is 4 / 5 x 3 = 2.4, so
    // 2; with four dead it is 0.6, so 0 although one figure lives.
    const int expected[] = {3, 2, 1, 1, 0, 0};
    for (int dead = 0; dead <= 5; ++dead)
        EXPECT_EQ(CrashScene::ScoreFor(5, dead), expected[dead]) << dead << " dead of 5";
    EXPECT_EQ(CrashScene::ScoreFor(2, 1), 1);
    // A level without figures scores 0, where the share itself would be a division by zero.
    EXPECT_EQ(CrashScene::ScoreFor(0, 0), 0);
}

namespace {

// Plays the level to its decided result with `dead` figures fallen, by spending the taps
// without touching the tower.
void EndWith(Level& level, int dead) {
    // `dead` must not exceed the number of figures, as the index below is not checked.
    auto figures = level.Figures();
    for (int i = 0; i < dead; ++i) figures[size_t(i)]->Die();
    // When all figures are dead the level ends with taps left over, so the count alone would not
    // be a good end for this loop. CanRemoveBlock stops it.
    while (level.scene->mLeftChanceCount > 0 && level.scene->CanRemoveBlock())
        level.scene->UseOneStep();
    // Waits up to 12 seconds in steps of a tenth, then lets the check below fail.
    for (int i = 0; i < 120 && !level.scene->ScoreDecided(); ++i) level.Run(0.1);
    ASSERT_TRUE(level.scene->ScoreDecided());
    level.Run(0.6);  // the result's haptic plays out
}

std::string PanelText(const char* path) {
    auto* o = eng::Engine::Current().FindObject(std::string("Canvas/WinPanel/") + path);
    return o ? o->GetComponent<eng::Text>()->GetText() : std::string("(none)");
}

// Haptic pulses sent to the phone, from the `from`th on.
std::vector<int> Pulses(Level& level, size_t from = 0) {
    // A start at or past the number of calls gives an empty list. Callers use that to take the
    // count first and later read only what was added.
    std::vector<int> out;
    auto calls = level.world.bridge->CallsTo("TapticImpact");
    for (size_t i = from; i < calls.size(); ++i) out.push_back(calls[i].args.at(0).AsInt());
    return out;
}

}  // namespace

TEST(CrashLevel, TheHeadingCheersOnlyWithAStarInBothLanguages) {
    // Put back by a destructor, so it also happens when a fatal check leaves the test early.
    // Otherwise the chosen language would carry over into later tests.
    struct Restore {
        ~Restore() {
            eng::Language::SetOverride(std::nullopt);
            crumble::ConfigManager::Reset();
        }
    } restore;
    struct Case {
        const char* language;
        int dead;  // of 5
        int stars;
        const char* title;
        const char* message;
    };
    // The rows with four dead matter most: one figure is saved, but 1 / 5 x 3 = 0.6 gives no star,
    // so the heading must not cheer while the message still counts the one saved.
    for (Case c : {Case{"english", 4, 0, "OH NO!", "1 of 5 saved"},
                   Case{"english", 3, 1, "COMPLETE!", "2 of 5 saved"},
                   Case{"english", 5, 0, "OH NO!", "Nobody made it. Try again?"},
                   Case{"chinese", 4, 0, "哎呀！", "救下了 1/5 个小人"},
                   Case{"chinese", 3, 1, "过关！", "救下了 2/5 个小人"}}) {
        SCOPED_TRACE(std::string(c.language) + ", " + std::to_string(c.dead) + " dead");
        // The language is set and the configuration dropped before the level is built, so its
        // panels take their texts in the new language.
        ASSERT_TRUE(eng::Language::SetOverride(std::string_view(c.language)));
        crumble::ConfigManager::Reset();
        Level level(5);
        level.Run(0.8);
        level.Start();
        // With five dead the score is decided by the last death, so there is no open moment to
        // look at.
        if (c.dead < 5) {
            // Taps spent, the score still open: no heading yet.
            while (level.scene->mLeftChanceCount > 1) level.scene->UseOneStep();
            // The last tap, with everyone still alive. The deaths follow in EndWith, while the
            // score is open.
            level.scene->UseOneStep();
            auto* banner = eng::Engine::Current().FindObject("Canvas/WinPanel/Top/Banner");
            EXPECT_TRUE(banner == nullptr || !banner->ActiveInHierarchy())
                << "the heading's ribbon waits for the score";
        }
        EndWith(level, c.dead);
        EXPECT_EQ(level.Stars(), c.stars);
        EXPECT_EQ(PanelText("Top/Banner/@result:complete"), c.title);
        EXPECT_EQ(PanelText("Bottom/@crash:win_message"), c.message);
    }
}

TEST(CrashLevel, AWinIsKeptWhenItHappensNextGoesOnOnceAndRetryReplaysIt) {
    // A stage past the last draws its layout at random: the replay must build the same one.
    const int stage = CrashScene::MAX_CRASH_LEVEL_COUNT + 2;
    Level level(stage, 3, gametest::GameAssets());
    // Remembered because the stage number alone does not tell which layout was drawn.
    int layout = level.scene->currentLevelNo;
    level.Run(0.8);
    level.Start();
    EndWith(level, 0);
    EXPECT_EQ(level.Stars(), 3);
    // Read before any button is pressed, so it is the result itself that stores the new stage.
    EXPECT_EQ(eng::Prefs::GetInt("StageLevel", 0), stage + 1)
        << "kept at the result: a player who closes the app here opens the next stage";

    eng::Handle<CrashScene> won(level.scene);
    level.scene->winPanel->OnRetryClick();
    level.Run(3.0);
    auto* replay = level.world.engine->FindComponentOfType<CrashScene>();
    ASSERT_NE(replay, nullptr);
    ASSERT_FALSE(won.IsAlive()) << "the level scene was loaded anew";
    // The stored stage has already moved on, so the replay must get its stage and its layout from
    // somewhere other than that value.
    EXPECT_EQ(replay->currentStageNo, stage);
    EXPECT_EQ(replay->currentLevelNo, layout);
    EXPECT_EQ(replay->homePanel->mLevelNumText->GetText(), "LEVEL " + std::to_string(stage));
    EXPECT_EQ(eng::Prefs::GetInt("StageLevel", 0), stage + 1);

    // Won again: the stored stage stays; NEXT opens the next stage, not the one after.
    level.scene = replay;
    level.Run(0.8);
    level.Start();
    EndWith(level, 0);
    // The second win must not add another step; stage + 2 here would mean a replay skips a stage.
    EXPECT_EQ(eng::Prefs::GetInt("StageLevel", 0), stage + 1);
    replay->winPanel->OnNextClick();
    level.Run(3.0);
    auto* next = level.world.engine->FindComponentOfType<CrashScene>();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->currentStageNo, stage + 1);
    EXPECT_EQ(eng::Prefs::GetInt("StageLevel", 0), stage + 1);
}

TEST(CrashLevel, ALossKeepsTheStageAndNextMovesOnOnce) {
    Level level(4);
    level.Run(0.8);
    level.Start();
    // With every figure dead there is no star, so the result stores nothing and the stage is still
    // 4 below.
    EndWith(level, level.scene->mTotalPlayer);
    EXPECT_EQ(eng::Prefs::GetInt("StageLevel", 0), 4);
    level.scene->winPanel->OnNextClick();
    // Pressed again with no frame in between. Only the first press counts, so the stage becomes 5
    // and not 6.
    level.scene->winPanel->OnNextClick();
    EXPECT_EQ(eng::Prefs::GetInt("StageLevel", 0), 5);
}

TEST(CrashLevel, TheEndOfALevelIsFeltUnlessVibrationIsOff) {
    using Type = crumble::VX::VXApplication::TapticImpactType;
    // Kept as plain numbers because that is how the recorded calls to the phone give the pulses
    // back.
    const std::vector<int> success{int(Type::Medium), int(Type::Medium), int(Type::Heavy)};
    const std::vector<int> fail{int(Type::Heavy), int(Type::Light), int(Type::Light)};
    // The success pattern's second pulse comes exactly as long after the first as its own
    // threshold, so the throttle may drop it: a win is told by its first and last pulse.
    auto feel = [&](const std::vector<int>& p) {
        if (p.empty()) return std::string("none");
        // The losing pattern is compared in full and first. It opens with Heavy while a win opens
        // with Medium, so the looser test for a win cannot take one for the other: Medium, Medium,
        // Heavy and the shortened Medium, Heavy both count as a win.
        if (p == fail) return std::string("fail");
        if (p.front() == success.front() && p.back() == success.back() && p.size() >= 2)
            return std::string("success");
        return std::string("other");
    };
    struct Case {
        int dead;
        bool vibrate;
        const char* felt;
    };
    // Four dead still feels like a loss, because the pattern follows the stars and not the
    // survivors.
    for (const Case& c : {Case{0, true, "success"}, Case{4, true, "fail"}, Case{5, true, "fail"},
                          Case{0, false, "none"}, Case{5, false, "none"}}) {
        SCOPED_TRACE(std::to_string(c.dead) + " dead, vibration " + (c.vibrate ? "on" : "off"));
        Level level(5);
        // Set once the level exists but before the start button, so the button's own pulse obeys
        // it too.
        eng::Prefs::SetInt("is_vibrate_on", c.vibrate ? 1 : 0);
        level.Run(0.8);
        level.Start();
        size_t before = Pulses(level).size();  // the start button's own press
        EndWith(level, c.dead);
        // Extra time after EndWith, so a pulse that comes late is still counted.
        level.Run(1.0);
        EXPECT_EQ(feel(Pulses(level, before)), c.felt);
    }
}
