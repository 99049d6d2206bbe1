// The UI toolkit under a finger: press feedback, paged scrolling, the notch inset, sprite
// atlases, dragged elements and the more-games button.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Sprite.h"
#include "game/core/GameTest.h"
#include "game/ui/FinishPanel.h"
#include "game/ui/toolkit/BtnMore.h"
#include "game/ui/toolkit/CustomButton.h"
#include "game/ui/toolkit/GuiAtlas.h"
#include "game/ui/toolkit/GuiDrag.h"
#include "game/ui/toolkit/GuiEvent.h"
#include "game/ui/toolkit/GuiTools.h"
#include "game/ui/toolkit/PageView.h"
#include "game/ui/toolkit/SafeArea.h"

using namespace crumble;

namespace {

// The stage for the touch tests. Children are placed in canvas units while pointer positions are
// in screen pixels, so a button 200 units wide covers 100 pixels.
struct UiWorld {
    gametest::GameWorld world;
    eng::SceneObject* canvas = nullptr;

    UiWorld() {
        eng::Screen::SetSize(540, 960);
        canvas = eng::SceneObject::Create("Canvas");
        canvas->AddComponent<eng::Canvas>();  // 1080 x 1920 units: 2 units a pixel
    }
    // Input and the safe area are changed through static calls and outlive the world, so both are
    // put back here; otherwise leftover input or insets could reach the next test. The screen size
    // needs no reset because each UiWorld sets it anew.
    ~UiWorld() {
        eng::Input::Reset();
        eng::Screen::ClearSafeArea();
    }
    eng::SceneObject* Child(eng::SceneObject* parent, const char* name, glm::vec2 pos,
                            glm::vec2 size) {
        auto* o = eng::SceneObject::Create(name);
        o->SetParent(parent, false);
        auto* rt = o->AddComponent<eng::UiRect>();
        rt->SetAnchoredPosition(pos);
        rt->SetSize(size);
        return o;
    }
    void Frame() { world.Frame(); }
    // Each of these three helpers queues one event and then runs a frame, so press, move and
    // release are handled in separate frames, as with a real finger.
    void Down(glm::vec2 p) { eng::Input::QueuePointerDown(p), Frame(); }
    void Move(glm::vec2 p) { eng::Input::QueuePointerMove(p), Frame(); }
    void Up(glm::vec2 p) { eng::Input::QueuePointerUp(p), Frame(); }
    // Counts from the start of the world and is not reset between gestures, so the expected values
    // are running totals.
    size_t Pulses() const { return world.bridge->CallsTo("TapticImpact").size(); }
};

TEST(CustomButtonTest, PressSinksDragOffReleasesDragBackPressesReleaseClicksOnce) {
    UiWorld w;
    auto* go = w.Child(w.canvas, "Press", {0, 0}, {200, 100});  // screen 220..320 x 455..505
    go->AddComponent<eng::Image>();
    go->AddComponent<eng::Button>();
    auto* button = go->AddComponent<CustomButton>();
    int clicks = 0;
    // The counter's address serves as the subscriber's key, and the lambda counts through a
    // reference to it.
    button->onClick.Subscribe(static_cast<const void*>(&clicks), ED_Void::Fn([&] { ++clicks; }));
    w.Frame();
    // Read once a frame has run, as the reference for the later checks: a pressed button sits at
    // rest - 5, a released one at rest.
    float rest = go->LocalPosition().y;

    w.Down({270, 480});
    // The button needs time to move, so 0.1 s passes before its position is compared; this checks
    // where it settles, not a point on the way.
    w.world.Run(0.1);
    EXPECT_TRUE(button->mTouched);
    EXPECT_NEAR(go->LocalPosition().y, rest - 5, 1e-3f);
    EXPECT_EQ(w.Pulses(), 1u);
    EXPECT_EQ(w.world.bridge->CallsTo("TapticImpact")[0].args[0].AsInt(), 0) << "a light pulse";

    w.Move({270, 600});  // off the button
    w.Move({270, 700});
    w.world.Run(0.1);
    EXPECT_FALSE(button->mTouched);
    EXPECT_NEAR(go->LocalPosition().y, rest, 1e-3f);

    // 275, 482 lies inside the 220..320 by 455..505 area again, and the finger has not been lifted
    // since the first press.
    w.Move({275, 482});  // back onto it: pressed again, pulse again
    w.world.Run(0.1);
    EXPECT_TRUE(button->mTouched);
    EXPECT_EQ(w.Pulses(), 2u);
    EXPECT_NEAR(go->LocalPosition().y, rest - 5, 1e-3f);

    w.Up({275, 482});
    w.world.Run(0.1);
    // The button was pressed twice in this gesture, but only the release over it makes a click.
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->mTouched);
    EXPECT_NEAR(go->LocalPosition().y, rest, 1e-3f);
}

