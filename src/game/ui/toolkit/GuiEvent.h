#pragma once
// The engine's event trigger with one subscribable callback per event: each handler runs the
// trigger's configured entries first, then the callback when somebody subscribed, with the
// event's data. The pointer UI raises the pointer kinds; move, submit, cancel, select,
// deselect and update-selected come from keyboard or pad navigation, which the game's
// one-finger UI does not drive, so only code raises them (OnMove, OnSubmit, ...).

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/ui/EventTrigger.h"

namespace crumble {

// Base data of a navigation event.
struct BaseEventData {
    eng::Handle<eng::SceneObject> selectedObject;
};
enum class MoveDirection { Left, Up, Right, Down, None };
struct AxisEventData : BaseEventData {
    glm::vec2 moveVector{0};
    MoveDirection moveDir = MoveDirection::None;
};

class GuiEvent : public eng::EventTrigger {
    ENG_COMPONENT(GuiEvent)
public:
    template <class T>
    using EventParam = eng::Action<T&>;

    EventParam<eng::PointerEventData> onBeginDrag, onDrag, onEndDrag, onDrop,
        onInitializePotentialDrag, onScroll;
    EventParam<eng::PointerEventData> onPointerClick, onPointerDown, onPointerUp, onPointerEnter,
        onPointerExit;
    EventParam<AxisEventData> onMove;
    EventParam<BaseEventData> onCancel, onSelect, onDeselect, onSubmit, onUpdateSelected;

    void OnPointerEnter(eng::PointerEventData& e) override;
    void OnPointerExit(eng::PointerEventData& e) override;
    void OnPointerDown(eng::PointerEventData& e) override;
    void OnPointerUp(eng::PointerEventData& e) override;
    void OnPointerClick(eng::PointerEventData& e) override;
    void OnInitializePotentialDrag(eng::PointerEventData& e) override;
    void OnBeginDrag(eng::PointerEventData& e) override;
    void OnDrag(eng::PointerEventData& e) override;
    void OnEndDrag(eng::PointerEventData& e) override;
    void OnDrop(eng::PointerEventData& e) override;
    void OnScroll(eng::PointerEventData& e) override;
    void OnMove(AxisEventData& e);
    void OnCancel(BaseEventData& e);
    void OnSelect(BaseEventData& e);
    void OnDeselect(BaseEventData& e);
    void OnSubmit(BaseEventData& e);
    void OnUpdateSelected(BaseEventData& e);
};

}  // namespace crumble
