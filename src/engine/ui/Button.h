#pragma once
// Pressable controls. A Button tints its target graphic while pressed (or disabled) and
// calls its click listeners on a click; a Toggle flips its on state on a click and shows its
// check graphic when on; a ToggleGroup keeps at most one of its toggles on. Controls take
// no input while not interactable (their own flag, or a canvas group above).
//
// Button fields: "interactable", "normalColor", "pressedColor", "disabledColor",
// "targetGraphic" (ref to a graphic; default the one on the same object).
// Toggle fields: those of Button plus "isOn", "graphic" (ref: shown when on), "group" (ref
// to a ToggleGroup). ToggleGroup fields: "allowSwitchOff".

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvents.h"

namespace eng {

class Button : public Component,
               public PointerDownReceiver,
               public PointerUpReceiver,
               public PointerClickReceiver,
               public PointerEnterReceiver,
               public PointerExitReceiver {
    ENG_COMPONENT(Button)
public:
    bool interactable = true;
    glm::vec4 normalColor{1};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    Ref<Graphic> targetGraphic;
    // Called on every click while interactable.
    Action<> onClick;

    // Own flag and every canvas group above.
    bool IsInteractable() const;
    bool IsPressed() const { return mPressed; }
    // Acts as if clicked (keyboard, tests).
    virtual void Click();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

    void Reflect(FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnLateUpdate() override { ApplyTint(); }
    void ApplyTint();
    bool mPressed = false;
    bool mInside = false;
};

class ToggleGroup;

class Toggle : public Button {
    ENG_COMPONENT(Toggle)
public:
    Ref<Graphic> graphic;
    Ref<ToggleGroup> group;
    // Called with the new state whenever it changes.
    Action<bool> onValueChanged;

    bool IsOn() const { return mIsOn; }
    void SetIsOn(bool on);
    // Sets the state without notifying listeners.
    void SetIsOnWithoutNotify(bool on);
    void Click() override;

    void Reflect(FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;

private:
    void Apply(bool on, bool notify);
    bool mIsOn = false;
};

class ToggleGroup : public Component {
    ENG_COMPONENT(ToggleGroup)
public:
    bool allowSwitchOff = false;
    // The toggles that name this group, in no particular order.
    std::vector<Toggle*> Toggles() const;
    // Turns every other toggle of the group off (called when `on` turns on).
    void NotifyOn(Toggle* on);
    bool AnyOn() const;
    void Reflect(FieldVisitor& v) override;
};

}  // namespace eng
