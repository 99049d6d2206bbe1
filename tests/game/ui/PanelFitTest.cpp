// Every panel fits every screen: at each phone size (and a square-ish tablet and a
// landscape window) the home, in-game, result and settings controls stay on the screen and
// no button overlaps another control, in both level modes; a notch pushes them down.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/bot/BotBase.h"
#include "game/core/GameTest.h"
#include "game/gameplay/crash/CrashScene.h"
#include "game/gameplay/stone/StoneLevelProperty.h"
#include "game/gameplay/stone/StoneScene.h"
#include "game/ui/HomePanel.h"
#include "game/ui/SettingUI.h"
#include "game/ui/WinPanel.h"

using namespace crumble;

namespace {

// These tests load the real level scenes at several screen sizes and compare rectangles in screen
// pixels. One group collects the visible controls and reports those that leave the screen or lie
// under a button; the other projects the structure's bounds through the camera and reports panels
// that cover it. Reports are lists of text lines, joined and compared with an empty string, so a
// failure prints every offender. Screen size, safe area and input are reached through static
// calls: a size is set after the engine exists and before the scene loads, and the safe area is
// cleared at the end.
struct Box {
    std::string path;
    bool button;
    float x0, y0, x1, y1;  // screen pixels
};

// The screen box of an element (pixels, top-left origin).
Box ScreenBox(eng::SceneObject* o, bool button) {
    // The element must have a UiRect that sits under a canvas; both are used without a check.
    auto* rt = o->GetComponent<eng::UiRect>();
    eng::Canvas* canvas = rt->GetCanvas()->RootCanvas();
    glm::vec2 c[4];
    rt->CanvasCorners(c);
    // The limits start inside out, so the first corner replaces both. Taking the minimum and
    // maximum over all four corners makes their order and the direction of the y axis irrelevant,
    // and a turned element gets the upright box around it.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (auto p : c) {
        glm::vec2 s = canvas->CanvasToScreen(p);
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    return {o->Path(), button, lo.x, lo.y, hi.x, hi.y};
}

// True when one element lies inside the other in the hierarchy, as a label does in its button. The
// added slash keeps "A/Btn" from counting as the parent of "A/Btn2/Text".
bool Related(const Box& a, const Box& b) {
    return a.path.rfind(b.path + "/", 0) == 0 || b.path.rfind(a.path + "/", 0) == 0;
}

// Buttons and labels the player sees now.
std::vector<Box> Controls(eng::Engine& engine) {
    std::vector<Box> out;
    for (auto* rt : engine.FindComponentsOfType<eng::UiRect>()) {
        eng::SceneObject* o = rt->Owner();
        // A control faded below 5 % by its canvas groups counts as unseen, so a panel that has
        // faded out but is still active does not disturb the result.
        if (!o->ActiveInHierarchy() || eng::CanvasGroup::EffectiveAlpha(o) < 0.05f) continue;
        if (o->Name() == "settingMask" || o->Path().find("__") != std::string::npos) continue;
        bool button = o->GetComponent<eng::Button>() != nullptr;
        auto* text = o->GetComponent<eng::Text>();
        // An object that is both button and text gives one box, marked as a button. A label with
        // no text has nothing to show and is left out.
        if (button || (text && !text->GetText().empty())) out.push_back(ScreenBox(o, button));
    }
    return out;
}

// Problems: controls off the screen, a button over another control. The top `notch` pixels
// count as off the screen.
std::vector<std::string> Problems(eng::Engine& engine, float notch = 0) {
    std::vector<std::string> out;
    float w = float(eng::Screen::Width()), h = float(eng::Screen::Height());
    auto boxes = Controls(engine);
    // Half a pixel of tolerance absorbs rounding. The notch narrows only the top: with 132 a
    // control may start at 131.5 but no higher.
    for (auto& b : boxes)
        if (b.x0 < -0.5f || b.y0 < notch - 0.5f || b.x1 > w + 0.5f || b.y1 > h + 0.5f)
            out.push_back(fmt::format("{} off the screen ({:.0f},{:.0f})-({:.0f},{:.0f})", b.path,
                                      b.x0, b.y0, b.x1, b.y1));
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            // Two labels may overlap, as may a button and its own contents; what remains is a
            // button against something unrelated.
            if (!(a.button || b.button) || Related(a, b)) continue;
            // Width of the shared strip, negative when the boxes are apart: 0 to 100 against 90 to
            // 200 gives 10, against 120 to 200 gives -20. Only boxes that share width and height
            // overlap.
            float ox = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
            float oy = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
            if (ox > 0.5f && oy > 0.5f) out.push_back(a.path + " overlaps " + b.path);
        }
    return out;
}

