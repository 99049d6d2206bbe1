#pragma once
// Press feedback for a button: while the finger is down on it the button sinks 5 canvas
// units, with a light haptic pulse and the keyed click sound; dragging off releases it
// visually and dragging back presses it again (pulse and sound again). Releasing while
// pressed calls onClick. Put it beside an engine Button, which still does the clicking; the
// optional onClick here is for code that wants the release itself.
//
// Fields: "NeedClickUpSound" (bool: the click sound again on release).

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/UiEvents.h"
#include "game/EventDelegates.h"

namespace eng {
class CanvasGroup;
}

namespace crumble {

class CustomButton : public eng::Component,
                     public eng::PointerDownReceiver,
                     public eng::PointerUpReceiver,
                     public eng::BeginDragReceiver,
                     public eng::DragReceiver,
                     public eng::EndDragReceiver {
    ENG_COMPONENT(CustomButton)
public:
    static constexpr float PRESS_DEPTH = 5;
    static constexpr float PRESS_SECONDS = 0.05f;
    static constexpr const char* CLICK_SOUND = "Button1";

    ED_Void onClick;
    bool NeedClickUpSound = false;
    eng::Handle<eng::CanvasGroup> mCanvasGroup;  // also the identity of this button's tweens
    bool mTouched = false;
    glm::vec3 savePos{0};

    // Presses the button down (once until released).
    void Touch();
    // Lets the button back up.
    void Untouch();

    void OnPointerDown(eng::PointerEventData& e) override;
    void OnPointerUp(eng::PointerEventData& e) override;
    void OnBeginDrag(eng::PointerEventData&) override {}
    void OnDrag(eng::PointerEventData& e) override;
    void OnEndDrag(eng::PointerEventData&) override {}

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnStart() override;
    void OnEnable() override { Untouch(); }

private:
    bool mStarted = false;
};

}  // namespace crumble
