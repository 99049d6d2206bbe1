// The phases every bot walks a level through, on a level of a made-up mode: a home panel
// with its start button and a result panel with its next button, both pressed through the
// real UI by the bot's finger. What each mode plays in between is the bot's own.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Resources.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/bot/BotBase.h"
#include "game/core/LoadingScene.h"
#include "game/ui/HomePanel.h"
#include "game/ui/WinPanel.h"

namespace bottest {

constexpr double FRAME = 1.0 / 60.0;

// The controller of a made-up level: its panels, its stage, and whether it is won.
class FakeLevel : public eng::Component {
    ENG_COMPONENT(FakeLevel)
public:
    eng::Ref<crumble::HomePanel> home;
    eng::Ref<crumble::WinPanel> win;
    int stage = 1;
    bool won = false;
};
ENG_REGISTER_COMPONENT(FakeLevel);

// Wins when the level says so and reads the result after `resultLook` seconds; counts
// what the phases asked of it.
class FakeBot : public crumble::BotBase {
public:
    FakeBot(int levels, float lookTime, FILE* out = nullptr) : BotBase("", out, levels, lookTime) {}

    int starts = 0;
    double startedAt = -1;
    int playFrames = 0;
    double resultLook = 0.5;

protected:
    eng::Component* FindLevel(eng::Engine& e) override {
        return e.FindComponentOfType<FakeLevel>();
    }
    Panels PanelsOf(eng::Component& l) override {
        auto& f = static_cast<FakeLevel&>(l);
        return {f.home.Get(), f.win.Get(), f.stage};
    }
    void OnLevelStart(eng::Component&, double now) override {
        ++starts;
        startedAt = now;
    }
    void StepPlaying(eng::Engine&, eng::Component& l, double now) override {
        ++playFrames;
        if (static_cast<FakeLevel&>(l).won) Enter(Phase::Result, now);
    }
    void StepResult(eng::Engine& e, eng::Component& l, double now) override {
        if (now - PhaseStart() >= resultLook)
            EndLevel(e, l, "result", fmt::format("level {} done", Stage()), now);
    }
    std::string PictureName(const char* what) const override { return what; }
};

using Phase = crumble::BotBase::Phase;

struct BotPhases : ::testing::Test {
    eng::Engine engine;
    eng::SceneObject* canvas = nullptr;
    int startClicks = 0;
    int nextClicks = 0;

    BotPhases() {
        eng::Resources::SetAssetsRoot(std::filesystem::path(CRUMBLE_SOURCE_DIR) / "assets");
        eng::Screen::SetSize(540, 960);
        canvas = eng::SceneObject::Create("Canvas");
        canvas->AddComponent<eng::Canvas>();
    }
    ~BotPhases() override {
        eng::Input::Reset();
        crumble::LoadingScene::Loading = false;
    }

