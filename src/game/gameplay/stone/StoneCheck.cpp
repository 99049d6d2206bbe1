#include "game/gameplay/stone/StoneCheck.h"

#include <glm/geometric.hpp>
#include "engine/core/Reflect.h"

#include <nlohmann/json.hpp>

#include <algorithm>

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
#include "game/gameplay/stone/StoneScene.h"

namespace crumble {

ENG_REGISTER_COMPONENT(StoneCheck);

void StoneCheck::Reflect(eng::FieldVisitor& v) {
    v.Field("layerMaskRemoveable", layerMaskRemoveable);
}

void StoneCheck::DumpState(nlohmann::json& out) const {
    out["realTouch"] = realTouch;
    out["isThisTouchRemoved"] = isThisTouchRemoved;
    out["horizontalAxis"] = freeLookCamera ? freeLookCamera->XAxisValue() : 0.f;
}

void StoneCheck::OnStart() {
    mStoneScene = eng::Handle<StoneScene>(Owner()->GetComponent<StoneScene>());
    if (!mStoneScene) eng::Log::Error("StoneCheck on {}: no StoneScene beside it", Owner()->Path());
    GameApplication::Instance()->SetEnabled(true);
    if (eng::SceneObject* cam = eng::Engine::Current().FindObject("FreeLookCam"))
        freeLookCamera = eng::Handle<eng::FreeLookCamera>(cam->GetComponent<eng::FreeLookCamera>());
    if (!freeLookCamera) eng::Log::Warn("StoneCheck: no orbit camera on \"FreeLookCam\"");
    SetHorizontal(START_HORIZONTAL_AXIS);
    StartRoutine(SetAxisAfterFirstFrame());
}

eng::Routine StoneCheck::SetAxisAfterFirstFrame() {
    // Anything that resets the rig while the scene starts up is overruled once
    // more.
    co_await eng::EndOfFrame{};
    SetHorizontal(START_HORIZONTAL_AXIS);
    co_await eng::NextFrame{};
}

void StoneCheck::SetHorizontal(float x, bool finger) {
    eng::FreeLookCamera* rig = freeLookCamera.Get();
    if (!rig) return;
    if (finger)
        rig->SetXAxisFromFinger(x);
    else
        rig->SetXAxisValue(x);
}

float StoneCheck::DragAxis(glm::vec2 from, glm::vec2 to) {
    glm::vec2 delta = (to - from) / DRAG_PIXELS_PER_UNIT;
    return std::clamp(delta.x, -MAX_DRAG_AXIS, MAX_DRAG_AXIS);
}

eng::SceneObject* StoneCheck::PickPiece(glm::vec2 screen) const {
    eng::Camera* cam = eng::Camera::Main();
    if (!cam) return nullptr;
    eng::Ray ray = cam->ScreenPointToRay(screen);
    eng::RaycastHit hit;
    if (!eng::Physics::Raycast(ray.origin, ray.direction, RAY_LENGTH, layerMaskRemoveable, hit))
        return nullptr;
    return hit.object.Get();
}

void StoneCheck::BreakPiece(eng::SceneObject* piece) {
    StoneScene::SpawnBreakEffect(piece);
    StoneScene::PlayBreakSound();
    eng::Destroy(piece);
    StoneScene* scene = mStoneScene.Get();
    ++scene->mUseStep;
    scene->UpdateState();
    isThisTouchRemoved = true;
}

void StoneCheck::OnUpdate() {
    glm::vec2 pointer = eng::Input::PointerPosition();
    if (eng::Input::PointerDown() && !eng::UiSystem::IsPointerOverUI()) {
        realTouch = true;
        mPressMissed = false;
        if (mStoneScene && mStoneScene->CanRemoveBlock()) {
            if (eng::SceneObject* piece = PickPiece(pointer)) {
                BreakPiece(piece);
                mMisses = 0;
            } else if (mStoneScene->Started()) {
                mPressMissed = true;
                mPressAt = pointer;
            }
        }
        mousePos = glm::vec3(pointer, 0);
    }
    if (realTouch && !isThisTouchRemoved && eng::Input::PointerHeld()) {
        SetHorizontal(DragAxis(glm::vec2(mousePos), pointer), true);
        mousePos = glm::vec3(pointer, 0);
    }
    if (eng::Input::PointerUp()) {
        // Only a drag that began on the scene steers; the release of a button press
        // does not.
        if (realTouch && !isThisTouchRemoved)
            SetHorizontal(DragAxis(glm::vec2(mousePos), pointer), true);
        isThisTouchRemoved = false;
        // A tap beside every piece (not a drag): after a few in a row the pieces show
        // where they are.
        if (mPressMissed && glm::distance(pointer, mPressAt) <= TAP_SLOP_PIXELS &&
            ++mMisses >= MISSES_BEFORE_GLOW) {
            mMisses = 0;
            if (StoneScene* scene = mStoneScene.Get()) scene->GlowRemaining();
        }
        mPressMissed = false;
    }
    if (eng::Input::KeyDown(eng::Key::F5)) LoadingScene::GotoScene("GameScene2", "LoadingScene");
}

}  // namespace crumble
