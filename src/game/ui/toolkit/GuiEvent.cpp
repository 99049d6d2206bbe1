/*
 * Fans each incoming event out to a matching callback. Pointer handlers run the EventTrigger base
 * first and then the callback; the navigation handlers at the end have no base step and go
 * straight to the callback.
 */
#include "game/ui/toolkit/GuiEvent.h"

#include "engine/core/ComponentRegistry.h"

namespace crumble {

ENG_REGISTER_COMPONENT(GuiEvent);

namespace {
template <class T>
void Raise(const GuiEvent::EventParam<T>& cb, T& e) {
    // An event nobody subscribed to has an empty callback, which is skipped. The data goes by
    // reference, so a handler's changes reach the caller.
    if (cb) cb(e);
}
}  // namespace

// The qualified EventTrigger:: call matters: a plain Method(e) would dispatch back to this
// override and recurse without end.
#define GUI_EVENT_POINTER(Method, Callback)           \
    void GuiEvent::Method(eng::PointerEventData& e) { \
        EventTrigger::Method(e);                      \
        Raise(Callback, e);                           \
    }
GUI_EVENT_POINTER(OnPointerEnter, onPointerEnter)
GUI_EVENT_POINTER(OnPointerExit, onPointerExit)
GUI_EVENT_POINTER(OnPointerDown, onPointerDown)
GUI_EVENT_POINTER(OnPointerUp, onPointerUp)
GUI_EVENT_POINTER(OnPointerClick, onPointerClick)
GUI_EVENT_POINTER(OnInitializePotentialDrag, onInitializePotentialDrag)
GUI_EVENT_POINTER(OnBeginDrag, onBeginDrag)
GUI_EVENT_POINTER(OnDrag, onDrag)
GUI_EVENT_POINTER(OnEndDrag, onEndDrag)
GUI_EVENT_POINTER(OnDrop, onDrop)
GUI_EVENT_POINTER(OnScroll, onScroll)
#undef GUI_EVENT_POINTER

void GuiEvent::OnMove(AxisEventData& e) {
    Raise(onMove, e);
}
void GuiEvent::OnCancel(BaseEventData& e) {
    Raise(onCancel, e);
}
void GuiEvent::OnSelect(BaseEventData& e) {
    Raise(onSelect, e);
}
void GuiEvent::OnDeselect(BaseEventData& e) {
    Raise(onDeselect, e);
}
void GuiEvent::OnSubmit(BaseEventData& e) {
    Raise(onSubmit, e);
}
void GuiEvent::OnUpdateSelected(BaseEventData& e) {
    Raise(onUpdateSelected, e);
}

}  // namespace crumble
