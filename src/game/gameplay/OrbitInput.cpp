/*
 * Reads one pointer each frame and turns it either into a hit handled by the mode or into a
 * horizontal axis value for the orbit rig. OnUpdate runs press, drag and release in that order.
 * The press goes to OnPress; drag and release steer only while realTouch is set and
 * isThisTouchRemoved is not. mousePos carries the pointer from step to step, so a drag measures
 * the movement since the last step, not since the press.
 */
#include "game/gameplay/OrbitInput.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/FreeLookCamera.h"
#include "engine/ui/UiSystem.h"
#include "game/core/LoadingScene.h"

namespace crumble {

void OrbitInput::Reflect(eng::FieldVisitor& v) {
    v.Field("layerMaskRemoveable", layerMaskRemoveable);
}

void OrbitInput::DumpState(nlohmann::json& out) const {
    out["realTouch"] = realTouch;
    out["isThisTouchRemoved"] = isThisTouchRemoved;
}

void OrbitInput::FindRig() {
    if (eng::SceneObject* cam = eng::Engine::Current().FindObject("FreeLookCam"))
        freeLookCamera = eng::Handle<eng::FreeLookCamera>(cam->GetComponent<eng::FreeLookCamera>());
}

void OrbitInput::OnStart() {
    // Objects later in the scene file may not have been active yet at creation.
    if (!freeLookCamera) FindRig();
    if (!freeLookCamera) eng::Log::Warn("{}: no orbit rig on \"FreeLookCam\"", TypeName());
    SetAxis(START_AXIS);
    StartRoutine(SetStartAxisAfterRig());
}

eng::Routine OrbitInput::SetStartAxisAfterRig() {
    co_await eng::EndOfFrame{};
    SetAxis(START_AXIS);  // after the rig ran its own start-up this frame
    co_await eng::NextFrame{};
}

// Does nothing without a rig, so callers need no check of their own.
void OrbitInput::SetAxis(float value, bool finger) {
    eng::FreeLookCamera* rig = freeLookCamera.Get();
    if (!rig) return;
    if (finger)
        rig->SetXAxisFromFinger(value);
    else
        rig->SetXAxisValue(value);
}

// Keeps the sign of the movement: 2 pixels right give 0.05, and from 4 pixels on the value stays
// at 0.1.
float OrbitInput::DragAxis(float lastX, float x) {
    return std::clamp((x - lastX) / DRAG_DIVISOR, -AXIS_LIMIT, AXIS_LIMIT);
}

eng::SceneObject* OrbitInput::Pick(glm::vec2 screen) const {
    eng::Camera* cam = eng::Camera::Main();
    if (!cam) return nullptr;
    eng::Ray ray = cam->ScreenPointToRay(screen);
    eng::RaycastHit hit;
    if (!eng::Physics::Raycast(ray.origin, ray.direction, RAY_LENGTH, layerMaskRemoveable, hit))
        return nullptr;
    return hit.object.Get();
}

void OrbitInput::OnUpdate() {
    glm::vec2 pointer = eng::Input::PointerPosition();
    if (eng::Input::PointerDown() && !eng::UiSystem::IsPointerOverUI()) {
        // False leaves mousePos unchanged and also skips the release and F5 checks below.
        if (!OnPress(pointer)) return;
        // With the origin moved here, the drag step of this same frame measures 0 and sets the
        // axis to 0.
        mousePos = glm::vec3(pointer, 0);
    }
    // The frame of the press included: a press beside the layout stops the orbit.
    if (realTouch && !isThisTouchRemoved && eng::Input::PointerHeld()) {
        SetAxis(DragAxis(mousePos.x, pointer.x), true);
        mousePos = glm::vec3(pointer, 0);
    }
    if (eng::Input::PointerUp()) {
        // The release steers once more, from where the last step left mousePos.
        if (realTouch && !isThisTouchRemoved) SetAxis(DragAxis(mousePos.x, pointer.x), true);
        // Cleared only after the steering check above, so the release of a breaking press does not
        // steer.
        isThisTouchRemoved = false;
        OnRelease(pointer);
    }
    if (eng::Input::KeyDown(eng::Key::F5)) LoadingScene::GotoScene(mReloadScene, "LoadingScene");
}

}  // namespace crumble
