#pragma once
// The in-game panel of crash mode: taps left, and figures alive out of the level's total.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class Text;
}

namespace crumble {

class CrashGamePanel : public eng::Component {
    ENG_COMPONENT(CrashGamePanel)
public:
    eng::Ref<eng::Text> mLeftChanceText;   // taps left
    eng::Ref<eng::Text> mPeopleCountText;  // "alive/total"
    int mTotalPlayer = 5;

    // Takes the figure count of a crash layout (anything with `peopleCount` and `step`) and
    // shows all figures alive with every tap left.
    template <class LevelProperty>
    void InitWithLevelProperty(const LevelProperty* levelProperty) {
        if (levelProperty) InitWithCounts(levelProperty->peopleCount, levelProperty->step);
    }
    void InitWithCounts(int peopleCount, int step);
    void UpdateCurrentState(int killedPlayer, int leftChance);

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;
};

}  // namespace crumble
