/*
 * Creates short text tips from a template and puts them on a canvas. A static initialiser installs
 * ShowFlyTip as GameManager::showTip, so the manager can raise a tip through that hook. ShowFlyTip
 * creates the instance and fills the label that OnCreate looked up; the instance then lives until
 * DestroySelf is called by name.
 */
#include "game/ui/FlyTipPanel.h"
#include "engine/core/Reflect.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/AnimationEventCallback.h"
#include "game/core/GameManager.h"
#include "game/core/TolvaUtils.h"

namespace crumble {

ENG_REGISTER_COMPONENT(FlyTipPanel);
// The game manager's tips (no video to watch) come up as this panel.
static const bool sTipShown = (
    GameManager::showTip = [](const std::string& text) { FlyTipPanel::ShowFlyTip(text); }, true);

FlyTipPanel::FlyTipPanel() {
    // The string has to match the method name used by the animation's end event; otherwise the tip
    // would not remove itself.
    RegisterMethod("DestroySelf", [this] { DestroySelf(); });
}

void FlyTipPanel::Reflect(eng::FieldVisitor&) {}

void FlyTipPanel::OnCreate() {
    animationCallback = Owner()->GetComponent<AnimationEventCallback>();
    if (auto* label = TolvaUtils::FindSceneObject(Owner(), TEXT_NAME))
        flyText = label->GetComponent<eng::Text>();
    if (!flyText) eng::Log::Error("FlyTipPanel: no text label '{}' in the tip", TEXT_NAME);
}

FlyTipPanel* FlyTipPanel::ShowFlyTip(const std::string& text) {
    if (!eng::Engine::HasCurrent()) return nullptr;
    eng::SceneObject* canvas = eng::Engine::Current().FindObjectByPath(CANVAS_PATH);
    // The level scenes keep their canvas at the root; a tip there beats no tip at all.
    if (!canvas || !canvas->ActiveInHierarchy())
        canvas = eng::Engine::Current().FindObject("Canvas");
    if (!canvas) {
        eng::Log::Error("FlyTipPanel: no '{}' to show the tip '{}' on", CANVAS_PATH, text);
        return nullptr;
    }
    eng::SceneObject* go = TolvaUtils::InstantiateTemplate(TEMPLATE_PATH, canvas);
    if (!go) return nullptr;
    auto* tip = go->GetComponent<FlyTipPanel>();
    if (!tip) {
        eng::Log::Error("FlyTipPanel: the template '{}' has no FlyTipPanel", TEMPLATE_PATH);
        // Without the component nothing on the instance could answer the end event, so it is
        // removed here instead of staying on the canvas.
        eng::Destroy(go);
        return nullptr;
    }
    tip->SetText(text);
    return tip;
}

void FlyTipPanel::SetText(const std::string& text) {
    if (flyText) flyText->SetText(text);
}

void FlyTipPanel::DestroySelf() {
    eng::Destroy(Owner());
}

}  // namespace crumble