// An empty list gives an empty string, which the tests compare against; otherwise each problem
// stands on a line of its own.
std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (auto& x : v) s += "\n  " + x;
    return s;
}

struct Size {
    int w, h;
};
const Size SIZES[] = {{540, 960}, {720, 1280}, {1080, 2340}, {600, 800}, {1280, 720}};

struct PanelFit : ::testing::TestWithParam<std::tuple<Size, const char*>> {};

TEST_P(PanelFit, HomeInGameResultAndSettingsStayOnScreenWithoutOverlaps) {
    auto [size, scene] = GetParam();
    gametest::GameWorld world;
    eng::Screen::SetSize(size.w, size.h);  // after the engine, which starts at its own size
    // These answers must be in place before the scene loads. They bring out the optional buttons,
    // so the panels are checked at their fullest.
    for (const char* m : {"IsLeaderboardSupported", "IsNeedShowPrivacy", "IsNeedShowFeedBack",
                          "IsNeedShowMoreGame", "IsIncentivizedAdAvailableForTag"})
        world.bridge->SetResult(m, true);
    // Press and release go into separate frames, so the interface sees both. The assertion leaves
    // only this lambda, not the test around it.
    auto tap = [&](eng::SceneObject* o) {
        auto at = BotBase::UiCenter(o);
        ASSERT_TRUE(at) << o->Path();
        eng::Input::QueuePointerDown(*at);
        world.Frame();
        eng::Input::QueuePointerUp(*at);
        world.Frame();
    };
    world.engine->Scenes().LoadSceneNow(scene);
    world.Run(1.0);
    std::string where = fmt::format("{} at {}x{}", scene, size.w, size.h);
    EXPECT_EQ(Join(Problems(*world.engine)), "") << where << ", home panel";
    // Shows that the platform answers took effect; without the optional button the check above
    // would have passed on an emptier panel.
    ASSERT_NE(world.engine->FindObject("BtnMore"), nullptr) << "the home screen has more games";

    auto* menu = world.engine->FindComponentOfType<SettingUI>();
    ASSERT_NE(menu, nullptr);
    tap(menu->mSettingGo.Get());
    world.Run(0.5);
    ASSERT_EQ(menu->mImageList.size(), 9u);
    // The open menu is tested for the left, right and bottom edges only. It hangs down from the
    // settings button, so the bottom edge is the tight one on a low screen.
    for (auto& img : menu->mImageList) {
        Box b = ScreenBox(img->Owner(), true);
        EXPECT_TRUE(b.y1 <= float(size.h) && b.x1 <= float(size.w) && b.x0 >= 0)
            << where << ": " << b.path << " of the open menu is off the screen " << b.x0 << ","
            << b.y0 << " " << b.x1 << "," << b.y1;
    }
    // The menu is closed through its backdrop and given time to finish, so that the next tap meets
    // the home button and not the menu.
    tap(menu->mSettingMaskGo.Get());
    world.Run(0.5);

    auto* home = world.engine->FindComponentOfType<HomePanel>();
    ASSERT_NE(home, nullptr);
    tap(home->mHomeButton->Owner());
    world.Run(1.5);
    EXPECT_EQ(Join(Problems(*world.engine)), "") << where << ", in play";

    auto* win = world.engine->FindComponentOfType<WinPanel>(true);
    // The result panel is called up directly with three stars, so no level has to be won at each
    // screen size.
    win->ShowWithScore(3);
    world.Run(1.5);
    ASSERT_TRUE(win->mDoubleBtn && win->mDoubleBtn->Owner()->ActiveInHierarchy())
        << where << ": a video is ready, \"x2\" shows";
    EXPECT_EQ(Join(Problems(*world.engine)), "") << where << ", result panel";
    // Input is shared by the whole process; pointer state left here would carry over into the next
    // test.
    eng::Input::Reset();
}

