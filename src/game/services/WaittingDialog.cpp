/*
 * Runs a single overlay found through the static pointer `instance`: Show() builds it or fades the
 * live one back in, and Hide() does nothing when there is none. Both fades animate the alpha of
 * one CanvasGroup, so each kills the running tween before starting its own. OnDestroy() ends in
 * Destroy(), which lets a later Show() build a new overlay.
 */
#include "game/services/WaittingDialog.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTweens.h"
#include "game/config/LocalizedLabels.h"
#include "game/services/VXUtils.h"

namespace crumble::VX {

ENG_REGISTER_COMPONENT(WaittingDialog);

WaittingDialog* WaittingDialog::instance = nullptr;
ENG_REGISTER_RESET("WaittingDialog::instance", [] { WaittingDialog::instance = nullptr; });

void WaittingDialog::Show() {
    if (instance) {
        instance->FadeIn();
        return;
    }
    eng::SceneObject* go = VXUtils::Instantiate(TEMPLATE_PATH);
    if (!go) return;  // logged by Instantiate
    FillLocalizedLabels(go);
    go->AddComponent<WaittingDialog>();
}

void WaittingDialog::Hide() {
    if (instance) instance->FadeOut();
}

void WaittingDialog::OnCreate() {
    instance = this;
    mCanvasGroup = Owner()->GetComponent<eng::CanvasGroup>();
    if (!mCanvasGroup) {
        eng::Log::Error("WaittingDialog: '{}' has no CanvasGroup to fade; adding one", Name());
        mCanvasGroup = Owner()->AddComponent<eng::CanvasGroup>();
    }
    // Alpha starts at 0 so the first FadeIn() has a visible range to cross.
    mCanvasGroup->alpha = 0;
    mShownAt = eng::Time::RealtimeSinceStartup();
    FadeIn();
}

void WaittingDialog::FadeIn() {
    eng::Tween::Kill(mCanvasGroup);
    eng::UiTween::Alpha(mCanvasGroup, 1, FADE_SECONDS).SetRealTime();
}

void WaittingDialog::FadeOut() {
    eng::Tween::Kill(mCanvasGroup);
    eng::SceneObject* owner = Owner();
    eng::UiTween::Alpha(mCanvasGroup, 0, FADE_SECONDS).SetRealTime().OnComplete([owner] {
        eng::Destroy(owner);
    });
}

void WaittingDialog::Destroy() {
    // The test keeps an older overlay's teardown from clearing a pointer that already names a
    // newer one.
    if (instance == this) instance = nullptr;
    if (mCanvasGroup) eng::Tween::Kill(mCanvasGroup);
}

void WaittingDialog::OnUpdate() {
    // The dots pulse one after another, on real time like the fades.
    eng::SceneObject* dots = VXUtils::FindSceneObjectByNameInAllChildren(Owner(), "Dots");
    if (!dots) return;
    double t = eng::Time::RealtimeSinceStartup() - mShownAt;
    for (size_t i = 0; i < dots->ChildCount(); ++i) {
        auto* g = dots->Child(i)->GetComponent<eng::Graphic>();
        if (!g) continue;
        // The sine turns at 4 radians a second, about 1.57 s a pulse, and each dot trails the one
        // before by 0.7 radians, or 0.175 s. Alpha swings between 0.35 and 1.
        float phase = float(t * 4.0 - double(i) * 0.7);
        g->SetAlpha(0.35f + 0.65f * (0.5f + 0.5f * std::sin(phase)));
    }
}

void WaittingDialog::OnDestroy() {
    Destroy();
}

}  // namespace crumble::VX
