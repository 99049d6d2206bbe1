#include "game/ui/toolkit/SafeArea.h"

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace crumble {

ENG_REGISTER_COMPONENT(SafeArea);

float SafeArea::TopInset(float screenHeight, float safeHeight, float pixelsPerUnit) {
    // Screen pixels become canvas units before the margin comes off: the rect's offsets are
    // canvas units, and a phone's canvas is rarely one pixel per unit.
    float inset = (screenHeight - safeHeight) * 0.5f / (pixelsPerUnit > 0 ? pixelsPerUnit : 1);
    if (inset > 0) inset -= STATUS_BAR_MARGIN;
    return inset;
}

void SafeArea::DumpState(nlohmann::json& out) const {
    out["appliedInset"] = mApplied;
}

void SafeArea::OnStart() {
    auto* rt = Owner()->GetComponent<eng::UiRect>();
    if (!rt) return;
    eng::Canvas* canvas = rt->GetCanvas();
    float ppu = canvas ? canvas->RootCanvas()->ScaleFactor() : 1;
    float inset = TopInset(float(eng::Screen::Height()), eng::Screen::SafeArea().h, ppu);
    glm::vec2 top = rt->OffsetMax();
    rt->SetOffsetMax({top.x, top.y - inset});
    mApplied = inset;
}

}  // namespace crumble