TEST(CustomButtonTest, ReleasingOffTheButtonDoesNotClick) {
    UiWorld w;
    auto* go = w.Child(w.canvas, "Press", {0, 0}, {200, 100});
    go->AddComponent<eng::Image>();
    auto* engineButton = go->AddComponent<eng::Button>();
    auto* button = go->AddComponent<CustomButton>();
    // The custom button and the engine button each have their own click event, so both are
    // counted: a release outside must stay silent on both.
    int clicks = 0, engineClicks = 0;
    button->onClick.Subscribe(static_cast<const void*>(&clicks), ED_Void::Fn([&] { ++clicks; }));
    engineButton->onClick.Subscribe(static_cast<const void*>(&engineClicks),
                                    eng::Action<>::Fn([&] { ++engineClicks; }));
    w.Frame();
    w.Down({270, 480});
    w.Move({270, 650});
    w.Move({270, 800});
    w.Up({270, 800});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(engineClicks, 0);
    EXPECT_FALSE(button->mTouched);
}

TEST(CustomButtonTest, TheFinishPanelsNextButtonPressesLikeEveryButton) {
    UiWorld w;
    auto* go = w.Child(w.canvas, "FinishPanel", {0, 0}, {1080, 1920});
    // The panel stays inactive until mNextBtn is set, so the reference is already there when the
    // panel is activated.
    go->SetActive(false);
    auto* panel = go->AddComponent<FinishPanel>();
    auto* next = w.Child(go, "Next", {0, 0}, {200, 100});
    next->AddComponent<eng::Image>();
    panel->mNextBtn = next->AddComponent<eng::Button>();
    go->SetActive(true);
    w.Frame();
    // The test itself adds only an engine Button to Next, so a CustomButton found here was added
    // by the panel's own set-up.
    ASSERT_NE(next->GetComponent<CustomButton>(), nullptr);
    w.Down({270, 480});
    EXPECT_TRUE(next->GetComponent<CustomButton>()->mTouched);
    w.Up({270, 480});
    EXPECT_FALSE(go->ActiveSelf()) << "and still hides the panel";
}

// Five pages of 540 units in a 540-unit view; page toggles below.
struct Pages {
    UiWorld w;
    PageView* view = nullptr;
    eng::ScrollRect* scroll = nullptr;
    // Page numbers in the order the view announced them.
    std::vector<int> changes;

    explicit Pages(int pages = 5) {
        auto* viewGo = w.Child(w.canvas, "PageView", {0, 0}, {540, 400});
        viewGo->AddComponent<eng::Image>();
        scroll = viewGo->AddComponent<eng::ScrollRect>();
        auto* content = w.Child(viewGo, "Content", {0, 0}, {540.0f * float(pages), 400});
        auto* crt = content->GetComponent<eng::UiRect>();
        // With anchors and pivot on the left edge at mid-height, the content's anchored x places
        // its left edge, and the strip of pages extends to the right from there.
        crt->anchorMin = crt->anchorMax = crt->pivot = {0, 0.5f};
        crt->SetAnchoredPosition({-270, 0});
        auto* grid = content->AddComponent<eng::GridLayoutGroup>();
        grid->cellSize = {540, 400};
        for (int i = 0; i < pages; ++i) w.Child(content, "Page", {0, 0}, {540, 400});
        scroll->content = crt;
        auto* toggles = w.Child(w.canvas, "Toggles", {0, -300}, {300, 40});
        auto* group = toggles->AddComponent<eng::ToggleGroup>();
        for (int i = 0; i < pages; ++i)
            w.Child(toggles, "Dot", {0, 0}, {40, 40})->AddComponent<eng::Toggle>()->group = group;
        // Created with its references set, as a scene loads it.
        viewGo->SetActive(false);
        view = viewGo->AddComponent<PageView>();
        view->itemConnect = grid;
        view->toggleGroup = toggles;
        view->scrollRect = scroll;
        view->m_dragNum = 1;
        viewGo->SetActive(true);
        // Subscribed after activation, so a page change raised while the view is being activated
        // is not recorded.
        view->OnPageChange.Subscribe(static_cast<const void*>(this),
                                     ED_Void_I::Fn([this](int p) { changes.push_back(p); }));
        w.Frame();
    }
    // Runs from 0 at the first page to 1 at the last. Five pages leave four steps between them, so
    // page 2 rests at 0.5 and neighbours are 0.25 apart.
    float Pos() { return scroll->HorizontalNormalizedPosition(); }
    // A drag of `pages` page widths over `seconds`, ending on release.
    void Drag(float pages, double seconds) {
        // The drag handlers are called directly with blank event data, bypassing pointer input.
        // What the view has to judge by is the time between the two calls and how far the scroll
        // position moved.
        eng::PointerEventData e;
        view->OnBeginDrag(e);
        w.world.Run(seconds);
        // m_pageAreaSize turns page widths into normalized scroll distance. The position jumps in
        // one step after the wait, since only the total distance and duration matter here.
        scroll->SetHorizontalNormalizedPosition(Pos() + pages * view->m_pageAreaSize);
        view->OnEndDrag(e);
        // One second lets the glide to the chosen page finish before the caller checks the
        // position.
        w.world.Run(1.0);
    }
};

