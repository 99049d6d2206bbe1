/*
 * Shows one card at a time above the game, with a title, a line, and optionally a picture and a
 * closing hint. Show builds the object tree and keeps its root in mRoot, which Close, Tick and
 * Reset all work on. The card goes away when it is tapped, when Tick finds its time is up, or when
 * another Show replaces it.
 */
#include "native/desktop/PageOverlay.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace crumble::desktop {

namespace {
// Above the game's canvases, below the simulated ads.
constexpr int PAGE_SORT_ORDER = 31000;

eng::SceneObject* UiChild(eng::SceneObject* parent, const char* name, glm::vec2 anchor,
                          glm::vec2 size) {
    auto* o = eng::SceneObject::Create(name);
    o->SetParent(parent, false);
    auto* rt = o->AddComponent<eng::UiRect>();
    // Equal anchors pin the child to one point of its parent, so `size` is its own size and does
    // not follow the parent's.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->SetSize(size);
    return o;
}

void PageLabel(eng::SceneObject* parent, const char* name, const std::string& text, int size,
               glm::vec2 anchor, glm::vec2 box) {
    auto* t = UiChild(parent, name, anchor, box)->AddComponent<eng::Text>();
    t->style.fontSize = size;
    t->style.bold = true;
    t->style.alignment = eng::TextAnchor::MiddleCenter;
    t->SetColor({1, 1, 1, 1});
    // Labels must not catch taps, or the button on the card beneath would miss them.
    t->raycastTarget = false;
    t->SetText(text);
}
}  // namespace

void PageOverlay::Show(const std::string& title, const std::string& line,
                       std::shared_ptr<eng::Texture2D> picture, const std::string& closeHint) {
    // Runs before the engine check, so an earlier card is dropped even when no new one can be
    // built.
    Close();
    if (!eng::Engine::HasCurrent()) return;
    auto* root = eng::SceneObject::Create("__page_overlay__");
    eng::MakePersistent(root);
    auto* canvas = root->AddComponent<eng::Canvas>();
    canvas->sortOrder = PAGE_SORT_ORDER;
    canvas->screenMatchMode = eng::ScreenMatchMode::Expand;
    root->AddComponent<eng::UiRect>();

    auto* shade = UiChild(root, "Shade", {0.5f, 0.5f}, {0, 0});
    // Replaces the zero size given above: the shade covers the whole canvas.
    shade->GetComponent<eng::UiRect>()->StretchToParent();
    auto* shadeImage = shade->AddComponent<eng::Image>();
    shadeImage->SetColor({0.06f, 0.07f, 0.12f, 0.45f});
    shadeImage->raycastTarget = false;

    // The card grows by this much to make room for the hint: 420 becomes 500 without a picture,
    // 1240 becomes 1320 with one.
    const float hintHeight = closeHint.empty() ? 0.0f : 80.0f;
    auto* card =
        UiChild(root, "Card", {0.5f, 0.5f}, {900, (picture ? 1240.0f : 420.0f) + hintHeight});
    auto* cardImage = card->AddComponent<eng::Image>();
    cardImage->SetColor({0.16f, 0.18f, 0.28f, 1});
    // The card takes the tap that closes it; the shade around it lets taps through.
    auto* button = card->AddComponent<eng::Button>();
    button->targetGraphic = cardImage;
    button->onClick.Subscribe(this, &PageOverlay::Close);
    PageLabel(card, "Title", title, 72, {0.5f, 1}, {860, 130});
    // Child(0) and Child(1) rely on the title and the line being the first two children created; a
    // child added before them would be moved instead.
    card->Child(0)->GetComponent<eng::UiRect>()->SetAnchoredPosition({0, -90});
    PageLabel(card, "Line", line, 40, {0.5f, 1}, {860, 90});
    card->Child(1)->GetComponent<eng::UiRect>()->SetAnchoredPosition({0, -190});
    if (picture && !picture->IsDestroyed()) {
        // Fits the picture into 820 by 940 with its proportions kept. At 1080x1920, w is about 529
        // and stays; at 1920x1080, w would be about 1671, so h shrinks to about 461 and w becomes
        // 820. The max guards against dividing by a zero height.
        float h = 940, w = h * float(picture->Width()) / float(std::max(1, picture->Height()));
        if (w > 820) {
            // h has to be scaled first, while w still holds the unclamped width.
            h *= 820 / w;
            w = 820;
        }
        auto* pic = UiChild(card, "Picture", {0.5f, 0}, {w, h});
        // Measured from the card's bottom edge: with a hint and h at 940 this is 40 + 80 + 470 =
        // 590.
        pic->GetComponent<eng::UiRect>()->SetAnchoredPosition({0, 40 + hintHeight + h * 0.5f});
        auto* raw = pic->AddComponent<eng::RawImage>();
        raw->texture = std::move(picture);
        raw->raycastTarget = false;
    }
    if (!closeHint.empty()) {
        auto* hint = UiChild(card, "CloseHint", {0.5f, 0}, {860, 60});
        hint->GetComponent<eng::UiRect>()->SetAnchoredPosition({0, 60});
        auto* t = hint->AddComponent<eng::Text>();
        t->style.fontSize = 34;
        t->style.alignment = eng::TextAnchor::MiddleCenter;
        t->SetColor({0.78f, 0.82f, 0.92f, 1});
        t->raycastTarget = false;
        t->SetText(closeHint);
    }
    mRoot = root;
    mTitle = title;
    mLine = line;
    mCloseHint = closeHint;
    mStart = eng::Time::RealtimeSinceStartup();
}

void PageOverlay::Close() {
    if (mRoot) eng::Destroy(mRoot.Get());
    // With the handle empty, a second Close or a later Tick does nothing.
    mRoot.Reset();
}

void PageOverlay::Tick() {
    if (mRoot && eng::Time::RealtimeSinceStartup() - mStart >= SECONDS) Close();
}

// Only forgets the card and destroys nothing, unlike Close: after a change of engine the old
// object is no longer this overlay's to destroy.
void PageOverlay::Reset() {
    mRoot.Reset();
}

}  // namespace crumble::desktop
