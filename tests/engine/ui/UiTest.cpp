/*
 * Exercises the UI by numbers, not pictures: it builds elements, steps frames, and reads back
 * rects, meshes, atlas pixels, dumped state and click counters. The fixture gives each test a
 * fresh engine and one canvas, with helpers that place elements and turn canvas points into screen
 * pixels. Pointer helpers queue an event and then step a frame, so its effects can be checked as
 * soon as they return. Screen size and input are reached through static calls, so the constructor
 * sets the one and the destructor resets the other.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/Template.h"
#include "engine/input/Input.h"
#include "engine/runner/Script.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTweens.h"

using namespace eng;

namespace {

// Frame counts in the tests follow from this step: 24 frames are 0.4 s, 6 frames are 0.1 s.
constexpr double FRAME = 1.0 / 60.0;

// A portrait phone screen at half the reference resolution: one canvas unit is half a pixel.
struct UiTest : ::testing::Test {
    // As a member it is built before the constructor body creates the canvas, and destroyed only
    // after the destructor body has run, so both bodies work with a live engine.
    Engine engine;
    SceneObject* canvasObj = nullptr;
    Canvas* canvas = nullptr;

    UiTest() {
        Screen::SetSize(540, 960);
        canvasObj = SceneObject::Create("Canvas");
        canvas = canvasObj->AddComponent<Canvas>();
    }
    // Input is used through static functions and not through the engine member, so a pointer left
    // pressed by one test could otherwise reach the next.
    ~UiTest() override { Input::Reset(); }

    // Builds an element under the given parent, or under the canvas when none is passed. Anchors
    // and pivot stay at their defaults, which centre: pos is the offset of the element's centre
    // from the parent's centre, so {0, 0} with size {200, 100} spans x from -100 to 100. Tests
    // that need other anchors change them afterwards and set the position again.
    SceneObject* Element(const char* name, glm::vec2 pos, glm::vec2 size,
                         SceneObject* parent = nullptr) {
        SceneObject* o = SceneObject::Create(name);
        o->SetParent(parent ? parent : canvasObj, false);
        auto* rt = o->AddComponent<UiRect>();
        rt->sizeDelta = size;
        rt->SetAnchoredPosition(pos);
        return o;
    }
    // Counts clicks through the caller's int. Its address is both the subscription key and the
    // target of the increment, so the int must stay alive for as long as frames can deliver
    // clicks.
    Button* MakeButton(const char* name, glm::vec2 pos, glm::vec2 size, int* clicks) {
        SceneObject* o = Element(name, pos, size);
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        b->onClick.Subscribe(static_cast<const void*>(clicks),
                             Action<>::Fn([clicks] { ++*clicks; }));
        return b;
    }
    // Screen pixel (top-left origin) of a canvas point.
    glm::vec2 Px(glm::vec2 canvasPoint) { return canvas->CanvasToScreen(canvasPoint); }
    // Tweens, layout groups and queued input are advanced by whole frames here, so a test has to
    // step before it reads their results.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Step(FRAME);
    }
    // One event and one frame per call: a press, a move and a release made with these helpers fall
    // in three separate frames, in that order.
    void Down(glm::vec2 p) { Input::QueuePointerDown(p), Step(); }
    void MoveTo(glm::vec2 p) { Input::QueuePointerMove(p), Step(); }
    void Up(glm::vec2 p) { Input::QueuePointerUp(p), Step(); }
};

TEST_F(UiTest, CanvasScalesFromThePortraitReference) {
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
    EXPECT_EQ(canvas->Size(), glm::vec2(1080, 1920));
    // A wider screen with width matched keeps 1080 units across.
    Screen::SetSize(1080, 1620);
    canvas->matchWidthOrHeight = 0;
    // Width matched: 1080 pixels over 1080 reference units gives a scale of 1.
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f);
    canvas->matchWidthOrHeight = 1;
    // Height matched: the scale becomes 1620 / 1920 = 0.84375, so the canvas is 1920 units tall
    // and 1080 / 0.84375 = 1280 wide.
    EXPECT_FLOAT_EQ(canvas->Size().y, 1920.0f);
    Screen::SetSize(540, 960);
    // Back at 540 x 960 both axes give 0.5, so the match value left at 1 makes no difference.
    // Canvas space has its origin at the screen's centre with y up, so the top-left pixel is
    // (-540, 960).
    EXPECT_EQ(canvas->ScreenToCanvas({270, 480}), glm::vec2(0));
    EXPECT_EQ(canvas->ScreenToCanvas({0, 0}), glm::vec2(-540, 960));
}

TEST_F(UiTest, AnchorsPivotAndStretch) {
    // A top bar stretched across, 200 high, hanging from the top edge.
    SceneObject* bar = Element("Bar", {0, 0}, {0, 200});
    auto* rt = bar->GetComponent<UiRect>();
    // With the anchors apart on x, the width is the parent's 1080 plus a sizeDelta of 0. With them
    // together on y, the height is sizeDelta's 200 alone.
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    // The position is set again because it is measured from the anchors and pivot, which have just
    // changed since Element placed the bar.
    rt->SetAnchoredPosition({0, 0});
    EXPECT_EQ(rt->Size(), glm::vec2(1080, 200));
    glm::vec2 c[4];
    rt->CanvasCorners(c);
    EXPECT_EQ(c[0], glm::vec2(-540, 760));  // bottom-left
    EXPECT_EQ(c[2], glm::vec2(540, 960));   // top-right
    // The safe-area fitter lowers the top edge through the offsets.
    rt->SetOffsetMax(rt->OffsetMax() - glm::vec2(0, 62));
    rt->CanvasCorners(c);
    // Only the top edge moves, 960 - 62 = 898. The bottom stays at 760, so the bar is now 138 high
    // and not merely shifted down.
    EXPECT_EQ(c[2], glm::vec2(540, 898));
    EXPECT_EQ(c[0], glm::vec2(-540, 760));

    // Moving the object directly (a local-position tween) moves the anchored position.
    SceneObject* child = Element("Child", {10, 20}, {50, 50}, bar);
    child->SetLocalPosition(child->LocalPosition() + glm::vec3(0, -5, 0));
    // The two positions have to stay in step: 20 - 5 = 15 on y, with x untouched.
    EXPECT_EQ(child->GetComponent<UiRect>()->AnchoredPosition(), glm::vec2(10, 15));
}

TEST_F(UiTest, PointerOverButtonAndClickReachesListener) {
    int clicks = 0;
    MakeButton("Start", {0, -300}, {400, 160}, &clicks);
    glm::vec2 on = Px({0, -300}), off = Px({0, 300});
    // The button spans y from -380 to -220, so (0, 300) is over the bare canvas, which does not
    // count as UI by itself.
    MoveTo(off);
    EXPECT_FALSE(UiSystem::IsPointerOverUI());
    MoveTo(on);
    EXPECT_TRUE(UiSystem::IsPointerOverUI());
    Down(on);
    // A press alone is no click; the listener runs on the release.
    EXPECT_EQ(clicks, 0);
    Up(on);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, PressDragOffAndReleaseOutsideGivesNoClick) {
    int clicks = 0;
    Button* b = MakeButton("Next", {0, 0}, {300, 120}, &clicks);
    Down(Px({0, 0}));
    EXPECT_TRUE(b->IsPressed());
    // Still inside: the button reaches 150 units sideways and 60 up from its centre. The next
    // move, to y = 400, leaves it while the press is held.
    MoveTo(Px({60, 40}));
    MoveTo(Px({0, 400}));  // off the button
    Up(Px({0, 400}));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b->IsPressed());
    // Dragging back on before the release still clicks.
    Down(Px({0, 0}));
    MoveTo(Px({0, 400}));
    MoveTo(Px({10, 10}));
    Up(Px({10, 10}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, TopMostTargetWinsAndGroupsCanLetThePointerThrough) {
    int back = 0, front = 0;
    MakeButton("Back", {0, 0}, {600, 600}, &back);
    // Same parent and same centre as Back but created later, so Front lies on top where they
    // overlap.
    Button* f = MakeButton("Front", {0, 0}, {200, 200}, &front);
    glm::vec2 p = Px({0, 0});
    Down(p), Up(p);
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
    // A transparent-to-pointer group on the front button: the click goes through.
    auto* group = f->Owner()->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    Down(p), Up(p);
    EXPECT_EQ(back, 1);
    // A non-interactable group stops clicks but still takes the pointer.
    group->blocksRaycasts = true;
    group->interactable = false;
    Down(p), Up(p);
    // Front is still at 1 from the first click, which also shows that the click passed through to
    // Back did not count here. Back stays at 1 because the non-interactable group swallows the
    // pointer instead of handing it down.
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 1);
    EXPECT_TRUE(UiSystem::IsPointerOverUI());
    // A higher canvas is on top of everything below.
    SceneObject* overlay = SceneObject::Create("Overlay");
    overlay->AddComponent<Canvas>()->sortOrder = 10;
    SceneObject* mask = SceneObject::Create("Mask");
    mask->SetParent(overlay, false);
    // The stretch comes after parenting, as it fits the rect to the overlay and makes it cover the
    // test point.
    mask->AddComponent<Image>()->Rect()->StretchToParent();
    Step();
    EXPECT_EQ(engine.GetSystem<UiSystem>()->Raycast(p), mask);
}

TEST_F(UiTest, FillTweenReachesTargetAndRestartsFromCurrentValue) {
    SceneObject* barObj = Element("Bar", {0, 0}, {600, 60});
    auto* bar = barObj->AddComponent<Image>();
    bar->type = ImageType::Filled;
    bar->SetFillAmount(0);
    // Starts a fill from whatever amount the bar shows now. The old tween is killed first,
    // otherwise two tweens would write the same amount.
    auto fillTo = [&](float to) {
        Tween::Kill(bar);  // a running fill stops where it is
        UiTween::FillAmount(bar, to, 0.4f);
    };
    fillTo(0.45f);
    Step(24);  // 0.4 s
    EXPECT_FLOAT_EQ(bar->FillAmount(), 0.45f);
    fillTo(1.0f);
    // A quarter of the 0.4 s run, so the bar is caught between 0.45 and 1 when the next fill
    // replaces this one.
    Step(6);
    float mid = bar->FillAmount();
    EXPECT_GT(mid, 0.45f);
    fillTo(0.5f);
    Step();
    EXPECT_NEAR(bar->FillAmount(), mid, 0.05f);  // no jump back to 0.45 or 0
    // With the single frame before, 25 frames have passed for a 24-frame tween, so the end value
    // must be reached exactly.
    Step(24);
    EXPECT_FLOAT_EQ(bar->FillAmount(), 0.5f);
    nlohmann::json dump;
    bar->DumpState(dump);
    EXPECT_FLOAT_EQ(dump["fillAmount"].get<float>(), 0.5f);
}

TEST_F(UiTest, FilledImageGeometryFollowsTheAmount) {
    SceneObject* o = Element("Fill", {0, 0}, {200, 100});
    auto* img = o->AddComponent<Image>();
    img->type = ImageType::Filled;
    img->SetFillAmount(0.25f);
    UiMesh mesh;
    img->Populate(mesh);
    float maxX = -1e9f;
    for (auto& v : mesh.batches[0].triangles) maxX = std::max(maxX, v.position.x);
    EXPECT_FLOAT_EQ(maxX, -50.0f);  // a quarter of 200 from the left edge at -100
    // Radial: half a turn covers half of the rect's area.
    img->fillMethod = FillMethod::Radial360;
    img->SetFillAmount(0.5f);
    // Emptied so that batches[0] is the radial geometry and not the horizontal fill left from the
    // first Populate.
    mesh.batches.clear();
    img->Populate(mesh);
    float area = 0;
    auto& t = mesh.batches[0].triangles;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        glm::vec2 a = t[i].position, b = t[i + 1].position, c = t[i + 2].position;
        // Half the cross product of two edges is a triangle's area; the absolute value makes the
        // winding irrelevant. The sum equals the covered area only if triangles do not overlap.
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    EXPECT_NEAR(area, 200 * 100 * 0.5f, 1.0f);
}

TEST_F(UiTest, LatinAndChineseTextGetGlyphsFromTheirFonts) {
    struct Case {
        const char* text;
        const char* fontFile;
    };
    for (Case c : {Case{"LEVEL 12", "DejaVuSans-Bold"}, Case{"关卡", "WenQuanYiMicroHei"}}) {
        SceneObject* o = Element("Label", {0, 0}, {600, 120});
        auto* label = o->AddComponent<Text>();
        label->style.bold = true;
        label->style.fontSize = 64;
        label->style.alignment = TextAnchor::MiddleCenter;
        label->SetText(c.text);
        const TextLayoutResult& layout = label->Layout();
        size_t visible = 0;
        // Counts bytes, which is right for ASCII only: "LEVEL 12" gives 7, as the space gets no
        // quad. A hanzi takes three bytes in UTF-8, so the Chinese case is set to 2 by hand on the
        // next line.
        for (char ch : std::string(c.text)) visible += ch != ' ';
        if (std::string(c.text) == "关卡") visible = 2;
        ASSERT_EQ(layout.glyphs.size(), visible) << c.text;
        const auto& pages = FontLibrary::Get().Pages();
        for (const GlyphQuad& q : layout.glyphs) {
            EXPECT_NE(FontLibrary::Get().Face(q.face).file.find(c.fontFile), std::string::npos)
                << c.text << ": " << FontLibrary::Get().Face(q.face).file;
            EXPECT_GT(q.max.x - q.min.x, 5.0f);
            EXPECT_GT(q.max.y - q.min.y, 10.0f);
            // The atlas holds coverage for the glyph.
            int x0 = int(q.uv.x * AtlasPage::SIZE), y0 = int(q.uv.y * AtlasPage::SIZE);
            // The uv holds the box's low corner in x, y and its high corner in z, w, as fractions
            // of the page; times SIZE they become pixel bounds, the high one exclusive.
            int x1 = int(q.uv.z * AtlasPage::SIZE), y1 = int(q.uv.w * AtlasPage::SIZE);
            int inked = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    inked += pages[q.page].pixels[y * AtlasPage::SIZE + x] > 128;
            EXPECT_GT(inked, 10) << c.text;
        }
        // Centred: the block sits around the rect's centre.
        float lo = 1e9f, hi = -1e9f;
        for (auto& q : layout.glyphs) lo = std::min(lo, q.min.x), hi = std::max(hi, q.max.x);
        EXPECT_NEAR((lo + hi) * 0.5f, 0.0f, 8.0f) << c.text;
        UiMesh mesh;
        label->outlineWidth = 3;
        label->Populate(mesh);
        // Two triangles per quad and two layers: 7 visible glyphs give 28 triangles, 2 give 8.
        EXPECT_EQ(mesh.TriangleCount(), visible * 2 * 2);  // the outline, made once, + the fill
        // The outline's raster reaches the outline width past the glyph's box on every side.
        const GlyphQuad& q0 = layout.glyphs[0];
        const AtlasGlyph& ring =
            FontLibrary::Get().OutlineGlyph(q0.face, q0.codepoint, q0.pixelSize, q0.bold, 3, 1);
        const AtlasGlyph& g =
            FontLibrary::Get().Glyph(q0.face, q0.codepoint, q0.pixelSize, q0.bold);
        // For an outline of 3 the raster grows by 4 pixels on each side, hence 8 in both
        // dimensions, and the bearing moves 4 left and 4 up to keep the ring centred on the glyph.
        EXPECT_EQ(ring.size, g.size + glm::ivec2(8)) << c.text;
        EXPECT_EQ(ring.bearing, g.bearing + glm::vec2(-4, 4)) << c.text;
        nlohmann::json dump;
        label->DumpState(dump);
        EXPECT_EQ(dump["text"], c.text);
    }
    // The shipped Latin face keeps its kerning pairs.
    int latin = FontLibrary::Get().FaceFor("", true, U'A');
    EXPECT_LT(FontLibrary::Get().Kerning(latin, U'A', U'V', 64), -1.0f);
}

// The shipped faces hold only the characters the game expects; anything else (Thai, Korean,
// a traditional-only hanzi, an emoji from a manifest) must still take a place on the line and
// show the replacement glyph, in regular and bold.
TEST_F(UiTest, CharactersNoShippedFaceHasShowTheReplacementGlyph) {
    FontLibrary& lib = FontLibrary::Get();
    for (bool bold : {false, true}) {
        int latin = lib.FaceFor("", bold, U'A');
        ASSERT_GE(latin, 0);
        ASSERT_TRUE(lib.Covers(latin, FontLibrary::REPLACEMENT));
        // Kept as a copy, so the comparison does not depend on what later Glyph calls do to the
        // library's storage.
        const AtlasGlyph replacement = lib.Glyph(latin, FontLibrary::REPLACEMENT, 40, bold);
        // An empty replacement would make the pixel loops below run zero times and pass without
        // comparing anything.
        ASSERT_GT(replacement.size.x, 0);
        for (char32_t missing : {U'\u0E01', U'\uD55C', U'\u9F98', U'\U0001F600'}) {
            int face = lib.FaceFor("", bold, missing);
            // A character that no face covers falls back to the Latin face, whose replacement
            // glyph is then drawn.
            EXPECT_EQ(face, latin) << std::hex << uint32_t(missing);
            for (size_t f = 0; f < lib.FaceCount(); ++f)
                EXPECT_FALSE(lib.Covers(int(f), missing)) << std::hex << uint32_t(missing);
            const AtlasGlyph& g = lib.Glyph(face, missing, 40, bold);
            EXPECT_EQ(g.size, replacement.size);
            EXPECT_FLOAT_EQ(g.advance, replacement.advance);
            const auto& pages = lib.Pages();
            // The two glyphs may sit at different places or on different pages, so each is indexed
            // from its own page and pos, row by row with SIZE pixels to a row.
            for (int y = 0; y < g.size.y; ++y)
                for (int x = 0; x < g.size.x; ++x)
                    ASSERT_EQ(
                        pages[g.page].pixels[(g.pos.y + y) * AtlasPage::SIZE + g.pos.x + x],
                        pages[replacement.page].pixels[(replacement.pos.y + y) * AtlasPage::SIZE +
                                                       replacement.pos.x + x]);
        }
    }
    // In a label the unknown character is a glyph between its neighbours.
    SceneObject* o = Element("Label", {0, 0}, {600, 120});
    auto* label = o->AddComponent<Text>();
    label->style.fontSize = 40;
    label->SetText("A\u0E01\u5173B");  // A, a Thai letter, a hanzi the Chinese face has, B
    const TextLayoutResult& layout = label->Layout();
    // One glyph per code point: the string is 8 bytes long but holds 4 characters, and the unknown
    // one must not be dropped.
    ASSERT_EQ(layout.glyphs.size(), 4u);
    EXPECT_GT(layout.glyphs[1].max.x - layout.glyphs[1].min.x, 5.0f);
    EXPECT_GT(layout.glyphs[1].min.x, layout.glyphs[0].max.x - 1.0f);
    EXPECT_NE(layout.glyphs[2].face, layout.glyphs[0].face);  // 关 from the Chinese face
    EXPECT_EQ(layout.glyphs[3].face, layout.glyphs[0].face);
}

TEST_F(UiTest, TextWrapsAndBestFitShrinks) {
    SceneObject* o = Element("Tip", {0, 0}, {300, 400});
    auto* label = o->AddComponent<Text>();
    label->style.fontSize = 40;
    label->SetText("No video is ready yet, try again later");
    EXPECT_GT(label->Layout().lineCount, 2);
    EXPECT_FALSE(label->Layout().overflows);
    label->SetText("看完视频可以获得更多金币奖励");
    EXPECT_GE(label->Layout().lineCount, 2);  // Chinese breaks between characters
    // Without wrapping the 14 hanzi have to fit on one line. At size 40 they need roughly 560
    // units against a width of 300, so best fit has to go well below 40.
    label->style.wrap = false;
    label->bestFit = true;
    label->minSize = 10;
    label->maxSize = 80;
    // Laying out is what picks the best-fit size, so it comes before UsedFontSize is read.
    label->Layout();
    EXPECT_LT(label->UsedFontSize(), 40);
    EXPECT_FALSE(label->Layout().overflows);
}

TEST_F(UiTest, GridLayoutPlacesCellsInRows) {
    SceneObject* grid = Element("Grid", {0, 0}, {400, 400});
    auto* g = grid->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 20};
    // Left 5 and top 7; the other two sides are 0.
    g->padding = {5, 0, 7, 0};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 3;
    std::vector<UiRect*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(Element("Cell", {0, 0}, {1, 1}, grid)->GetComponent<UiRect>());
    Step();
    // Five cells at three to a row fill one row and start a second.
    EXPECT_EQ(g->GridSize(), glm::ivec2(3, 2));
    glm::vec2 c[4];
    cells[4]->CanvasCorners(c);  // row 1, column 1; the grid's top-left is (-200, 200)
    // Cell 4 is in row 4 / 3 = 1 and column 4 % 3 = 1. One column on is 100 + 10 = 110 and one row
    // down is 50 + 20 = 70, which gives (-85, 123).
    EXPECT_EQ(c[1], glm::vec2(-200 + 5 + 110, 200 - 7 - 70));
    EXPECT_EQ(cells[4]->Size(), glm::vec2(100, 50));
}

TEST_F(UiTest, RowAndColumnLayoutsStackChildrenAlongTheirAxis) {
    // Top-left corners in canvas units; the group's own top-left is (-w/2, h/2).
    struct Case {
        bool horizontal;
        TextAnchor align;
        glm::vec2 first, second;
    };
    // Upper left starts at (-200 + 5, 100 - 7) = (-195, 93); the second child follows at -195 +
    // 100 + 10 = -85 in a row, or 93 - 50 - 10 = 33 in a column. The centred row is 100 + 10 + 150
    // = 260 wide, leaving 135 of 395, so it starts 67.5 further in at -127.5. The centred column
    // is 140 high, leaving 53 of 193, so it starts 26.5 lower at 66.5.
    const Case cases[] = {
        {true, TextAnchor::UpperLeft, {-195, 93}, {-85, 93}},
        {false, TextAnchor::UpperLeft, {-195, 93}, {-195, 33}},
        // Centred in the padded area (395 x 193), and on the cross axis the smaller child
        // sits in the middle of the bigger one.
        {true, TextAnchor::MiddleCenter, {-127.5f, 21.5f}, {-17.5f, 36.5f}},
        {false, TextAnchor::MiddleCenter, {-47.5f, 66.5f}, {-72.5f, 6.5f}},
    };
    for (const Case& k : cases) {
        SceneObject* group = Element("Group", {0, 0}, {400, 200});
        // Spacing is set through the concrete type, padding and alignment through this base
        // pointer, so both layouts share the rest of the loop.
        LayoutGroup* g;
        if (k.horizontal) {
            auto* h = group->AddComponent<HorizontalLayoutGroup>();
            h->spacing = 10;
            g = h;
        } else {
            auto* v = group->AddComponent<VerticalLayoutGroup>();
            v->spacing = 10;
            g = v;
        }
        g->padding = {5, 0, 7, 0};
        g->childAlignment = k.align;
        auto* a = Element("A", {0, 0}, {100, 50}, group)->GetComponent<UiRect>();
        auto* b = Element("B", {0, 0}, {150, 80}, group)->GetComponent<UiRect>();
        Step();
        glm::vec2 c[4];
        a->CanvasCorners(c);
        EXPECT_EQ(c[1], k.first) << (k.horizontal ? "row " : "column ") << int(k.align);
        b->CanvasCorners(c);
        EXPECT_EQ(c[1], k.second) << (k.horizontal ? "row " : "column ") << int(k.align);
        Destroy(group);
        Step();
    }
}

TEST_F(UiTest, ScrollViewDragsContentWithinItsEdges) {
    SceneObject* view = Element("Scroll", {0, 0}, {500, 300});
    view->AddComponent<Image>();
    auto* scroll = view->AddComponent<ScrollRect>();
    SceneObject* contentObj = Element("Content", {0, 0}, {2000, 300}, view);
    auto* content = contentObj->GetComponent<UiRect>();
    // Anchored and pivoted at the left edge, the content has x = 0 at the start and x = -1500 at
    // the end, since 2000 units scroll through a 500-unit view.
    content->anchorMin = content->anchorMax = {0, 0.5f};
    content->pivot = {0, 0.5f};
    content->SetAnchoredPosition({0, 0});
    scroll->content = content;
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.0f, 1e-5);
    scroll->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(content->AnchoredPosition().x, -750.0f, 1e-3);
    scroll->SetHorizontalNormalizedPosition(0);
    // Drag left by 300 units: a fifth of the 1500-unit range.
    Down(Px({100, 0}));
    for (int x = 100; x >= -200; x -= 50) MoveTo(Px({float(x), 0}));
    Up(Px({-200, 0}));
    EXPECT_NEAR(content->AnchoredPosition().x, -300.0f, 1.0f);
    // 300 of the 1500 units is 0.2.
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.2f, 0.01f);
    // Dragging right past the start stops at the edge.
    Down(Px({-200, 0}));
    // This drag covers 440 units, but the content is only 300 from its start, so the last 140 must
    // have no effect.
    for (int x = -200; x <= 240; x += 40) MoveTo(Px({float(x), 0}));
    Up(Px({240, 0}));
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.0f, 1e-4);
    // Disabled, it ignores drags.
    scroll->SetEnabled(false);
    Down(Px({100, 0}));
    for (int x = 100; x >= -200; x -= 50) MoveTo(Px({float(x), 0}));
    Up(Px({-200, 0}));
    // The same leftward drag gave 0.2 before; now the content stays where the previous drag left
    // it.
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.0f, 1e-4);
}

TEST_F(UiTest, ToggleGroupKeepsOneOn) {
    SceneObject* groupObj = Element("Dots", {0, 0}, {300, 50});
    auto* group = groupObj->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        // The dots sit at x = -100, 0 and 100, so the tap at the canvas centre further down lands
        // on the middle one.
        SceneObject* dot = Element("Dot", {-100.0f + 100 * i, 0}, {40, 40}, groupObj);
        dot->AddComponent<Image>();
        auto* t = dot->AddComponent<Toggle>();
        t->group = group;
        toggles.push_back(t);
    }
    toggles[0]->SetIsOn(true);
    // Switching one on switches off the one that was on; the caller does not have to clear it.
    toggles[2]->SetIsOn(true);
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[2]->IsOn());
    toggles[2]->SetIsOn(false);  // the last one on stays on
    EXPECT_TRUE(toggles[2]->IsOn());
    Down(Px({0, 0})), Up(Px({0, 0}));
    EXPECT_TRUE(toggles[1]->IsOn());
    EXPECT_FALSE(toggles[2]->IsOn());
}

// An event trigger relays configured entries by method name; listeners get the event data.
struct Relay : Component {
    ENG_COMPONENT(Relay)
    int clicks = 0;
    void OnCreate() override {
        // Makes the method reachable by the name that the template's entry carries. The relay is
        // added after the template is instantiated, so the name has to be resolved when the event
        // fires, not when the entry is loaded.
        RegisterMethod("OnMaskClick", [this] { ++clicks; });
    }
};

TEST_F(UiTest, EventTriggerEntriesFromDataAndCode) {
    std::vector<std::string> errors;
    auto tpl = Template::Parse(R"({ "objects": [ { "name": "settingMask", "components": [
        { "type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
        { "type": "Image", "color": [0, 0, 0, 0.04] },
        { "type": "EventTrigger", "entries": [ { "event": "PointerClick", "method": "OnMaskClick" } ] } ] } ] })",
                               "mask.json", &errors);
    ASSERT_TRUE(tpl) << (errors.empty() ? "" : errors[0]);
    // Anchors from 0 to 1 with no sizeDelta make the mask fill the canvas, so each point pressed
    // below hits it.
    SceneObject* mask = tpl->InstantiateRoot(canvasObj);
    auto* relay = mask->AddComponent<Relay>();
    std::vector<std::string> seen;
    auto* trigger = mask->GetComponent<EventTrigger>();
    // The listeners capture the test's locals by reference, so no frame may deliver events to the
    // trigger once those are gone.
    trigger->AddListener(UiEventKind::PointerDown, [&](PointerEventData& e) {
        seen.push_back("down");
        EXPECT_EQ(e.pointerEnter.Get(), mask);
    });
    trigger->AddListener(UiEventKind::BeginDrag,
                         [&](PointerEventData&) { seen.push_back("begin"); });
    trigger->AddListener(UiEventKind::EndDrag, [&](PointerEventData&) { seen.push_back("end"); });
    Down(Px({300, 300})), Up(Px({300, 300}));
    EXPECT_EQ(relay->clicks, 1);
    // The move of 100 canvas units, 50 pixels here, turns the press into a drag. The first press
    // did not move and so added only its "down".
    Down(Px({0, 0})), MoveTo(Px({0, 100})), Up(Px({0, 100}));
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "down", "begin", "end"}));
    // A drag that the pressed object takes itself still ends in a click (a draggable element
    // tells them apart by the press position).
    EXPECT_EQ(relay->clicks, 2);
}

}  // namespace

// Registered outside the unnamed namespace, whose names remain visible in the rest of the file.
ENG_REGISTER_COMPONENT(Relay);

TEST_F(UiTest, ScriptTapOnAUiPathClicksTheButton) {
    int clicks = 0;
    MakeButton("Play", {200, -300}, {300, 120}, &clicks);
    engine.Step(FRAME);
    ScriptPlayer script;
    std::string err;
    // Loading succeeds although the second path names no object: paths are looked up when the tap
    // is played, not when the script is parsed.
    ASSERT_TRUE(script.Load(
        R"([{"t": 0, "tap_ui": "Canvas/Play"}, {"t": 0, "tap_ui": "Canvas/Missing"}])", err))
        << err;
    for (int i = 0; i < 4; ++i) {
        // Fed before the step, so that input the script queues is there for the frame about to
        // run.
        script.Feed(engine, engine.Clock().time);
        engine.Step(FRAME);
    }
    EXPECT_EQ(clicks, 1);
    // The missing target is reported as a problem and does not stop the script or undo the tap
    // that worked.
    ASSERT_EQ(script.Problems().size(), 1u);
    EXPECT_NE(script.Problems()[0].find("Canvas/Missing"), std::string::npos);
}
