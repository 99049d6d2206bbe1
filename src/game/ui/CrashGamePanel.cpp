/*
 * Writes the taps left and the figures alive into two optional labels. InitWithCounts stores the
 * total and then calls UpdateCurrentState with nobody killed; later updates reuse that total.
 */
#include "game/ui/CrashGamePanel.h"
#include "engine/core/Reflect.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Text.h"

namespace crumble {

ENG_REGISTER_COMPONENT(CrashGamePanel);

void CrashGamePanel::Reflect(eng::FieldVisitor& v) {
    v.Field("mLeftChanceText", mLeftChanceText);
    v.Field("mPeopleCountText", mPeopleCountText);
    v.Field("mTotalPlayer", mTotalPlayer);
}

void CrashGamePanel::DumpState(nlohmann::json& out) const {
    out["leftChanceText"] = mLeftChanceText ? mLeftChanceText->GetText() : std::string();
    out["peopleCountText"] = mPeopleCountText ? mPeopleCountText->GetText() : std::string();
}

void CrashGamePanel::InitWithCounts(int peopleCount, int step) {
    mTotalPlayer = peopleCount;
    UpdateCurrentState(0, step);
}

// killedPlayer is the number killed so far, not the change since the last call: with a total of
// 12, passing 3 shows "9/12".
void CrashGamePanel::UpdateCurrentState(int killedPlayer, int leftChance) {
    if (mLeftChanceText) mLeftChanceText->SetText(std::to_string(leftChance));
    if (mPeopleCountText)
        mPeopleCountText->SetText(fmt::format("{}/{}", mTotalPlayer - killedPlayer, mTotalPlayer));
}

}  // namespace crumble