// Gives names such as "GameScene1_540x960". Test names may hold only letters, digits and
// underscores and must differ, so every parameter goes into the name.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<Size, const char*>>& info) {
    const Size& size = std::get<0>(info.param);
    return fmt::format("{}_{}x{}", std::get<1>(info.param), size.w, size.h);
}

INSTANTIATE_TEST_SUITE_P(Screens, PanelFit,
                         ::testing::Combine(::testing::ValuesIn(SIZES),
                                            ::testing::Values("GameScene1", "GameScene2")),
                         CaseName);

// The structure stays in the part of the screen the panels leave free: at each size, for
// every layout of both modes, the screen rectangle around its pieces' boxes (projected
// through the orbiting camera at several moments) overlaps none of the home panel's
// controls before play nor the in-game panel's during it.
struct StructureFit : ::testing::TestWithParam<std::tuple<Size, const char*, int>> {};

// Every label, image and button the player sees now, backdrops aside.
std::vector<Box> PanelBoxes(eng::Engine& engine) {
    std::vector<Box> out;
    float w = float(eng::Screen::Width()), h = float(eng::Screen::Height());
    for (auto* rt : engine.FindComponentsOfType<eng::UiRect>()) {
        eng::SceneObject* o = rt->Owner();
        if (!o->ActiveInHierarchy() || eng::CanvasGroup::EffectiveAlpha(o) < 0.05f) continue;
        if (o->Name() == "Dim" || o->Name() == "settingMask") continue;
        if (o->Path().find("__") != std::string::npos) continue;  // the loading cover
        // Elements that neither draw nor take clicks, such as plain containers, may span the
        // structure without covering it.
        if (!o->GetComponent<eng::Text>() && !o->GetComponent<eng::Button>() &&
            !o->GetComponent<eng::Image>())
            continue;
        Box b = ScreenBox(o, false);
        // Both conditions must hold. At 540 x 960 a backdrop is wider than 486 and taller than 480
        // pixels, so a wide but low bar still counts as a panel.
        if (b.x1 - b.x0 > 0.9f * w && b.y1 - b.y0 > 0.5f * h) continue;  // a backdrop
        out.push_back(b);
    }
    return out;
}

