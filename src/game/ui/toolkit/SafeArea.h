#pragma once
// Keeps a panel below a phone's notch: once, when it starts, lowers the top edge of its
// rect by half the height the safe area lacks, less 70 canvas units (the margin our layouts
// already keep at the top for a status bar). An inset under 70 raises the top edge instead;
// a screen without an inset leaves the rect alone. The bottom and sides stay.

#include "engine/core/Component.h"

namespace crumble {

class SafeArea : public eng::Component {
    ENG_COMPONENT(SafeArea)
public:
    static constexpr float STATUS_BAR_MARGIN = 70;

    // The amount the top edge goes down, in canvas units: (screen height - safe height) / 2
    // converted from pixels with `pixelsPerUnit`, less 70 when positive.
    static float TopInset(float screenHeight, float safeHeight, float pixelsPerUnit = 1);

    // What Start did (0 before): the top edge's move, canvas units.
    float AppliedInset() const { return mApplied; }
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnStart() override;

private:
    float mApplied = 0;
};

}  // namespace crumble
