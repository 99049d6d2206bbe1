/*
 * Shows stone-mode progress from two numbers, the total set by InitWithPieceCount and the broken
 * count passed to UpdateCurrentState. The total has to be set first, since an update with a total
 * of zero or less logs an error and changes nothing. The texts change at once while a tween moves
 * the bar.
 */
#include "game/ui/StoneGamePanel.h"
#include "engine/core/Reflect.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace crumble {

ENG_REGISTER_COMPONENT(StoneGamePanel);

void StoneGamePanel::Reflect(eng::FieldVisitor& v) {
    v.Field("mProcessImage", mProcessImage);
    v.Field("mProcessText", mProcessText);
    v.Field("mUseStepText", mUseStepText);
    v.Field("mTotalStep", mTotalStep);
}

void StoneGamePanel::DumpState(nlohmann::json& out) const {
    out["processText"] = mProcessText ? mProcessText->GetText() : std::string();
    out["useStepText"] = mUseStepText ? mUseStepText->GetText() : std::string();
    out["fill"] = mProcessImage ? mProcessImage->FillAmount() : 0.f;
}

std::string StoneGamePanel::FormatPercent(float fraction) {
    return fmt::format("{:>2.2f}%", fraction * 100.f);
}

void StoneGamePanel::InitWithPieceCount(int pieces) {
    mTotalStep = pieces;
    UpdateCurrentState(0);
}

void StoneGamePanel::UpdateCurrentState(int useStepCount) {
    if (mTotalStep <= 0) {
        // A layout without pieces has no share to show; say so instead of dividing by zero.
        eng::Log::Error("StoneGamePanel on {}: the level has no pieces", Owner()->Path());
        return;
    }
    // The casts keep the division from truncating: 9 of 20 gives 0.45, shown as "45.00%", where
    // integers would give 0.
    float fraction = float(useStepCount) / float(mTotalStep);
    if (eng::Image* bar = mProcessImage.Get()) {
        // Stops the previous glide, found by the target set below, so two tweens never drive the
        // bar together; the new one starts from the current fill.
        eng::Tween::Kill(bar);
        eng::Handle<eng::Image> h(bar);
        eng::Tween::To([h] { return h ? h->FillAmount() : 0.f; },
                       [h](float v) {
                           if (h) h->SetFillAmount(v);
                       },
                       fraction, FILL_SECONDS)
            .SetTarget(bar);
    }
    if (mProcessText) mProcessText->SetText(FormatPercent(fraction));
    if (mUseStepText) mUseStepText->SetText(std::to_string(useStepCount));
}

}  // namespace crumble
