#pragma once
// The in-game panel of stone mode: a progress bar that fills with the broken share of the
// pieces, the share in percent ("45.00%") and the number of pieces broken so far.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace crumble {

class StoneGamePanel : public eng::Component {
    ENG_COMPONENT(StoneGamePanel)
public:
    eng::Ref<eng::Image> mProcessImage;  // filled image, 0..1
    eng::Ref<eng::Text> mProcessText;    // percent
    eng::Ref<eng::Text> mUseStepText;    // pieces broken
    int mTotalStep = 0;

    // Seconds the bar takes to reach a new fill.
    static constexpr float FILL_SECONDS = 0.4f;

    // Takes the piece count of a stone layout (anything with `breakStoneCount`) and shows
    // 0 %. The panel sits below the level modes, so it reads the layout only through this.
    template <class LevelProperty>
    void InitWithLevelProperty(const LevelProperty* levelProperty) {
        InitWithPieceCount(levelProperty ? levelProperty->breakStoneCount : 0);
    }
    void InitWithPieceCount(int pieces);
    // Shows `useStepCount` broken pieces: the bar glides to the new share, the texts jump.
    void UpdateCurrentState(int useStepCount);

    // "45.00%": the share times 100 with two decimals, at least two characters wide.
    static std::string FormatPercent(float fraction);

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;
};

}  // namespace crumble