    eng::SceneObject* Ui(eng::SceneObject* parent, const char* name) {
        auto* o = eng::SceneObject::Create(name);
        o->SetParent(parent, false);
        o->AddComponent<eng::UiRect>();
        return o;
    }
    eng::Button* NewButton(eng::SceneObject* panel, const char* name, glm::vec2 at) {
        auto* go = Ui(panel, name);
        go->GetComponent<eng::UiRect>()->SetAnchoredPosition(at);
        go->AddComponent<eng::Image>();
        return go->AddComponent<eng::Button>();
    }
    // A level on its home panel; pressing start takes the panel off, as the real one leaves.
    FakeLevel* NewLevel(int stage) {
        auto* level = eng::SceneObject::Create("Level")->AddComponent<FakeLevel>();
        level->stage = stage;
        auto* homeGo = Ui(canvas, "HomePanel");
        auto* home = homeGo->AddComponent<crumble::HomePanel>();
        home->mHomeButton = NewButton(homeGo, "StartButton", {0, -200});
        home->HomeClickEvent.Subscribe(static_cast<const void*>(this),
                                       eng::Action<>::Fn([this, homeGo] {
                                           ++startClicks;
                                           homeGo->SetActive(false);
                                       }));
        level->home = home;
        auto* winGo = Ui(canvas, "WinPanel");
        auto* win = winGo->AddComponent<crumble::WinPanel>();
        win->mNextBtn = NewButton(winGo, "NextButton", {0, 200});
        win->mNextBtn->onClick.Subscribe(static_cast<const void*>(this),
                                         eng::Action<>::Fn([this] { ++nextClicks; }));
        winGo->SetActive(false);
        level->win = win;
        return level;
    }
    void Win(FakeLevel* level) {
        level->won = true;
        level->win->Owner()->SetActive(true);
    }
    // One headless frame as the runner runs it: the frame, then the bot.
    bool Frame(crumble::BotBase& bot) {
        engine.Step(FRAME);
        return bot.Step(engine);
    }
    bool Seconds(crumble::BotBase& bot, double s) {
        bool done = false;
        for (int i = 0, n = int(s / FRAME + 0.5); i < n; ++i) done = Frame(bot);
        return done;
    }
    // Frames until the bot is in `phase` (at most `s` seconds); false if it never gets there.
    bool Until(crumble::BotBase& bot, Phase phase, double s = 5) {
        for (int i = 0, n = int(s / FRAME); i < n && bot.CurrentPhase() != phase; ++i) Frame(bot);
        return bot.CurrentPhase() == phase;
    }
};

TEST_F(BotPhases, LooksAtTheHomePanelThenTapsStartOnceAndLetsGoInTheNextFrameAlone) {
    FakeLevel* level = NewLevel(4);
    FakeBot bot(1, 0.5f);
    Frame(bot);
    EXPECT_EQ(bot.CurrentPhase(), Phase::Home);
    Seconds(bot, 0.45);
    EXPECT_EQ(bot.starts, 0) << "still looking at the panel";
    ASSERT_TRUE(Until(bot, Phase::Playing, 0.2));
    EXPECT_EQ(bot.starts, 1);
    // The press went down in the frame that started play; the frame after it only lets go.
    Frame(bot);
    EXPECT_EQ(bot.playFrames, 0) << "the release frame does nothing else";
    Frame(bot);
    EXPECT_EQ(startClicks, 1) << "a press and its release are one click of the start button";
    EXPECT_EQ(bot.playFrames, 1);
    Seconds(bot, 1);
    EXPECT_EQ(startClicks, 1);
    EXPECT_EQ(bot.starts, 1) << "play starts once";
    (void)level;
}

TEST_F(BotPhases, ALoadingCoverOverTheHomePanelMakesTheBotLookAgainOnceItGoes) {
    NewLevel(1);
    FakeBot bot(1, 0.5f);
    Seconds(bot, 0.4);
    crumble::LoadingScene::Loading = true;
    Seconds(bot, 1);
    EXPECT_EQ(bot.CurrentPhase(), Phase::WaitLevel);
    EXPECT_EQ(bot.starts, 0) << "nothing is pressed under the cover";
    crumble::LoadingScene::Loading = false;
    double uncovered = engine.Clock().time;
    ASSERT_TRUE(Until(bot, Phase::Playing));
    EXPECT_GE(bot.startedAt - uncovered, 0.5 - 1e-9) << "the look starts over when the cover goes";
}

TEST_F(BotPhases, PlaysTheAskedLevelsWithALineEachAndStopsAFrameAfterTheLast) {
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    FakeBot bot(2, 0.2f, out);
    FakeLevel* first = NewLevel(1);
    ASSERT_TRUE(Until(bot, Phase::Playing));
    Win(first);
    ASSERT_TRUE(Until(bot, Phase::Leaving));
    Seconds(bot, 0.1);
    EXPECT_EQ(nextClicks, 1) << "the result panel's next button was tapped";
    EXPECT_EQ(bot.LevelsPlayed(), 1);
    EXPECT_EQ(bot.LastLine(), "level 1 done");
    // The next level replaces this one: the bot waits, then starts over on the new one.
    Seconds(bot, 1);
    EXPECT_EQ(bot.CurrentPhase(), Phase::Leaving) << "waits for the next level";
    eng::Destroy(first->home->Owner());
    eng::Destroy(first->win->Owner());
    eng::Destroy(first->Owner());
    Frame(bot);
    FakeLevel* second = NewLevel(2);
    ASSERT_TRUE(Until(bot, Phase::Playing));
    EXPECT_EQ(bot.starts, 2);
    Win(second);
    bool done = false;
    for (int i = 0; i < 120 && bot.CurrentPhase() != Phase::Finishing; ++i) done = Frame(bot);
    ASSERT_EQ(bot.CurrentPhase(), Phase::Finishing);
    EXPECT_EQ(bot.LastLine(), "level 2 done");
    EXPECT_FALSE(done) << "the frame of the last line is not the end: its picture comes next";
    EXPECT_TRUE(Frame(bot));
    EXPECT_TRUE(Seconds(bot, 1)) << "done stays done";
    EXPECT_EQ(nextClicks, 1) << "no next after the last level";
    std::rewind(out);
    std::string printed(256, '\0');
    printed.resize(std::fread(printed.data(), 1, printed.size(), out));
    std::fclose(out);
    EXPECT_EQ(printed, "level 1 done\nlevel 2 done\n");
}

TEST_F(BotPhases, AResultPanelWithoutANextButtonEndsTheRunAndSaysWhy) {
    FakeLevel* level = NewLevel(3);
    level->win->mNextBtn = nullptr;
    FakeBot bot(5, 0.2f);
    ASSERT_TRUE(Until(bot, Phase::Playing));
    Win(level);
    eng::LogCapture log;
    bool done = false;
    for (int i = 0; i < 120 && !done; ++i) done = Frame(bot);
    EXPECT_TRUE(done) << "the run ends instead of waiting for ever";
    EXPECT_EQ(bot.LevelsPlayed(), 1);
    EXPECT_TRUE(log.Contains("the result panel of stage 3 has no next button"));
}

}  // namespace bottest
