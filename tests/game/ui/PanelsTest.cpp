// The level panels as the player sees them: the home panel's title and start button, the
// stone progress bar and its texts, the crash counters.

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Resources.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/core/GameTest.h"
#include "game/gameplay/stone/StoneLevelProperty.h"
#include "game/ui/CrashGamePanel.h"
#include "game/ui/FinishPanel.h"
#include "game/ui/HomePanel.h"
#include "game/ui/StoneGamePanel.h"
#include "game/ui/WinPanel.h"

using namespace crumble;

namespace {

// Panels are built here by hand from bare scene objects, with their fields pointed at fresh
// labels, images and buttons, then driven through their own methods and read back as text, fill or
// visibility. The home, stone and crash panels need only an engine, stepped in frames of this
// fixed length. The result panels run inside a full game world instead. Since time passes only
// through these steps, animations are checked at known moments: partway through and after their
// end.
constexpr double FRAME = 1.0 / 60.0;

// The engine is a member and so exists before the constructor body creates the canvas. The assets
// root is set there too, because a test that plays an animation loads its controller from the
// assets.
struct PanelTest : ::testing::Test {
    eng::Engine engine;
    eng::SceneObject* canvas = nullptr;

    PanelTest() {
        eng::Resources::SetAssetsRoot(std::filesystem::path(CRUMBLE_SOURCE_DIR) / "assets");
        eng::Screen::SetSize(540, 960);
        canvas = eng::SceneObject::Create("Canvas");
        canvas->AddComponent<eng::Canvas>();
    }
    ~PanelTest() override { eng::Input::Reset(); }

