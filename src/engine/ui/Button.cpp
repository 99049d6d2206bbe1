/*
 * Clickable UI controls: a button that tints a graphic by its state, a toggle that adds an on/off
 * value, and a group that keeps its toggles exclusive. Pointer events update the pressed and
 * inside flags, from which the tint is recomputed, and a click runs the callbacks if the control
 * is enabled and interactable. Toggle changes go through Apply, which calls the group, and the
 * group switches the other toggles off through their own SetIsOn.
 */
#include "engine/ui/Button.h"

#include <nlohmann/json.hpp>

#include <exception>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace eng {

ENG_REGISTER_COMPONENT(Button);
ENG_REGISTER_COMPONENT(Toggle);
ENG_REGISTER_COMPONENT(ToggleGroup);

void Button::Reflect(FieldVisitor& v) {
    v.Field("interactable", interactable);
    v.Field("normalColor", normalColor);
    v.Field("pressedColor", pressedColor);
    v.Field("disabledColor", disabledColor);
    v.Field("targetGraphic", targetGraphic);
}

void Button::DumpState(nlohmann::json& out) const {
    out["interactable"] = interactable;
}

void Button::OnCreate() {
    if (!targetGraphic) targetGraphic = Owner()->GetComponent<Graphic>();
}

// Drops a press in progress, so the button does not come back still tinted as pressed.
void Button::OnDisable() {
    mPressed = false;
    ApplyTint();
}

bool Button::IsInteractable() const {
    return interactable && CanvasGroup::EffectiveInteractable(Owner());
}

void Button::ApplyTint() {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    // Disabled wins over pressed. Dragging off a held button shows normalColor, and dragging back
    // shows pressedColor again, because mPressed lasts until release.
    g->tint = !IsInteractable()       ? disabledColor
              : (mPressed && mInside) ? pressedColor
                                      : normalColor;
}

void Button::Click() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    mPressed = true;
    // A press counts as inside even if no enter event came first.
    mInside = true;
    ApplyTint();
}

void Button::OnPointerUp(PointerEventData&) {
    mPressed = false;
    ApplyTint();
}

void Button::OnPointerEnter(PointerEventData&) {
    mInside = true;
    ApplyTint();
}

void Button::OnPointerExit(PointerEventData&) {
    mInside = false;
    ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) {
    Click();
}

// ---- Toggle --------------------------------------------------------------------------------

void Toggle::Reflect(FieldVisitor& v) {
    Button::Reflect(v);
    v.Field("isOn", mIsOn);
    v.Field("graphic", graphic);
    v.Field("group", group);
}

void Toggle::DumpState(nlohmann::json& out) const {
    Button::DumpState(out);
    out["isOn"] = mIsOn;
}

void Toggle::OnCreate() {
    Button::OnCreate();
    // Apply ignores a value equal to mIsOn, so the initial state has to be shown here.
    if (Graphic* g = graphic.Get()) g->Owner()->SetActive(mIsOn);
}

void Toggle::SetIsOn(bool on) {
    Apply(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    Apply(on, false);
}

void Toggle::Apply(bool on, bool notify) {
    if (on == mIsOn) return;
    ToggleGroup* g = group.Get();
    // The last toggle of a group may not switch off unless the group allows it.
    if (!on && g && !g->allowSwitchOff && notify) {
        bool other = false;
        for (Toggle* t : g->Toggles()) other = other || (t != this && t->IsOn());
        if (!other) return;
    }
    // Must be set before NotifyOn: when B turns on while A is on, A's SetIsOn(false) passes the
    // check above only because B already reads as on.
    mIsOn = on;
    if (Graphic* gr = graphic.Get()) gr->Owner()->SetActive(on);
    if (on && g) g->NotifyOn(this);
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::Click() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!mIsOn);
    // Runs after onValueChanged, and also when the group refused the change.
    onClick.Invoke();
}

// ---- ToggleGroup ---------------------------------------------------------------------------

void ToggleGroup::Reflect(FieldVisitor& v) {
    v.Field("allowSwitchOff", allowSwitchOff);
}

// Membership lives only in each toggle's group field, so every call searches again.
std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Engine::Current().FindComponentsOfType<Toggle>(true))
        if (t->group.Get() == this) out.push_back(t);
    return out;
}

void ToggleGroup::NotifyOn(Toggle* on) {
    for (Toggle* t : Toggles())
        if (t != on && t->IsOn()) t->SetIsOn(false);
}

bool ToggleGroup::AnyOn() const {
    for (Toggle* t : Toggles())
        if (t->IsOn()) return true;
    return false;
}

}  // namespace eng
