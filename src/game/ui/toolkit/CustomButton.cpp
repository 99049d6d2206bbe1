/*
 * Moves its object down and up between two fixed positions as pointer events arrive. Pointer down,
 * drag and release all go through Touch and Untouch, and mTouched makes repeated calls to either
 * do nothing. OnStart must have run before a press counts, because both positions derive from the
 * savePos it records.
 */
#include "game/ui/toolkit/CustomButton.h"

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "game/audio/SampleSound2D.h"
#include "game/core/GameApplication.h"

namespace crumble {

ENG_REGISTER_COMPONENT(CustomButton);

void CustomButton::Reflect(eng::FieldVisitor& v) {
    v.Field("NeedClickUpSound", NeedClickUpSound);
}

void CustomButton::DumpState(nlohmann::json& out) const {
    out["touched"] = mTouched;
}

void CustomButton::OnStart() {
    eng::CanvasGroup* group = Owner()->GetComponent<eng::CanvasGroup>();
    if (!group) group = Owner()->AddComponent<eng::CanvasGroup>();
    // Touch and Untouch tag their tweens with this group and kill by it, so one has to exist even
    // if the object came without it.
    mCanvasGroup = group;
    savePos = Owner()->LocalPosition();
    mStarted = true;
}

void CustomButton::Touch() {
    // Before OnStart savePos is still zero, and a press would send the button towards the parent's
    // origin.
    if (mTouched || !mStarted) return;
    eng::Tween::Kill(mCanvasGroup.Get());
    // The target is measured from savePos, not from the current position, so quick taps in
    // mid-tween don't add up: with savePos y 100 it is 95 each time.
    eng::Tween::LocalMove(Owner(), savePos - glm::vec3(0, PRESS_DEPTH, 0), PRESS_SECONDS)
        .SetEase(eng::Ease::Linear)
        .SetTarget(mCanvasGroup.Get());
    GameApplication::Instance()->TapticImpact(VX::VXApplication::TapticImpactType::Light);
    mTouched = true;
    SampleSound2D::PlayEffect(CLICK_SOUND);
}

void CustomButton::Untouch() {
    if (!mTouched) return;
    // Stops a press tween still under way, which would otherwise compete with the release for the
    // position.
    eng::Tween::Kill(mCanvasGroup.Get());
    eng::Tween::LocalMove(Owner(), savePos, PRESS_SECONDS)
        .SetEase(eng::Ease::Linear)
        .SetTarget(mCanvasGroup.Get());
    mTouched = false;
}

void CustomButton::OnPointerDown(eng::PointerEventData&) {
    Touch();
}

void CustomButton::OnPointerUp(eng::PointerEventData&) {
    // This runs before Untouch clears mTouched; after a drag off the button the flag is already
    // false, so neither onClick nor the sound follows.
    if (mTouched) {
        if (onClick) onClick();
        if (NeedClickUpSound) SampleSound2D::PlayEffect(CLICK_SOUND);
    }
    Untouch();
}

void CustomButton::OnDrag(eng::PointerEventData& e) {
    // Over the pressed object (or a part of it): pressed; anywhere else: released.
    eng::SceneObject* over = e.pointerEnter.Get();
    eng::SceneObject* pressed = Owner();
    bool inside = false;
    // Walking up the parents lets a child graphic count as the button; with nothing under the
    // pointer the loop doesn't run and the button is released.
    for (eng::SceneObject* o = over; o && !inside; o = o->Parent()) inside = o == pressed;
    if (inside)
        Touch();
    else
        Untouch();
}

}  // namespace crumble