    eng::SceneObject* Child(eng::SceneObject* parent, const char* name) {
        auto* o = eng::SceneObject::Create(name);
        o->SetParent(parent, false);
        o->AddComponent<eng::UiRect>();
        return o;
    }
    eng::Text* Label(eng::SceneObject* parent, const char* name) {
        return Child(parent, name)->AddComponent<eng::Text>();
    }
    void Seconds(double s) {
        // Adding a half before cutting rounds to the nearest frame: 0.2 s is 12 steps, even if the
        // division comes out a hair below 12.
        for (int i = 0, n = int(s / FRAME + 0.5); i < n; ++i) engine.Step(FRAME);
    }
};

TEST_F(PanelTest, HomePanelShowsTheStageNumberNotTheLayout) {
    auto* go = Child(canvas, "HomePanel");
    auto* panel = go->AddComponent<HomePanel>();
    panel->mLevelNumText = Label(go, "Title");
    // The title has to follow the number passed in, with one digit or two.
    for (auto [stage, shown] : {std::pair{1, "LEVEL 1"}, {7, "LEVEL 7"}, {12, "LEVEL 12"}}) {
        panel->InitWithLevelProperty(stage);
        EXPECT_EQ(panel->mLevelNumText->GetText(), shown);
    }
}

TEST_F(PanelTest, StartButtonCallsTheControllerOnceAndThePanelLeaves) {
    auto* go = Child(canvas, "HomePanel");
    go->AddComponent<eng::CanvasGroup>();
    go->AddComponent<eng::Animator>()->SetControllerPath("Animations/UI/HomePanel");
    auto* panel = go->AddComponent<HomePanel>();
    auto* title = Label(go, "Title");
    panel->mLevelNumText = title;
    auto* startGo = Child(go, "StartButton");
    startGo->AddComponent<eng::Image>();
    panel->mHomeButton = startGo->AddComponent<eng::Button>();
    Seconds(0.5);  // the panel has come in

    int starts = 0;
    // The address of the counter serves only as the subscriber's key; the function does the
    // counting.
    panel->HomeClickEvent.Subscribe(static_cast<const void*>(&starts), eng::Action<>::Fn([&] {
                                        ++starts;
                                        panel->HomeClickEvent.Clear();  // as a controller does
                                    }));
    panel->mHomeButton->Click();
    EXPECT_EQ(starts, 1);
    auto* animator = go->GetComponent<eng::Animator>();
    // The exit state is current right after the click, with no frame in between.
    EXPECT_EQ(animator->CurrentStateName(), "HomePanel_out");
    // The handler has emptied the event by now, so this press finds nobody to call.
    panel->mHomeButton->Click();  // a second press during the exit starts nothing
    EXPECT_EQ(starts, 1);
    Seconds(0.5);
    EXPECT_FALSE(go->ActiveSelf()) << "the exit animation takes the panel off";
}

TEST(StoneGamePanelFormat, PercentHasTwoDecimals) {
    struct Case {
        int used, total;
        const char* text;
    };
    // The input is a fraction from 0 to 1. Two thirds shows that the last digit is rounded, 66.67,
    // and not cut to 66.66.
    for (auto c : {Case{0, 20, "0.00%"}, Case{9, 20, "45.00%"}, Case{1, 3, "33.33%"},
                   Case{2, 3, "66.67%"}, Case{7, 10, "70.00%"}, Case{20, 20, "100.00%"}})
        EXPECT_EQ(StoneGamePanel::FormatPercent(float(c.used) / float(c.total)), c.text)
            << c.used << " of " << c.total;
}

// Adds a stone panel with an empty bar and a total of 20 pieces, so the tests can speak of 9 of 20
// as 45 %.
struct StoneBarTest : PanelTest {
    StoneGamePanel* panel = nullptr;
    eng::Image* bar = nullptr;
    StoneBarTest() {
        auto* go = Child(canvas, "StoneGamePanel");
        panel = go->AddComponent<StoneGamePanel>();
        bar = Child(go, "Fill")->AddComponent<eng::Image>();
        bar->type = eng::ImageType::Filled;
        bar->SetFillAmount(0);
        panel->mProcessImage = bar;
        panel->mProcessText = Label(go, "Percent");
        panel->mUseStepText = Label(go, "Count");
        // A layout whose property already counted its 20 pieces.
        auto* layout = eng::SceneObject::Create("Layout");
        layout->SetActive(false);
        auto* prop = layout->AddComponent<StoneLevelProperty>();
        // No stones are built; the total is written in by hand and becomes the divisor of every
        // percentage.
        prop->breakStoneCount = 20;
        panel->InitWithLevelProperty(prop);
        engine.Step(FRAME);
    }
};

TEST_F(StoneBarTest, NineOfTwentyShowsAndFillsWithinTheBarTime) {
    EXPECT_EQ(panel->mProcessText->GetText(), "0.00%");
    panel->UpdateCurrentState(9);
    // Both texts are read without a frame in between: they change with the call, while only the
    // bar takes time.
    EXPECT_EQ(panel->mProcessText->GetText(), "45.00%");
    EXPECT_EQ(panel->mUseStepText->GetText(), "9");
    Seconds(0.2);
    EXPECT_GT(bar->FillAmount(), 0.05f);
    EXPECT_LT(bar->FillAmount(), 0.44f) << "the bar glides, it does not jump";
    // Now 0.45 s after the update. The bar was still moving at 0.2 s, so its glide has to end
    // between those two moments, exactly on 9/20.
    Seconds(0.25);
    EXPECT_FLOAT_EQ(bar->FillAmount(), 0.45f);
}

TEST_F(StoneBarTest, ANewUpdateContinuesFromWhereTheBarIs) {
    panel->UpdateCurrentState(9);
    Seconds(0.2);
    float midway = bar->FillAmount();
    panel->UpdateCurrentState(10);
    engine.Step(FRAME);
    EXPECT_GE(bar->FillAmount(), midway) << "no restart from empty";
    EXPECT_LT(bar->FillAmount(), 0.5f);
    // Counted from the second update, which gets the full bar time of its own for the way from
    // midway to 10/20.
    Seconds(0.45);
    EXPECT_FLOAT_EQ(bar->FillAmount(), 0.5f);
    EXPECT_EQ(panel->mProcessText->GetText(), "50.00%");
}

TEST_F(PanelTest, CrashPanelCountsFiguresAliveAndTapsLeft) {
    auto* go = Child(canvas, "CrashGamePanel");
    auto* panel = go->AddComponent<CrashGamePanel>();
    panel->mLeftChanceText = Label(go, "Taps");
    panel->mPeopleCountText = Label(go, "People");
    // A local type with these two fields is enough for the init call, so no crash layout has to be
    // loaded.
    struct Layout {
        int peopleCount = 5, step = 3;
    } layout;
    panel->InitWithLevelProperty(&layout);
    EXPECT_EQ(panel->mPeopleCountText->GetText(), "5/5");
    EXPECT_EQ(panel->mLeftChanceText->GetText(), "3");
    // The first number is the figures lost and the second the taps left: 5 - 2 = 3 are still
    // standing, while the 1 is shown as it is.
    panel->UpdateCurrentState(2, 1);
    EXPECT_EQ(panel->mPeopleCountText->GetText(), "3/5");
    EXPECT_EQ(panel->mLeftChanceText->GetText(), "1");
}

}  // namespace

