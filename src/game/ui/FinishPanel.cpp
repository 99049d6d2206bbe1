/*
 * Hides its own object when the next button is clicked, and shows it again through Show. OnCreate
 * and OnDestroy pair the click subscription; without a button the panel has no handler to run.
 */
#include "game/ui/FinishPanel.h"
#include "engine/core/Reflect.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/core/TolvaUtils.h"
#include "game/ui/toolkit/CustomButton.h"

namespace crumble {

ENG_REGISTER_COMPONENT(FinishPanel);

void FinishPanel::Reflect(eng::FieldVisitor& v) {
    v.Field("mNextBtn", mNextBtn);
}

void FinishPanel::OnCreate() {
    if (!mNextBtn) return;
    mNextBtn->onClick.Subscribe(this, &FinishPanel::OnNextClick);
    // The next button presses like every button of the game.
    TolvaUtils::AddMissingComponent<CustomButton>(mNextBtn->Owner());
}

void FinishPanel::OnDestroy() {
    if (mNextBtn) mNextBtn->onClick.Unsubscribe(this, &FinishPanel::OnNextClick);
}

void FinishPanel::Show() {
    Owner()->SetActive(true);
}

void FinishPanel::OnNextClick() {
    // A click refused by the throttle leaves the panel as it is.
    if (TolvaUtils::CanClick("next", 0.5f)) Owner()->SetActive(false);
}

}  // namespace crumble
