#pragma once
// A simple end panel with a next button that hides it; kept for scenes that
// carry one (no flow of the game shows it yet).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class Button;
}

namespace crumble {

class FinishPanel : public eng::Component {
    ENG_COMPONENT(FinishPanel)
public:
    eng::Ref<eng::Button> mNextBtn;

    void Show();
    // Hides the panel, at most once per half second (the "next" click throttle).
    void OnNextClick();

    void Reflect(eng::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace crumble
