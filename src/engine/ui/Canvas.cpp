/*
 * Converts between screen pixels and canvas units, and combines the effect of the canvas groups
 * above an object. The conversions on Canvas all go through ScaleFactor, which is worked out from
 * the current screen size at each call, so nothing has to be refreshed after a resize. The three
 * static CanvasGroup queries share WalkGroups, which climbs from an object through its parents.
 */
#include "engine/ui/Canvas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/RectMask.h"

namespace eng {

ENG_REGISTER_COMPONENT(Canvas);
ENG_REGISTER_COMPONENT(CanvasGroup);
ENG_REGISTER_COMPONENT(RectMask);

void Canvas::Reflect(FieldVisitor& v) {
    v.Field("referenceResolution", referenceResolution);
    v.Enum("screenMatchMode", screenMatchMode, {"MatchWidthOrHeight", "Expand", "Shrink"});
    v.Field("matchWidthOrHeight", matchWidthOrHeight);
    v.Field("sortOrder", sortOrder);
}

// Rect() looks for the UiRect on this same object, so one is added here unless the object already
// has it.
void Canvas::OnCreate() {
    if (!Owner()->GetComponent<UiRect>()) Owner()->AddComponent<UiRect>();
}

// The lower limits of 1 keep the divisions and logarithms finite for an empty screen or reference.
// On a 1080 x 2400 screen with the default reference the ratios are 1 and 1.25: Expand gives 1,
// Shrink 1.25, and a blend of 0.5 about 1.118.
float Canvas::ScaleFactor() const {
    float sw = static_cast<float>(std::max(Screen::Width(), 1));
    float sh = static_cast<float>(std::max(Screen::Height(), 1));
    float rw = std::max(referenceResolution.x, 1.0f), rh = std::max(referenceResolution.y, 1.0f);
    if (screenMatchMode == ScreenMatchMode::Expand) return std::min(sw / rw, sh / rh);
    if (screenMatchMode == ScreenMatchMode::Shrink) return std::max(sw / rw, sh / rh);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Log-space blend: halfway between a screen twice as wide and one half as tall is 1.
    float logScale = std::log2(sw / rw) * (1 - m) + std::log2(sh / rh) * m;
    return std::exp2(logScale);
}

glm::vec2 Canvas::Size() const {
    float s = ScaleFactor();
    return {Screen::Width() / s, Screen::Height() / s};
}

// At scale 2 on a 2160 x 3840 screen, pixel (0, 0) becomes (-540, 960). CanvasToScreen is the
// exact inverse, so the two must change together.
glm::vec2 Canvas::ScreenToCanvas(glm::vec2 screen) const {
    float s = ScaleFactor();
    return {(screen.x - Screen::Width() * 0.5f) / s, (Screen::Height() * 0.5f - screen.y) / s};
}

glm::vec2 Canvas::CanvasToScreen(glm::vec2 c) const {
    float s = ScaleFactor();
    return {c.x * s + Screen::Width() * 0.5f, Screen::Height() * 0.5f - c.y * s};
}

ScreenRect Canvas::SafeArea() const {
    Screen::Rect r = Screen::SafeArea();
    float s = ScaleFactor();
    glm::vec2 size = Size();
    return {r.x / s - size.x * 0.5f, r.y / s - size.y * 0.5f, r.w / s, r.h / s};
}

// The climb goes on to the top instead of stopping at the first canvas, so the last one found is
// the outermost.
Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    for (SceneObject* o = Owner()->Parent(); o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

UiRect* Canvas::Rect() const {
    return Owner()->GetComponent<UiRect>();
}

// ---- CanvasGroup ---------------------------------------------------------------------------

void CanvasGroup::Reflect(FieldVisitor& v) {
    v.Field("alpha", alpha);
    v.Field("interactable", interactable);
    v.Field("blocksRaycasts", blocksRaycasts);
    v.Field("ignoreParentGroups", ignoreParentGroups);
}

void CanvasGroup::DumpState(nlohmann::json& out) const {
    out["alpha"] = alpha;
}

template <class F>
static void WalkGroups(const SceneObject* obj, F&& fn) {
    for (const SceneObject* o = obj; o; o = o->Parent()) {
        bool stop = false;
        for (auto* g : o->GetComponents<CanvasGroup>()) {
            if (!g->Enabled()) continue;
            fn(*g);
            stop = stop || g->ignoreParentGroups;
        }
        // Checked only after all groups on the object have run, so a group that ignores its
        // parents still counts itself and the others beside it. A disabled group is skipped along
        // with its flag.
        if (stop) return;
    }
}

float CanvasGroup::EffectiveAlpha(const SceneObject* obj) {
    float a = 1;
    // Two nested groups at 0.5 give 0.25. Clamping each factor first keeps an alpha above 1 from
    // making up for a faint parent.
    WalkGroups(obj, [&](const CanvasGroup& g) { a *= std::clamp(g.alpha, 0.0f, 1.0f); });
    return a;
}

bool CanvasGroup::EffectiveInteractable(const SceneObject* obj) {
    bool on = true;
    WalkGroups(obj, [&](const CanvasGroup& g) { on = on && g.interactable; });
    return on;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const SceneObject* obj) {
    bool on = true;
    WalkGroups(obj, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
    return on;
}

}  // namespace eng
