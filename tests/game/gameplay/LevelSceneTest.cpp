// The level controller and the finger that both modes share (LevelScene, OrbitInput), run
// through each mode's real scene in one table: what the shared code does must hold in both,
// and where the modes part (what a press on a control does once the level was touched) each
// keeps its own rule.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/render/FreeLookCamera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/bot/BotBase.h"
#include "game/core/GameManager.h"
#include "game/core/GameTest.h"
#include "game/gameplay/LevelScene.h"
#include "game/gameplay/OrbitInput.h"
#include "game/gameplay/crash/CrashLevelProperty.h"
#include "game/gameplay/crash/CrashScene.h"
#include "game/gameplay/stone/StoneLevelProperty.h"
#include "game/gameplay/stone/StoneScene.h"
#include "game/ui/CrashGamePanel.h"
#include "game/ui/HomePanel.h"
#include "game/ui/StoneGamePanel.h"

using namespace crumble;

namespace {

struct Mode {
    const char* scene;
    const char* layoutPath;
    // The mode's in-game panel.
    std::function<eng::SceneObject*(LevelScene&)> gamePanel;
    // The mode took the layout's property and counts from it.
    std::function<bool(LevelScene&)> tookLayout;
    // "LevelStart" reports when play starts (stone reports it, crash does not).
    int startReports;
    // Once the level was touched, a press that begins on a control steers too (stone never
    // forgets the first touch; crash ends a touch with its release).
    bool controlPressSteersLater;
};

const Mode MODES[] = {
    {"GameScene1", CrashScene::LAYOUT_PATH,
     [](LevelScene& s) { return static_cast<CrashScene&>(s).crashGamePanel->Owner(); },
     [](LevelScene& s) {
         auto& crash = static_cast<CrashScene&>(s);
         return crash.LevelProperty() && crash.mLeftChanceCount == crash.LevelProperty()->step &&
                crash.mTotalPlayer == crash.LevelProperty()->peopleCount;
     },
     0, false},
    {"GameScene2", StoneScene::LAYOUT_PATH,
     [](LevelScene& s) { return static_cast<StoneScene&>(s).stoneGamePanel->Owner(); },
     [](LevelScene& s) {
         auto& stone = static_cast<StoneScene&>(s);
         return stone.levelProperty && stone.mTotalStep > 0 &&
                stone.mTotalStep == stone.levelProperty->breakStoneCount;
     },
     1, true},
};

void PrintTo(const Mode& mode, std::ostream* os) {
    *os << mode.scene;
}

struct Level {
    gametest::GameWorld world;
    LevelScene* scene = nullptr;
    OrbitInput* input = nullptr;

    Level(const Mode& mode, int stage) {
        eng::Screen::SetSize(540, 960);
        eng::Prefs::SetInt("StageLevel", stage);
        GameManager::Instance();  // the stage to open comes from it
        // As the loading scene does: read the scene ahead, then load it.
        world.engine->Scenes().PreloadScene(mode.scene);
        world.engine->Scenes().LoadScene(mode.scene);
    }
    ~Level() { eng::Input::Reset(); }

