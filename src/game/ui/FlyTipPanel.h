#pragma once
// A short text tip ("No video right now...") that pops up over the UI, rises, fades and
// removes itself. ShowFlyTip makes one from the template "UI/Prefabs/FlyTextUI" under
// "UIRoot/Canvas"; the template's own animation ends with the event that calls DestroySelf.
// Several tips may be on screen at once.

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace crumble {

class AnimationEventCallback;

class FlyTipPanel : public eng::Component {
    ENG_COMPONENT(FlyTipPanel)
public:
    static constexpr const char* TEMPLATE_PATH = "UI/Prefabs/FlyTextUI";
    static constexpr const char* CANVAS_PATH = "UIRoot/Canvas";
    static constexpr const char* TEXT_NAME = "FlyTextUI:flyText";

    FlyTipPanel();

    // Shows a tip with `text`; the new tip, or nullptr (logged) when there is no canvas or
    // no template.
    static FlyTipPanel* ShowFlyTip(const std::string& text);
    void SetText(const std::string& text);
    // Removes the tip (the end event of its animation).
    void DestroySelf();

    eng::Handle<AnimationEventCallback> animationCallback;
    eng::Handle<eng::Text> flyText;

    void Reflect(eng::FieldVisitor& v) override;

protected:
    void OnCreate() override;
};

}  // namespace crumble
