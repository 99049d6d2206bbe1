/*
 * Shows the stage number and an optional subtitle, and turns a click on the start button into
 * HomeClickEvent followed by the exit animation. The button is hooked up and the animator looked
 * up in OnStart, while the text setters depend only on the label references.
 */
#include "game/ui/HomePanel.h"
#include "engine/core/Reflect.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/config/LocalizedLabels.h"

namespace crumble {

ENG_REGISTER_COMPONENT(HomePanel);

void HomePanel::Reflect(eng::FieldVisitor& v) {
    v.Field("mHomeButton", mHomeButton);
    v.Field("mLevelNumText", mLevelNumText);
    v.Field("mSubtitleText", mSubtitleText);
}

void HomePanel::DumpState(nlohmann::json& out) const {
    out["levelText"] = mLevelNumText ? mLevelNumText->GetText() : std::string();
    if (mSubtitleText) out["subtitle"] = mSubtitleText->GetText();
    // Drops to 0 once the level controller has cleared the event, so a dump tells whether a click
    // can still start play.
    out["subscribers"] = HomeClickEvent.Count();
}

void HomePanel::InitWithLevelProperty(int levelNo) {
    if (mLevelNumText)
        mLevelNumText->SetText(LocalizedFormat(LEVEL_FORMAT_KEY, std::to_string(levelNo)));
}

void HomePanel::ShowSubtitle(const std::string& key) {
    // An empty key keeps the text already there.
    if (mSubtitleText && !key.empty()) mSubtitleText->SetText(LocalizedText(key));
}

void HomePanel::OnStart() {
    if (mHomeButton) mHomeButton->onClick.Subscribe(this, &HomePanel::OnHomeClick);
    mAnimator = Owner()->GetComponent<eng::Animator>();
}

void HomePanel::OnDestroy() {
    if (mHomeButton) mHomeButton->onClick.Unsubscribe(this, &HomePanel::OnHomeClick);
}

void HomePanel::OnHomeClick() {
    // With no subscribers the event is skipped, but the exit animation still plays.
    if (HomeClickEvent) HomeClickEvent();
    if (auto* animator = mAnimator.Get()) animator->Play("HomePanel_out");
}

}  // namespace crumble
