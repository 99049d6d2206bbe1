#pragma once
// A UI element the finger drags around: on its object's GuiEvent it follows drags in its
// parent's space and reports press, drag start, drag, release and clean clicks (a click
// whose press did not move) with its rect and the pointer's point in the parent's space.
// Needs a GuiEvent on the same object and a scene object named "Canvas" with a canvas.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/UiEvents.h"
#include "game/EventDelegates.h"

namespace eng {
class Canvas;
class UiRect;
}  // namespace eng

namespace crumble {

class GuiEvent;

class GuiDrag : public eng::Component {
    ENG_COMPONENT(GuiDrag)
public:
    eng::Handle<eng::Canvas> TheCanvas;
    eng::Handle<eng::UiRect> RectSelf;
    eng::Handle<GuiEvent> UIDrag;
    ED_2Param<eng::UiRect*, glm::vec2> Event_PointerDown, Event_BeginDraging, Event_Draging,
        Event_DragEnd;
    ED_1Param<eng::UiRect*> Event_Click;
    glm::vec2 DownPos{0};
    glm::vec2 StartPos{0};

    // The screen point `pos` (pixels, top-left origin) in the local space of `tran`'s parent
    // rect (of `tran` itself when it has no parent rect).
    glm::vec2 PositionConvert(eng::UiRect* tran, glm::vec2 pos) const;

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void PointerDown(eng::PointerEventData& e);
    void BeginDrag(eng::PointerEventData& e);
    void Drag(eng::PointerEventData& e);
    void PointerUp(eng::PointerEventData& e);
    void Click(eng::PointerEventData& e);
};

}  // namespace crumble
