#pragma once
// The one finger of a level, as both modes read it: a press that is not over the interface
// goes to the mode (OnPress: a ray through the pointer picks what it breaks); a press that
// broke nothing steers the orbit camera on "FreeLookCam": the horizontal movement since the
// last frame, over 40 pixels, limited to +-0.1, becomes the rig's horizontal axis value,
// which stays after the finger lifts. The rig circles at -0.1 from the start. F5 reloads
// the level's scene.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace eng {
class FreeLookCamera;
}

namespace crumble {

class OrbitInput : public eng::Component {
public:
    static constexpr float RAY_LENGTH = 999;
    static constexpr float AXIS_LIMIT = 0.1f;
    static constexpr float DRAG_DIVISOR = 40;
    // The camera circles the layout at once.
    static constexpr float START_AXIS = -0.1f;

    eng::Handle<eng::FreeLookCamera> freeLookCamera;
    eng::LayerMask layerMaskRemoveable;
    bool realTouch = false;           // a press that began in the level (not on a control)
    bool isThisTouchRemoved = false;  // the press in progress broke something: it never steers
    glm::vec3 mousePos{0};            // pointer at the last press or drag step (x is read)

    // clamp((x - lastX) / 40, -0.1, 0.1).
    static float DragAxis(float lastX, float x);
    // The object a ray through the screen point hits on the removable layers, or nullptr.
    eng::SceneObject* Pick(glm::vec2 screen) const;

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    // `reloadScene`: the scene F5 reloads.
    explicit OrbitInput(const char* reloadScene) : mReloadScene(reloadScene) {}

    void OnStart() override;
    void OnUpdate() override;

    // A press not over the interface: the mode breaks what it hits (setting realTouch and
    // isThisTouchRemoved as it does). False drops the rest of this frame's input.
    virtual bool OnPress(glm::vec2 pointer) = 0;
    // After a release has steered (or not) and isThisTouchRemoved is cleared.
    virtual void OnRelease(glm::vec2 pointer) = 0;

    void FindRig();
    // Sets the rig's horizontal axis; a finger's value also gives the rig's flick speed.
    void SetAxis(float value, bool finger = false);

private:
    eng::Routine SetStartAxisAfterRig();
    const char* mReloadScene;
};

}  // namespace crumble