TEST(PageViewTest, SlowDragsSnapByDistanceFlicksByTimeAndTheEndsClamp) {
    struct Case {
        int from;
        float pages;
        double seconds;
        int to;
    };
    // At 0.8 s, 0.3 of a page turns it and 0.05 does not; the same 0.05 within 0.2 s does, so a
    // quick flick counts whatever its length. The last two cases push past page 4 and before page
    // 0 and must stay where they are.
    for (Case c : {Case{2, 0.3f, 0.8, 3}, Case{2, 0.05f, 0.8, 2}, Case{2, 0.05f, 0.2, 3},
                   Case{2, -0.3f, 0.8, 1}, Case{4, 0.4f, 0.8, 4}, Case{0, -0.2f, 0.2, 0}}) {
        // A new view for each case, so no page or scroll position carries over from the one
        // before.
        Pages p;
        EXPECT_EQ(p.view->m_pageCount, 5);
        p.view->ChangePage(c.from, false);
        p.Drag(c.pages, c.seconds);
        EXPECT_EQ(p.view->GetPageNum(), c.to)
            << "from " << c.from << " by " << c.pages << " pages in " << c.seconds << " s";
        EXPECT_NEAR(p.Pos(), 0.25f * float(c.to), 1e-3f) << "glided onto the page";
        EXPECT_FALSE(p.view->scrollNeedMove);
    }
}

TEST(PageViewTest, PagingTogglesAndPageCounts) {
    Pages p;
    p.view->Paging(-3);
    EXPECT_EQ(p.view->GetPageNum(), 0) << "nothing before the first page";
    p.view->Paging(0);
    EXPECT_EQ(p.view->GetPageNum(), 1) << "zero goes forward";
    // The toggles follow the page: the new page's dot goes on and, being in one group, the old one
    // goes off.
    EXPECT_TRUE(p.view->mToggleList[1]->IsOn());
    EXPECT_FALSE(p.view->mToggleList[0]->IsOn());
    EXPECT_EQ(p.changes.back(), 1);

    // A 2 x 2 grid holds 4 items a page and a part-filled page counts as a whole one: 7 items need
    // 2 pages, 8 fill exactly 2, and 9 need a third.
    for (auto [items, pages] : {std::pair{7, 2}, {8, 2}, {9, 3}}) {
        p.view->InitManager(items, glm::vec2(2, 2), false);
        EXPECT_EQ(p.view->m_pageCount, pages) << items << " items";
    }
    p.view->InitManager(1, 0, false);
    EXPECT_FALSE(p.scroll->Enabled()) << "one page does not scroll";
}

