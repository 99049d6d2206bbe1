#pragma once
// The input handler of stone mode, on the same object as StoneScene. A press
// that is not over the interface casts a ray from the main camera through the
// pointer against the removable layers and breaks the piece it hits; a press
// that breaks nothing drags the orbit camera, whose speed and direction follow
// the last drag step (at most 0.1 either way). F5 reloads the level.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace eng {
class FreeLookCamera;
}

namespace crumble {

class StoneScene;

class StoneCheck : public eng::Component {
    ENG_COMPONENT(StoneCheck)
public:
    // Orbit input the camera starts with: it circles the stone at once.
    static constexpr float START_HORIZONTAL_AXIS = -0.1f;
    // A drag step of this many pixels per unit of axis input, clamped to
    // +-MAX_DRAG_AXIS.
    static constexpr float DRAG_PIXELS_PER_UNIT = 40.f;
    static constexpr float MAX_DRAG_AXIS = 0.1f;
    static constexpr float RAY_LENGTH = 999.f;
    // Taps in a row that hit no piece before the remaining pieces glow, and how far a finger
    // may move for its press to count as a tap (further, it turned the camera).
    static constexpr int MISSES_BEFORE_GLOW = 3;
    static constexpr float TAP_SLOP_PIXELS = 24.f;

    eng::Handle<eng::FreeLookCamera> freeLookCamera;
    eng::Handle<StoneScene> mStoneScene;
    bool realTouch = false;
    eng::LayerMask layerMaskRemoveable;
    bool isThisTouchRemoved = false;
    glm::vec3 mousePos{0};
    // Taps in a row that hit no piece while pieces were left.
    int MissesInARow() const { return mMisses; }

    // The piece a press at `screen` would break (nullptr: none), without breaking
    // it.
    eng::SceneObject* PickPiece(glm::vec2 screen) const;
    // Horizontal axis input for a pointer step from mousePos to `pointer`.
    static float DragAxis(glm::vec2 from, glm::vec2 to);

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    int mMisses = 0;
    bool mPressMissed = false;  // the press in progress hit no piece during play
    glm::vec2 mPressAt{0};
    eng::Routine SetAxisAfterFirstFrame();
    // Sets the rig's horizontal axis; a finger's value also gives the rig's flick speed.
    void SetHorizontal(float x, bool finger = false);
    void BreakPiece(eng::SceneObject* piece);
};

}  // namespace crumble