// The screen rectangle around the boxes of what `layout` draws.
Box StructureBox(eng::SceneObject* layout) {
    // Starts inside out so that the first projected point sets every side. If nothing is drawn it
    // stays that way, and no panel can overlap it.
    Box s{"structure", false, 1e9f, 1e9f, -1e9f, -1e9f};
    eng::Camera* cam = eng::Camera::Main();
    for (auto* r : layout->GetComponentsInChildren<eng::MeshRendererBase>()) {
        if (!r->Enabled()) continue;
        eng::Bounds b = r->WorldBounds();
        // The three bits of i pick the corner: i = 5 is binary 101 and gives the largest x, the
        // smallest y and the largest z.
        for (int i = 0; i < 8; ++i) {
            glm::vec3 c((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                        (i & 4) ? b.max.z : b.min.z);
            glm::vec3 p = cam->WorldToScreenPoint(c);
            s.x0 = std::min(s.x0, p.x), s.y0 = std::min(s.y0, p.y);
            s.x1 = std::max(s.x1, p.x), s.y1 = std::max(s.y1, p.y);
        }
    }
    return s;
}

// Overlap is measured as in Problems, but with a tolerance of one pixel, and the report names both
// rectangles to show how far they intrude.
std::vector<std::string> Covered(eng::Engine& engine, eng::SceneObject* layout) {
    std::vector<std::string> out;
    Box s = StructureBox(layout);
    for (const Box& b : PanelBoxes(engine)) {
        float ox = std::min(s.x1, b.x1) - std::max(s.x0, b.x0);
        float oy = std::min(s.y1, b.y1) - std::max(s.y0, b.y0);
        if (ox > 1.f && oy > 1.f)
            out.push_back(
                fmt::format("{} ({:.0f},{:.0f})-({:.0f},{:.0f}) over the structure "
                            "({:.0f},{:.0f})-({:.0f},{:.0f})",
                            b.path, b.x0, b.y0, b.x1, b.y1, s.x0, s.y0, s.x1, s.y1));
    }
    return out;
}

TEST_P(StructureFit, TheStructureStaysBetweenThePanelsAsTheCameraTurns) {
    auto [size, scene, stage] = GetParam();
    gametest::GameWorld world;
    eng::Screen::SetSize(size.w, size.h);
    // The stage has to be stored before the scene loads, since loading builds the layout for it.
    eng::Prefs::SetInt("StageLevel", stage);
    world.engine->Scenes().LoadSceneNow(scene);
    world.Run(0.5);
    eng::SceneObject* layout = nullptr;
    // A scene has one of the two controllers. For stone the layout is the object that owns the
    // level property, which may be null; the assertion below stops the test then.
    if (auto* crash = world.engine->FindComponentOfType<CrashScene>())
        layout = crash->Layout();
    else if (auto* stone = world.engine->FindComponentOfType<StoneScene>())
        layout = stone->levelProperty ? stone->levelProperty->Owner() : nullptr;
    ASSERT_NE(layout, nullptr);
    std::string where = fmt::format("{} stage {} at {}x{}", scene, stage, size.w, size.h);
    // Looks at 0.5, 2.5, 4.5 and 6.5 s, each from another point of the camera's orbit.
    for (int look = 0; look < 4; ++look) {
        EXPECT_EQ(Join(Covered(*world.engine, layout)), "") << where << ", home, look " << look;
        world.Run(2.0);
    }
    auto* home = world.engine->FindComponentOfType<HomePanel>();
    ASSERT_NE(home, nullptr);
    home->OnHomeClick();
    world.Run(1.5);
    for (int look = 0; look < 2; ++look) {
        EXPECT_EQ(Join(Covered(*world.engine, layout)), "") << where << ", in play, look " << look;
        world.Run(2.0);
    }
}

// The range leaves out its upper end, so stages 1 to 5 run: 5 sizes, 2 scenes and 5 stages make 50
// cases.
INSTANTIATE_TEST_SUITE_P(
    Screens, StructureFit,
    ::testing::Combine(::testing::ValuesIn(SIZES), ::testing::Values("GameScene1", "GameScene2"),
                       ::testing::Range(1, 6)),
    [](const ::testing::TestParamInfo<std::tuple<Size, const char*, int>>& info) {
        const Size& size = std::get<0>(info.param);
        return fmt::format("{}_Stage{}_{}x{}", std::get<1>(info.param), std::get<2>(info.param),
                           size.w, size.h);
    });

TEST(PanelFitNotch, ASimulatedNotchKeepsTheTopControlsBelowIt) {
    // 1080 x 2340 with 132 px taken at the top and 102 at the bottom, as a phone reports it.
    {
        gametest::GameWorld world;
        eng::Screen::SetSize(1080, 2340);
        eng::Screen::SetSafeInsets(132, 102);
        world.bridge->SetResult("IsNeedShowMoreGame", true);
        world.engine->Scenes().LoadSceneNow("GameScene2");
        world.Run(1.0);
        EXPECT_EQ(Join(Problems(*world.engine, 132)), "");
        auto* menu = world.engine->FindComponentOfType<SettingUI>();
        Box b = ScreenBox(menu->mSettingGo.Get(), true);
        EXPECT_GT(b.y0, 132.0f) << "below the notch";
    }
    // The insets are static and outlive the world in the block above; left in place they would
    // shift the panels of later tests.
    eng::Screen::ClearSafeArea();
}

}  // namespace