TEST(SafeAreaTest, TheTopEdgeComesDownByHalfTheMissingHeightLessSeventy) {
    // The inset is half the missing height, divided by the canvas scale, less 70: (2436 - 2172) /
    // 2 - 70 = 62. With nothing missing the result is 0, not -70. At scale 0.5, 100 pixels become
    // 200 units, which leaves 130.
    EXPECT_FLOAT_EQ(SafeArea::TopInset(2436, 2172), 62) << "132 - 70";
    EXPECT_FLOAT_EQ(SafeArea::TopInset(1920, 1920), 0) << "no inset, nothing moves";
    EXPECT_FLOAT_EQ(SafeArea::TopInset(2000, 1900), -20) << "under 70 raises the edge";
    EXPECT_FLOAT_EQ(SafeArea::TopInset(960, 760, 0.5f), 130) << "pixels become canvas units";

    UiWorld w;
    // Only the sum of the two insets matters: (120 + 80) / 2 = 100 pixels. Taking the top inset
    // alone would give 240 - 70 = 170 units.
    eng::Screen::SetSafeInsets(120, 80);  // 200 px missing: 100 px = 200 units, less 70
    auto* panel = w.Child(w.canvas, "Panel", {0, 0}, {0, 0});
    // Stretched over the canvas, the panel's OffsetMax.y is its distance from the canvas top, and
    // a negative value means lower down.
    panel->GetComponent<eng::UiRect>()->StretchToParent();
    auto* area = panel->AddComponent<SafeArea>();
    w.Frame();
    EXPECT_FLOAT_EQ(area->AppliedInset(), 130);
    EXPECT_FLOAT_EQ(panel->GetComponent<eng::UiRect>()->OffsetMax().y, -130);
    EXPECT_FLOAT_EQ(panel->GetComponent<eng::UiRect>()->OffsetMin().y, 0) << "bottom stays";
}

TEST(GuiAtlasTest, SpritesComeFromTheNamedAtlasAndAreKept) {
    gametest::GameWorld world;
    // The atlas cache is static, so it is emptied before and after; otherwise sprites looked up by
    // one test would still be there in another.
    GuiAtlas::ResetStatics();
    auto a = GuiAtlas::GetSprite(GuiAtlas::AtlasType::Game, "share");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GuiAtlas::GetSprite(GuiAtlas::AtlasType::Game, "share"), a) << "the same sprite";
    EXPECT_FLOAT_EQ(a->Size().x, 84);
    EXPECT_NE(GuiAtlas::GetSprite(GuiAtlas::AtlasType::Background, "panel_bg"), nullptr);
    EXPECT_NE(GuiAtlas::GetSprite(GuiAtlas::AtlasType::PhysicsObject, "coin"), nullptr);
    EXPECT_EQ(GuiAtlas::GetSprite(GuiAtlas::AtlasType::Game, "nope"), nullptr);
    EXPECT_EQ(GuiAtlas::atlas[GuiAtlas::AtlasType::Game].sprites.count("nope"), 1u)
        << "a missing sprite is remembered as none";
    GuiAtlas::ResetStatics();
}

TEST(GuiToolsTest, ColoursAnglesAndOutlines) {
    EXPECT_EQ(GuiTools::colorHx16toRGB("#FF8000"), glm::vec4(1, 128 / 255.f, 0, 1));
    // In the short form each digit is doubled, with alpha last: 0, f, 0, 8 become 00, ff, 00, 88,
    // and hex 88 is 136.
    EXPECT_EQ(GuiTools::colorHx16toRGB("#0f08"), glm::vec4(0, 1, 0, 136 / 255.f));
    EXPECT_EQ(GuiTools::colorHx16toRGB("teal"), glm::vec4(0, 128 / 255.f, 128 / 255.f, 1));
    EXPECT_EQ(GuiTools::colorHx16toRGB("#12"), glm::vec4(0, 0, 1, 1)) << "unreadable: blue";
    EXPECT_EQ(GuiTools::colorHx16toRGB("not a colour"), glm::vec4(0, 0, 1, 1));

    // A positive angle about +z turns counter-clockwise: the x axis ends up on the y axis.
    glm::vec3 r = GuiTools::V3RotateAround({1, 0, 0}, 90, {0, 0, 1});
    EXPECT_NEAR(r.x, 0, 1e-5f);
    EXPECT_NEAR(r.y, 1, 1e-5f);
    glm::vec3 v = GuiTools::GetVerticalDir({0, 2, 0}, {0, 0, 0});  // up, turned -90: right
    EXPECT_NEAR(v.x, 1, 1e-5f);
    EXPECT_NEAR(v.y, 0, 1e-5f);

    // Four points round the circle, clockwise from the top, then the first three again, which
    // makes 7. Index 4 therefore repeats index 0, and index 6 repeats index 2.
    auto circle = GuiTools::GetDrawCircleCollider(50, 4);
    ASSERT_EQ(circle.size(), 7u);
    EXPECT_NEAR(circle[0].y, 50, 1e-4f);
    EXPECT_NEAR(circle[1].x, 50, 1e-4f);
    EXPECT_EQ(circle[4], circle[0]);
    EXPECT_EQ(circle[6], circle[2]);

    // Both measure the turn from the first point to the last about the middle one. Min takes the
    // short way, 90 degrees; Max goes the other way round, 90 - 360 = -270.
    EXPECT_NEAR(GuiTools::GetAngleMin({1, 0}, {0, 0}, {0, 1}), 90, 1e-4f);
    EXPECT_NEAR(GuiTools::GetAngleMax({1, 0}, {0, 0}, {0, 1}), -270, 1e-4f);
    // Width 2 puts each side 1 unit from the path. The outline runs out along the upper side and
    // back along the lower one, so the path's start supplies both the first and the last corner.
    auto band = GuiTools::TrajectoryCreatePolygonCollider({{0, 0}, {10, 0}}, 2);
    ASSERT_EQ(band.size(), 4u);
    EXPECT_EQ(band[0], glm::vec2(0, 1));
    EXPECT_EQ(band[3], glm::vec2(0, -1));
}

