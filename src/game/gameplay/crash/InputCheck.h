#pragma once
// The one finger of crash mode, on "Center" beside CrashScene. A press on a block breaks it
// into dust and uses one tap; a press beside the tower steers the orbit camera: the
// horizontal movement since the last frame, over 40 pixels, limited to +-0.1, becomes the
// rig's horizontal axis value, which stays after the finger lifts. A press that broke a
// block never turns the camera. F5 reloads the level.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/FreeLookCamera.h"

namespace crumble {

class CrashScene;

class InputCheck : public eng::Component {
    ENG_COMPONENT(InputCheck)
public:
    static constexpr float RAY_LENGTH = 999;
    static constexpr float AXIS_LIMIT = 0.1f;
    static constexpr float DRAG_DIVISOR = 40;
    static constexpr float START_AXIS = -0.1f;

    eng::Ref<CrashScene> crashScene;
    eng::Ref<eng::FreeLookCamera> freeLookCamera;
    eng::LayerMask layerMaskRemoveable;
    bool realTouch = false;
    bool isThisTouchRemoved = false;
    glm::vec3 mousePos{0};

    // clamp((x - lastX) / 40, -0.1, 0.1).
    static float DragAxis(float lastX, float x);
    // The object a ray through the screen point hits on the removable layers, or nullptr.
    eng::SceneObject* Pick(glm::vec2 screen) const;

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    eng::Routine SetStartAxisAfterRig();
    void FindRig();
    // Sets the rig's horizontal axis; a finger's value also gives the rig's flick speed.
    void SetAxis(float value, bool finger = false);
};

}  // namespace crumble
