#pragma once
// Pointer events of the UI. A component receives an event by deriving from the matching
// receiver interface; the UI system delivers each event to the element under the pointer
// or, when that object has no receiver of that kind, to the nearest ancestor that has one
// (every active receiver component of that object gets it).

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace eng {

class SceneObject;

enum class UiEventKind {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    InitializePotentialDrag,
    BeginDrag,
    Drag,
    EndDrag,
    Drop,
    Scroll,
};
const char* UiEventKindName(UiEventKind k);
bool ParseUiEventKind(const char* name, UiEventKind& out);

struct PointerEventData {
    glm::vec2 position{0};       // screen pixels, origin top-left
    glm::vec2 delta{0};          // movement since the last event
    glm::vec2 pressPosition{0};  // where the press began
    glm::vec2 scrollDelta{0};
    Handle<SceneObject> pointerEnter;     // the element under the pointer
    Handle<SceneObject> pointerPress;     // the object that took the press (may be an ancestor)
    Handle<SceneObject> rawPointerPress;  // the element under the pointer at the press
    Handle<SceneObject> pointerDrag;      // the object that receives drag events
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
    double clickTime = 0;  // real time of the last click
};

struct PointerEnterReceiver {
    virtual ~PointerEnterReceiver() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct PointerExitReceiver {
    virtual ~PointerExitReceiver() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct PointerDownReceiver {
    virtual ~PointerDownReceiver() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct PointerUpReceiver {
    virtual ~PointerUpReceiver() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct PointerClickReceiver {
    virtual ~PointerClickReceiver() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct InitializePotentialDragReceiver {
    virtual ~InitializePotentialDragReceiver() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct BeginDragReceiver {
    virtual ~BeginDragReceiver() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct DragReceiver {
    virtual ~DragReceiver() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct EndDragReceiver {
    virtual ~EndDragReceiver() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct DropReceiver {
    virtual ~DropReceiver() = default;
    virtual void OnDrop(PointerEventData& e) = 0;
};
struct ScrollReceiver {
    virtual ~ScrollReceiver() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};

}  // namespace eng
