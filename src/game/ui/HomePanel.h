#pragma once
// The panel shown before play starts: the stage number and the start button. A click calls
// HomeClickEvent (the level controller subscribes to it and clears it, so play starts once)
// and plays the panel's "HomePanel_out" animation, which takes it off the screen.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/EventDelegates.h"

namespace eng {
class Animator;
class Button;
class Text;
}  // namespace eng

namespace crumble {

class HomePanel : public eng::Component {
    ENG_COMPONENT(HomePanel)
public:
    eng::Ref<eng::Button> mHomeButton;  // the start button
    eng::Ref<eng::Text> mLevelNumText;  // "LEVEL n", from the localized LEVEL_FORMAT_KEY
    eng::Ref<eng::Text> mSubtitleText;  // the line under it (optional)
    static constexpr const char* LEVEL_FORMAT_KEY = "@home:level";
    eng::Handle<eng::Animator> mAnimator;  // the panel's own, taken when it starts
    ED_Void HomeClickEvent;

    // Shows the stage number (not the layout number, which repeats beyond stage 5).
    void InitWithLevelProperty(int levelNo);
    // Puts the string table's text for `key` under the level number (after the panel's
    // labels were filled from their names).
    void ShowSubtitle(const std::string& key);
    // The start button's handler.
    void OnHomeClick();

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnStart() override;
    void OnDestroy() override;
};

}  // namespace crumble