    // Frames until the scene runs and its home panel has come up.
    void WaitForScene() {
        for (int i = 0; i < 600 && !scene; ++i) {
            world.Frame();
            scene = world.engine->FindComponentOfType<LevelScene>();
        }
        ASSERT_NE(scene, nullptr);
        input = scene->Owner()->GetComponent<OrbitInput>();
        ASSERT_NE(input, nullptr);
        world.Run(0.8);
    }
    eng::FreeLookCamera* Rig() const { return LevelScene::OrbitRig(); }
    void Down(glm::vec2 p) { eng::Input::QueuePointerDown(p), world.Frame(); }
    void MoveTo(glm::vec2 p) { eng::Input::QueuePointerMove(p), world.Frame(); }
    void Up(glm::vec2 p) { eng::Input::QueuePointerUp(p), world.Frame(); }
    void Tap(glm::vec2 p) { Down(p), Up(p); }
    // A point beside the layout and off the panels, with room to move either way.
    glm::vec2 Sky() const {
        auto* ui = eng::UiSystem::Current();
        auto clear = [&](glm::vec2 p) { return !input->Pick(p) && !ui->Raycast(p); };
        for (float y = 300; y < 700; y += 20)
            for (float x = 80; x < 460; x += 20)
                if (clear({x, y}) && clear({x + 60, y}) && clear({x - 60, y})) return {x, y};
        ADD_FAILURE() << "the layout fills the screen";
        return {};
    }
    int Reports(const std::string& name) const {
        int n = 0;
        for (auto& e : world.analytics->Events()) n += e.name == name;
        return n;
    }
};

class LevelScenes : public ::testing::TestWithParam<Mode> {};

TEST_P(LevelScenes, BuildTheStagesLayoutReadAheadAndStartPlayOnceFromTheHomePanel) {
    const Mode& mode = GetParam();
    Level level(mode, 3);
    // Read on the loading threads before any frame builds the scene.
    std::string layout = fmt::format(fmt::runtime(mode.layoutPath), 3);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!eng::Resources::IsCached<eng::Template>(layout) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(eng::Resources::IsCached<eng::Template>(layout)) << layout << " read ahead";
    level.WaitForScene();
    LevelScene& scene = *level.scene;

    EXPECT_EQ(scene.currentStageNo, 3);
    EXPECT_EQ(scene.currentLevelNo, 3);
    ASSERT_NE(scene.Layout(), nullptr);
    EXPECT_EQ(scene.Layout()->Parent(), scene.mCenterGo.Get());
    EXPECT_TRUE(mode.tookLayout(scene));
    EXPECT_TRUE(scene.CanRemoveBlock());
    EXPECT_TRUE(scene.homePanel->Owner()->ActiveSelf());
    EXPECT_FALSE(mode.gamePanel(scene)->ActiveSelf());
    EXPECT_FALSE(scene.Started());
    EXPECT_FLOAT_EQ(level.Rig()->XAxisValue(), OrbitInput::START_AXIS) << "circles from the start";

    auto start = BotBase::UiCenter(scene.homePanel->mHomeButton->Owner());
    ASSERT_TRUE(start);
    level.Tap(*start);
    EXPECT_TRUE(scene.Started());
    EXPECT_TRUE(mode.gamePanel(scene)->ActiveSelf());
    EXPECT_FLOAT_EQ(level.Rig()->XAxisValue(), OrbitInput::START_AXIS)
        << "the start button steers nothing";
    // Play starts once: nothing listens to the start button any more.
    EXPECT_EQ(scene.homePanel->HomeClickEvent.Count(), 0u);
    scene.homePanel->OnHomeClick();
    EXPECT_EQ(level.Reports("LevelStart"), mode.startReports);
}

TEST_P(LevelScenes, APressOnAControlSteersOnceTheLevelWasTouchedOnlyWhereTheModeSaysSo) {
    const Mode& mode = GetParam();
    Level level(mode, 1);
    level.WaitForScene();
    auto start = BotBase::UiCenter(level.scene->homePanel->mHomeButton->Owner());
    ASSERT_TRUE(start);
    level.Tap(*start);
    level.world.Run(1.0);  // the home panel slides away
    eng::FreeLookCamera* rig = level.Rig();

    // A touch beside the layout, then the orbit as it was.
    glm::vec2 sky = level.Sky();
    level.Tap(sky);
    EXPECT_FLOAT_EQ(rig->XAxisValue(), 0) << "a press beside the layout stops the orbit";
    rig->SetXAxisValue(OrbitInput::START_AXIS);

    // A press on the settings button that slides off it (no click) onto the sky.
    eng::SceneObject* settings = level.world.engine->FindObject("Canvas/SettingLayer");
    ASSERT_NE(settings, nullptr);
    auto* button = settings->GetComponentInChildren<eng::Button>();
    ASSERT_NE(button, nullptr);
    auto on = BotBase::UiCenter(button->Owner());
    ASSERT_TRUE(on);
    level.Down(*on);
    ASSERT_TRUE(eng::UiSystem::IsPointerOverUI());
    level.MoveTo(*on + glm::vec2(4, 0));
    if (mode.controlPressSteersLater)
        EXPECT_FLOAT_EQ(rig->XAxisValue(), 0.1f) << "4 pixels over 40, limited to 0.1";
    else
        EXPECT_FLOAT_EQ(rig->XAxisValue(), OrbitInput::START_AXIS);
    level.MoveTo(sky);
    level.Up(sky);
    EXPECT_FLOAT_EQ(rig->XAxisValue(), mode.controlPressSteersLater ? 0.f : OrbitInput::START_AXIS);
    EXPECT_TRUE(level.scene->CanRemoveBlock()) << "nothing broke";
}

INSTANTIATE_TEST_SUITE_P(BothModes, LevelScenes, ::testing::ValuesIn(MODES),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             return std::string(info.param.scene);
                         });

}  // namespace
