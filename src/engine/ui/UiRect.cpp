/*
 * Resolves the anchors, pivot and size delta of one UI element into a size, a local position and a
 * transform to canvas space. Sizes are worked out anew at each query by walking up the parent
 * rects, so none is stored that could go stale. Positions run both ways through Sync, which writes
 * the object's local position but first adopts one set from outside. A root canvas takes its size
 * from the Canvas and its position is left alone.
 */
#include "engine/ui/UiRect.h"

#include <nlohmann/json.hpp>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace eng {

ENG_REGISTER_COMPONENT(UiRect);

void UiRect::DumpState(nlohmann::json& out) const {
    // Follows a direct move of the object (a position tween) as the accessor does.
    glm::vec2 p = const_cast<UiRect*>(this)->AnchoredPosition();
    out["anchoredPosition"] = {p.x, p.y};
    glm::vec2 size = Size();
    out["size"] = {size.x, size.y};
}

void UiRect::Reflect(FieldVisitor& v) {
    // Clones copy the current anchored position, not the one the file gave.
    if (mSynced) mAnchoredPosition = AnchoredPosition();
    v.Field("anchorMin", anchorMin);
    v.Field("anchorMax", anchorMax);
    v.Field("pivot", pivot);
    v.Field("anchoredPosition", mAnchoredPosition);
    v.Field("sizeDelta", sizeDelta);
}

UiRect* UiRect::ParentRect() const {
    SceneObject* p = Owner() ? Owner()->Parent() : nullptr;
    return p ? p->GetComponent<UiRect>() : nullptr;
}

Canvas* UiRect::GetCanvas() const {
    return Owner() ? Owner()->GetComponentInParent<Canvas>() : nullptr;
}

// Example: anchors 0 to 1 in a parent 800 wide with a size delta of -20 give 780. Without a parent
// rect the size delta is the whole size.
glm::vec2 UiRect::Size() const {
    if (Owner()) {
        if (auto* c = Owner()->GetComponent<Canvas>(); c && !ParentRect()) return c->Size();
    }
    UiRect* p = ParentRect();
    glm::vec2 ps = p ? p->Size() : glm::vec2(0);
    return (anchorMax - anchorMin) * ps + sizeDelta;
}

ScreenRect UiRect::Rect() const {
    glm::vec2 s = Size();
    glm::vec2 pv = pivot;
    if (Owner() && Owner()->GetComponent<Canvas>() && !ParentRect()) pv = glm::vec2(0.5f);
    return {-pv.x * s.x, -pv.y * s.y, s.x, s.y};
}

// A parent 200 wide with pivot 0.5 runs from -100 to 100, so anchors 0.25 and 0.5 lie at -50 and
// 0, and a pivot of 0.5 picks -25.
glm::vec2 UiRect::AnchorReference() const {
    UiRect* p = ParentRect();
    if (!p) return glm::vec2(0);
    ScreenRect pr = p->Rect();
    glm::vec2 ps(pr.w, pr.h);
    glm::vec2 lo = pr.Min() + anchorMin * ps;
    glm::vec2 hi = pr.Min() + anchorMax * ps;
    return glm::mix(lo, hi, pivot);
}

void UiRect::Sync() {
    SceneObject* o = Owner();
    if (!o) return;
    if (o->GetComponent<Canvas>() && !ParentRect()) {
        mSynced = true;
        return;  // a root canvas is the space itself
    }
    glm::vec2 ref = AnchorReference();
    glm::vec3 local = o->LocalPosition();
    // Someone moved the object directly (a position tween): adopt it as the new anchored
    // position.
    if (mSynced && glm::vec2(local) != mAppliedLocal) mAnchoredPosition = glm::vec2(local) - ref;
    glm::vec2 want = ref + mAnchoredPosition;
    if (glm::vec2(local) != want) o->SetLocalPosition({want.x, want.y, local.z});
    // Kept to tell an outside move from our own. When only the reference shifts, the local
    // position still equals this value, so the anchored position holds and the object moves.
    mAppliedLocal = want;
    mSynced = true;
}

