/*
 * Turns the raw pointer events of a GuiEvent into movement of the object's own rect and passes
 * them on through its Event_ callbacks. OnStart finds the rect, the GuiEvent and the canvas and
 * subscribes five handlers, which OnDestroy removes. StartPos carries the last pointer point from
 * BeginDrag through each Drag, while DownPos keeps the raw press position for the click test.
 */
#include "game/ui/toolkit/GuiDrag.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "game/ui/toolkit/GuiEvent.h"
#include "game/ui/toolkit/GuiTools.h"

namespace crumble {

ENG_REGISTER_COMPONENT(GuiDrag);

void GuiDrag::OnStart() {
    RectSelf = Owner()->GetComponent<eng::UiRect>();
    UIDrag = Owner()->GetComponent<GuiEvent>();
    if (eng::SceneObject* c = eng::Engine::Current().FindObject("Canvas"))
        TheCanvas = c->GetComponent<eng::Canvas>();
    GuiEvent* ev = UIDrag.Get();
    if (!ev) {
        eng::Log::Warn("GuiDrag on {}: no GuiEvent on the object, nothing to drag",
                       Owner()->Path());
        return;
    }
    ev->onBeginDrag.Subscribe(this, &GuiDrag::BeginDrag);
    ev->onDrag.Subscribe(this, &GuiDrag::Drag);
    ev->onPointerUp.Subscribe(this, &GuiDrag::PointerUp);
    ev->onPointerDown.Subscribe(this, &GuiDrag::PointerDown);
    ev->onPointerClick.Subscribe(this, &GuiDrag::Click);
}

void GuiDrag::OnDestroy() {
    // The handle is empty when OnStart found no GuiEvent, and then there is nothing to
    // unsubscribe.
    if (GuiEvent* ev = UIDrag.Get()) {
        ev->onBeginDrag.Unsubscribe(this, &GuiDrag::BeginDrag);
        ev->onDrag.Unsubscribe(this, &GuiDrag::Drag);
        ev->onPointerUp.Unsubscribe(this, &GuiDrag::PointerUp);
        ev->onPointerDown.Unsubscribe(this, &GuiDrag::PointerDown);
        ev->onPointerClick.Unsubscribe(this, &GuiDrag::Click);
    }
}

glm::vec2 GuiDrag::PositionConvert(eng::UiRect* tran, glm::vec2 pos) const {
    return GuiTools::PositionConvert(tran, pos, TheCanvas.Get());
}

void GuiDrag::PointerDown(eng::PointerEventData& e) {
    // Kept in screen pixels, unconverted, because Click compares it with another raw position.
    DownPos = e.position;
    if (Event_PointerDown)
        Event_PointerDown(RectSelf.Get(), PositionConvert(RectSelf.Get(), e.position));
}

void GuiDrag::BeginDrag(eng::PointerEventData& e) {
    // Taking the start point here, not at the press, means travel before the drag began doesn't
    // make the rect jump.
    StartPos = PositionConvert(RectSelf.Get(), e.position);
    if (Event_BeginDraging) Event_BeginDraging(RectSelf.Get(), StartPos);
}

void GuiDrag::Drag(eng::PointerEventData& e) {
    eng::UiRect* rt = RectSelf.Get();
    glm::vec2 local = PositionConvert(rt, e.position);
    // Adds only the step since the last event: from StartPos (10, 0) to local (14, 3) the rect
    // moves by (4, 3). Keeping the offset this way lets the rect be held at any point, not just
    // its anchor.
    if (rt) rt->SetAnchoredPosition(rt->AnchoredPosition() + (local - StartPos));
    StartPos = local;
    if (Event_Draging) Event_Draging(rt, local);
}

void GuiDrag::PointerUp(eng::PointerEventData& e) {
    // Raised on every pointer up, so listeners also get Event_DragEnd after a press that never
    // became a drag.
    if (Event_DragEnd) Event_DragEnd(RectSelf.Get(), PositionConvert(RectSelf.Get(), e.position));
}

void GuiDrag::Click(eng::PointerEventData& e) {
    // The comparison is exact, so a release even one pixel away from the press gives no
    // Event_Click.
    if (e.position == DownPos && Event_Click) Event_Click(RectSelf.Get());
}

}  // namespace crumble
