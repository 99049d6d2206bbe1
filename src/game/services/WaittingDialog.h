#pragma once
// The waiting overlay: a full-screen layer that dims the game and shows a pulsing "please
// wait" while something slow runs (a purchase, a download). Show() creates it from the
// template "Prefabs/WaittingDialog" or fades the live one back in; Hide() fades it out and
// destroys it. Fades run on real time, so they finish while the game is paused.

#include "engine/core/Component.h"

namespace eng {
class CanvasGroup;
}

namespace crumble::VX {

class WaittingDialog : public eng::Component {
    ENG_COMPONENT(WaittingDialog)
public:
    static constexpr const char* TEMPLATE_PATH = "Prefabs/WaittingDialog";
    static constexpr float FADE_SECONDS = 0.3f;

    static void Show();
    static void Hide();

    // Opacity to 1 over FADE_SECONDS (the running fade stops first).
    void FadeIn();
    // Opacity to 0, then the overlay's object is destroyed.
    void FadeOut();
    // Forgets the overlay and stops its fades (also when its object goes with a scene).
    void Destroy();

    // The live overlay, or nullptr.
    static WaittingDialog* instance;

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    eng::CanvasGroup* mCanvasGroup = nullptr;
    double mShownAt = 0;
};

}  // namespace crumble::VX