glm::vec2 UiRect::AnchoredPosition() {
    Sync();
    return mAnchoredPosition;
}

void UiRect::SetAnchoredPosition(glm::vec2 p) {
    // Settles any outside move first; otherwise the Sync below would take that move for the newer
    // value and overwrite p.
    Sync();
    mAnchoredPosition = p;
    Sync();
}

void UiRect::SetSize(glm::vec2 size) {
    UiRect* p = ParentRect();
    glm::vec2 ps = p ? p->Size() : glm::vec2(0);
    sizeDelta = size - (anchorMax - anchorMin) * ps;
}

glm::vec2 UiRect::OffsetMin() {
    return AnchoredPosition() - sizeDelta * pivot;
}
glm::vec2 UiRect::OffsetMax() {
    return AnchoredPosition() + sizeDelta * (glm::vec2(1) - pivot);
}

// Moves the bottom-left corner and leaves the top-right where it is. With pivot 0.5, size 100 and
// position 0, changing -50 to -30 gives size 80 and position 10, so the other edge stays at 50.
void UiRect::SetOffsetMin(glm::vec2 v) {
    glm::vec2 ap = AnchoredPosition();
    glm::vec2 offset = v - (ap - sizeDelta * pivot);
    sizeDelta -= offset;
    SetAnchoredPosition(ap + offset * (glm::vec2(1) - pivot));
}

void UiRect::SetOffsetMax(glm::vec2 v) {
    glm::vec2 ap = AnchoredPosition();
    glm::vec2 offset = v - (ap + sizeDelta * (glm::vec2(1) - pivot));
    sizeDelta += offset;
    SetAnchoredPosition(ap + offset * pivot);
}

void UiRect::StretchToParent() {
    anchorMin = glm::vec2(0);
    anchorMax = glm::vec2(1);
    sizeDelta = glm::vec2(0);
    // Comes last because the reference point depends on the new anchors. The pivot is unchanged,
    // and the parent is filled whatever its value.
    SetAnchoredPosition(glm::vec2(0));
}

glm::mat4 UiRect::LocalToCanvas() const {
    Canvas* c = GetCanvas();
    if (!c || !Owner()) return glm::mat4(1);
    // The root canvas object's local space is canvas space.
    SceneObject* root = c->RootCanvas()->Owner();
    if (root == Owner()) return glm::mat4(1);
    return glm::affineInverse(root->LocalToWorld()) * Owner()->LocalToWorld();
}

void UiRect::CanvasCorners(glm::vec2 out[4]) const {
    ScreenRect r = Rect();
    glm::mat4 m = LocalToCanvas();
    glm::vec2 pts[4] = {{r.x, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}};
    for (int i = 0; i < 4; ++i) out[i] = glm::vec2(m * glm::vec4(pts[i], 0, 1));
}

bool UiRect::ScreenToLocal(glm::vec2 screen, glm::vec2& local) const {
    Canvas* c = GetCanvas();
    if (!c) return false;
    glm::vec2 cp = c->RootCanvas()->ScreenToCanvas(screen);
    glm::mat4 m = LocalToCanvas();
    // Intersect the canvas-space ray along z with this element's plane.
    glm::vec3 origin(m[3]);
    glm::vec3 ax(m[0]), ay(m[1]);
    glm::vec3 n = glm::cross(ax, ay);
    // Also catches an element scaled to zero in x or y, before the division by n.z and the matrix
    // inverse.
    if (std::abs(n.z) < 1e-8f) return false;
    glm::vec3 p(cp, 0);
    float t = glm::dot(origin - p, n) / n.z;
    p.z += t;
    glm::vec4 l = glm::inverse(m) * glm::vec4(p, 1);
    local = glm::vec2(l);
    return true;
}

bool UiRect::ContainsScreenPoint(glm::vec2 screen) const {
    glm::vec2 local;
    return ScreenToLocal(screen, local) && Rect().Contains(local);
}

}  // namespace eng