TEST(GuiDragTest, FollowsTheFingerAndClicksOnlyWithoutMoving) {
    UiWorld w;
    auto* go = w.Child(w.canvas, "Card", {0, 0}, {200, 200});  // 2 units a pixel
    go->AddComponent<eng::Image>();
    go->AddComponent<GuiEvent>();
    auto* drag = go->AddComponent<GuiDrag>();
    int clicks = 0, ends = 0;
    drag->Event_Click.Subscribe(static_cast<const void*>(&clicks),
                                ED_1Param<eng::UiRect*>::Fn([&](eng::UiRect*) { ++clicks; }));
    drag->Event_DragEnd.Subscribe(
        static_cast<const void*>(&ends),
        ED_2Param<eng::UiRect*, glm::vec2>::Fn([&](eng::UiRect*, glm::vec2) { ++ends; }));
    w.Frame();
    w.Down({270, 480});
    w.Up({270, 480});
    EXPECT_EQ(clicks, 1);

    w.Down({270, 480});
    w.Move({290, 480});
    w.Move({320, 470});
    w.Up({320, 470});
    EXPECT_EQ(clicks, 1) << "a drag is no click";
    // The counter is not reset after the tap, so this total covers both gestures.
    EXPECT_EQ(ends, 2);
    glm::vec2 at = go->GetComponent<eng::UiRect>()->AnchoredPosition();
    // From the drag's start (past the threshold, at 290) to 320, 470: 30 px right, 10 px up.
    EXPECT_NEAR(at.x, 60, 0.01f);
    // Screen y grows downwards and anchored y upwards, so going from 480 to 470 moves the card up
    // by 10 pixels, or +20 units.
    EXPECT_NEAR(at.y, 20, 0.01f);
}

TEST(BtnMoreTest, GoneWithoutAPageAndTwoQuickTapsOpenItOnce) {
    for (bool hasPage : {false, true}) {
        UiWorld w;
        // The bridge's answer is set before the button exists, so it is ready whenever the button
        // asks.
        w.world.bridge->SetResult("IsNeedShowMoreGame", hasPage);
        auto* go = w.Child(w.canvas, "BtnMore", {0, 0}, {200, 200});
        go->AddComponent<eng::Image>();
        go->AddComponent<eng::Button>();
        go->AddComponent<BtnMore>();
        // The button's object may be destroyed during the frames below. The handle can still be
        // asked whether it is alive, where the raw pointer would dangle.
        eng::Handle<eng::SceneObject> h(go);
        w.Frame();
        w.Frame();
        EXPECT_EQ(h.IsAlive(), hasPage);
        if (!hasPage) continue;
        w.Down({270, 480});
        w.Up({270, 480});
        // The second tap starts in the frame right after the first release, too soon to open the
        // page again.
        w.Down({270, 480});
        w.Up({270, 480});
        EXPECT_EQ(w.world.bridge->CallsTo("MoreGameClick").size(), 1u);
    }
}

}  // namespace
