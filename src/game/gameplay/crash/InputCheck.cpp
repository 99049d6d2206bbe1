#include "game/gameplay/crash/InputCheck.h"
#include "engine/core/Reflect.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/FreeLookCamera.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameApplication.h"
#include "game/core/LoadingScene.h"
#include "game/gameplay/crash/CrashScene.h"
#include "game/gameplay/crash/ItemBase.h"

namespace crumble {

ENG_REGISTER_COMPONENT(InputCheck);

void InputCheck::Reflect(eng::FieldVisitor& v) {
    v.Field("layerMaskRemoveable", layerMaskRemoveable);
}

void InputCheck::DumpState(nlohmann::json& out) const {
    out["realTouch"] = realTouch;
    out["isThisTouchRemoved"] = isThisTouchRemoved;
}

void InputCheck::OnCreate() {
    crashScene = Owner()->GetComponent<CrashScene>();
    FindRig();
    // A level scene started on its own makes the root here.
    GameApplication::Instance()->SetEnabled(true);
}

void InputCheck::FindRig() {
    if (eng::SceneObject* cam = eng::Engine::Current().FindObject("FreeLookCam"))
        freeLookCamera = cam->GetComponent<eng::FreeLookCamera>();
}

void InputCheck::OnStart() {
    // Objects later in the scene file may not have been active yet at creation.
    if (!freeLookCamera) FindRig();
    if (!freeLookCamera) eng::Log::Warn("InputCheck: no FreeLookCam rig in the scene");
    SetAxis(START_AXIS);
    StartRoutine(SetStartAxisAfterRig());
}

eng::Routine InputCheck::SetStartAxisAfterRig() {
    co_await eng::EndOfFrame{};
    SetAxis(START_AXIS);  // after the rig ran its own start-up this frame
    co_await eng::NextFrame{};
}

void InputCheck::SetAxis(float value, bool finger) {
    eng::FreeLookCamera* rig = freeLookCamera.Get();
    if (!rig) return;
    if (finger)
        rig->SetXAxisFromFinger(value);
    else
        rig->SetXAxisValue(value);
}

float InputCheck::DragAxis(float lastX, float x) {
    return std::clamp((x - lastX) / DRAG_DIVISOR, -AXIS_LIMIT, AXIS_LIMIT);
}

eng::SceneObject* InputCheck::Pick(glm::vec2 screen) const {
    eng::Camera* cam = eng::Camera::Main();
    if (!cam) return nullptr;
    eng::Ray ray = cam->ScreenPointToRay(screen);
    eng::RaycastHit hit;
    if (!eng::Physics::Raycast(ray.origin, ray.direction, RAY_LENGTH, layerMaskRemoveable, hit))
        return nullptr;
    return hit.object.Get();
}

void InputCheck::OnUpdate() {
    glm::vec2 pointer = eng::Input::PointerPosition();
    if (eng::Input::PointerDown() && !eng::UiSystem::IsPointerOverUI()) {
        CrashScene* scene = crashScene.Get();
        // The level is over: this frame's input is not handled at all.
        if (!scene || !scene->CanRemoveBlock()) return;
        realTouch = true;
        if (eng::SceneObject* hit = Pick(pointer)) {
            if (auto* item = hit->GetComponentInParent<ItemBase>()) item->BreakToParticle();
            scene->UseOneStep();
            isThisTouchRemoved = true;
        }
        mousePos = glm::vec3(pointer, 0);
    }
    if (realTouch && !isThisTouchRemoved && eng::Input::PointerHeld()) {
        float value = DragAxis(mousePos.x, pointer.x);
        mousePos = glm::vec3(pointer, 0);
        SetAxis(value, true);
    }
    if (eng::Input::PointerUp() && realTouch) {
        if (!isThisTouchRemoved) SetAxis(DragAxis(mousePos.x, pointer.x), true);
        realTouch = false;
        isThisTouchRemoved = false;
    }
    if (eng::Input::KeyDown(eng::Key::F5)) LoadingScene::GotoScene("GameScene1", "LoadingScene");
}

}  // namespace crumble
