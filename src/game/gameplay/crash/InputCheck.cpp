#include "game/gameplay/crash/InputCheck.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "game/core/GameApplication.h"
#include "game/gameplay/crash/CrashScene.h"
#include "game/gameplay/crash/ItemBase.h"

namespace crumble {

ENG_REGISTER_COMPONENT(InputCheck);

void InputCheck::OnCreate() {
    crashScene = Owner()->GetComponent<CrashScene>();
    FindRig();
    // A level scene started on its own makes the root here.
    GameApplication::Instance()->SetEnabled(true);
}

bool InputCheck::OnPress(glm::vec2 pointer) {
    CrashScene* scene = crashScene.Get();
    // The level is over: this frame's input is not handled at all.
    if (!scene || !scene->CanRemoveBlock()) return false;
    realTouch = true;
    if (eng::SceneObject* hit = Pick(pointer)) {
        if (auto* item = hit->GetComponentInParent<ItemBase>()) item->BreakToParticle();
        scene->UseOneStep();
        isThisTouchRemoved = true;
    }
    return true;
}

void InputCheck::OnRelease(glm::vec2) {
    realTouch = false;
}

}  // namespace crumble
