/*
 * Scrolls a content rect by changing its anchored position relative to a viewport. Range()
 * measures how far the content is shifted and how much larger it is than the view; Normalized()
 * turns that into a position from 0 to 1, and SetNormalized() does the reverse. A drag stores its
 * starting points in OnBeginDrag(), and OnDrag() works out the position from them, then clamps it
 * through the same pair.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

namespace eng {

ENG_REGISTER_COMPONENT(ScrollRect);

void ScrollRect::Reflect(FieldVisitor& v) {
    v.Field("content", content);
    v.Field("viewport", viewport);
    v.Field("horizontal", horizontal);
    v.Field("vertical", vertical);
}

void ScrollRect::OnCreate() {
    if (!Owner()->GetComponent<UiRect>()) Owner()->AddComponent<UiRect>();
}

UiRect* ScrollRect::View() const {
    // Without a separate viewport, the object's own rect is the view.
    return viewport ? viewport.Get() : Owner()->GetComponent<UiRect>();
}

bool ScrollRect::Range(int axis, float& contentMin, float& range) {
    UiRect* c = content.Get();
    UiRect* vp = View();
    if (!c || !vp) return false;
    c->Sync();
    // The content's min corner in the viewport's space (content is a descendant of it,
    // unrotated and unscaled, as scroll content is).
    glm::vec4 p = glm::inverse(vp->Owner()->LocalToWorld()) * c->Owner()->LocalToWorld() *
                  glm::vec4(c->Rect().Min(), 0, 1);
    ScreenRect vr = vp->Rect();
    contentMin = axis == 0 ? p.x - vr.x : p.y - vr.y;
    // Negative when the content is smaller than the view, so callers have to handle that case.
    range = axis == 0 ? c->Size().x - vr.w : c->Size().y - vr.h;
    return true;
}

float ScrollRect::Normalized(int axis) {
    float cmin, range;
    // With nothing to scroll the position reads 0, which also avoids dividing by zero.
    if (!Range(axis, cmin, range) || range <= 0.0001f) return 0;
    // Content of 500 in a view of 200 has a range of 300; shifted by -150 it reads 0.5. At 0 the
    // left or bottom edges meet, so 1 is the top of a vertical list.
    return -cmin / range;
}

void ScrollRect::SetNormalized(int axis, float v) {
    float cmin, range;
    if (!Range(axis, cmin, range)) return;
    // With no range to scroll, the min edges are lined up whatever v is.
    float want = -std::max(range, 0.0f) * v;
    glm::vec2 ap = content->AnchoredPosition();
    // Moves by the difference from the measured position, so the content's anchors and pivot need
    // not be known.
    ap[axis] += want - cmin;
    content->SetAnchoredPosition(ap);
}

float ScrollRect::HorizontalNormalizedPosition() {
    return Normalized(0);
}
void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    SetNormalized(0, v);
}
float ScrollRect::VerticalNormalizedPosition() {
    return Normalized(1);
}
void ScrollRect::SetVerticalNormalizedPosition(float v) {
    SetNormalized(1, v);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    mDragging = false;
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    UiRect* vp = View();
    // From the press point, so the content stays under the finger across the drag threshold.
    if (!content || !vp || !vp->ScreenToLocal(e.pressPosition, mPointerStart)) return;
    // Both starting points stay fixed during the drag, and the pointer is taken in the viewport's
    // space, which does not move with the content.
    mContentStart = content->AnchoredPosition();
    mDragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    UiRect* vp = View();
    glm::vec2 local;
    if (!mDragging || !content || !vp || !vp->ScreenToLocal(e.position, local)) return;
    glm::vec2 d = local - mPointerStart;
    // Always start plus total movement, not a sum of steps, so an earlier clamp leaves no error
    // behind when the pointer comes back.
    glm::vec2 ap = mContentStart;
    if (horizontal) ap.x += d.x;
    if (vertical) ap.y += d.y;
    content->SetAnchoredPosition(ap);
    // Clamped at the content's edges.
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? !horizontal : !vertical) continue;
        // Measured after the move above, because Normalized() reads the content's current place; a
        // locked axis is left alone.
        float n = Normalized(axis);
        if (n < 0 || n > 1) SetNormalized(axis, std::clamp(n, 0.0f, 1.0f));
    }
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    mDragging = false;
}

}  // namespace eng
