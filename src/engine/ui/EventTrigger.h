#pragma once
// A component that turns pointer events on its object into calls: entries from data name a
// method (registered with Component::RegisterMethod on a component of the same object) per
// event kind, and code adds listeners. Subclasses extend the handlers (call the base first
// so that the configured entries still run).
//
// Field: "entries": [ { "event": "PointerClick", "method": "OnMaskClick" }, ... ] with the
// event kinds PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick,
// InitializePotentialDrag, BeginDrag, Drag, EndDrag, Drop, Scroll.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/ui/UiEvents.h"

namespace eng {

class EventTrigger : public Component,
                     public PointerEnterReceiver,
                     public PointerExitReceiver,
                     public PointerDownReceiver,
                     public PointerUpReceiver,
                     public PointerClickReceiver,
                     public InitializePotentialDragReceiver,
                     public BeginDragReceiver,
                     public DragReceiver,
                     public EndDragReceiver,
                     public DropReceiver,
                     public ScrollReceiver {
    ENG_COMPONENT(EventTrigger)
public:
    struct Entry {
        UiEventKind kind;
        std::string method;                               // by name on this object, or empty
        std::function<void(PointerEventData&)> callback;  // from code, or empty
    };
    std::vector<Entry> entries;

    void AddListener(UiEventKind kind, std::function<void(PointerEventData&)> fn);
    // Runs the entries of `kind` (what each handler below does).
    void Run(UiEventKind kind, PointerEventData& e);

    void OnPointerEnter(PointerEventData& e) override { Run(UiEventKind::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Run(UiEventKind::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Run(UiEventKind::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Run(UiEventKind::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Run(UiEventKind::PointerClick, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override {
        Run(UiEventKind::InitializePotentialDrag, e);
    }
    void OnBeginDrag(PointerEventData& e) override { Run(UiEventKind::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Run(UiEventKind::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Run(UiEventKind::EndDrag, e); }
    void OnDrop(PointerEventData& e) override { Run(UiEventKind::Drop, e); }
    void OnScroll(PointerEventData& e) override { Run(UiEventKind::Scroll, e); }

    void Reflect(FieldVisitor& v) override;

protected:
    void OnCreate() override;

private:
    nlohmann::json mEntriesJson = nlohmann::json::array();
};

}  // namespace eng