namespace {

struct ResultPanelTest : ::testing::Test {
    gametest::GameWorld world;
    eng::SceneObject* canvas = nullptr;
    ResultPanelTest() {
        eng::Screen::SetSize(540, 960);
        canvas = eng::SceneObject::Create("Canvas");
        canvas->AddComponent<eng::Canvas>();
    }
    eng::SceneObject* Child(eng::SceneObject* parent, const char* name, bool active = true) {
        auto* o = eng::SceneObject::Create(name);
        o->SetParent(parent, false);
        o->SetActive(active);
        o->AddComponent<eng::UiRect>();
        return o;
    }
    WinPanel* MakeWinPanel() {
        // The panel and its stars start switched off, so whatever is visible later was switched on
        // by ShowWithScore.
        auto* go = Child(canvas, "WinPanel", false);
        auto* panel = go->AddComponent<WinPanel>();
        // The order matters: the list index is the star's place, and a score of n is expected to
        // light the first n.
        for (const char* name : {"Star1", "Star2", "Star3"})
            panel->mStarImageList.emplace_back(Child(go, name, false)->AddComponent<eng::Image>());
        return panel;
    }
    int StarsOn(WinPanel* p) {
        int n = 0;
        // A star counts only if its parents are active too, so a panel that never came up gives 0.
        for (auto& s : p->mStarImageList) n += s->Owner()->ActiveInHierarchy() ? 1 : 0;
        return n;
    }
};

TEST_F(ResultPanelTest, ShowsTheEarnedStarsAndOnlyThose) {
    // Each score gets a new panel, so no star from an earlier round can be counted. Score 0 checks
    // that the panel still appears with no star lit.
    for (int score : {0, 1, 3}) {
        WinPanel* panel = MakeWinPanel();
        panel->ShowWithScore(score);
        world.Run(1.5);
        EXPECT_TRUE(panel->Owner()->ActiveInHierarchy());
        EXPECT_EQ(StarsOn(panel), score);
        // A scale of exactly 1 means that the pop-in has finished, not just begun.
        for (int i = 0; i < score; ++i)
            EXPECT_FLOAT_EQ(panel->mStarImageList[size_t(i)]->Owner()->LocalScale().x, 1.f)
                << "star " << i << " has popped in";
    }
}

TEST_F(ResultPanelTest, FinishPanelActsOncePerHalfSecond) {
    auto* go = Child(canvas, "FinishPanel");
    auto* panel = go->AddComponent<FinishPanel>();
    auto* next = Child(go, "Next");
    next->AddComponent<eng::Image>();
    panel->mNextBtn = next->AddComponent<eng::Button>();
    panel->OnNextClick();
    EXPECT_FALSE(go->ActiveSelf()) << "the first click hides it";
    // Showing the panel again does not lift the wait: the click 0.3 s after the first is still
    // ignored.
    panel->Show();
    world.Run(0.3);
    panel->OnNextClick();
    EXPECT_TRUE(go->ActiveSelf()) << "a second click within half a second does nothing";
    // Now 0.6 s after the click that counted but only 0.3 s after the ignored one, so this also
    // shows that an ignored click does not restart the wait.
    world.Run(0.3);
    panel->OnNextClick();
    EXPECT_FALSE(go->ActiveSelf());
}

}  // namespace
