#pragma once
// FreeLookCamera: the orbit camera rig (on the object named "FreeLookCam"). It circles its
// target and looks at it, moving the object that carries it (put the Camera on the same
// object or on a child).
//
// The game drives it with two axis input values, read every frame like joystick deflections
// in -1..1 (the game uses small values such as -0.1):
//   x axis: orbit speed = xAxisValue * xMaxSpeed degrees per second (smoothed over
//           xAccelTime); positive turns the camera to its left around the target, so a
//           drag to the right turns the scene with the finger. -0.1 with the default max
//           speed circles slowly at 12 degrees per second.
//   y axis: moves between the bottom, middle and top orbits at yAxisValue * yMaxSpeed
//           orbit-spans per second (0 bottom, 0.5 middle, 1 top), clamped at the ends.
// Values stay until set again (nothing resets them).
//
// A finger's value (SetXAxisFromFinger) turns the view faster than a set value: while the
// finger moves, and for a moment after it lifts, the speed is flickGain times the value's
// own, easing back to it over flickSeconds (e-folding). A flick at 0.1 so turns the view
// about half a turn in two seconds and then keeps circling at the value's slow speed, while
// the start-up value -0.1 circles slowly from the first frame.
//
// Fields (files): target (object ref), targetOffset (look-at point above the target),
// bottomHeight, bottomRadius, middleHeight, middleRadius, topHeight, topRadius (orbit
// height above the target and distance from its vertical axis), xMaxSpeed, yMaxSpeed,
// xAccelTime, flickGain, flickSeconds, followDamping (seconds to catch up with a moving target; 0:
// rigid), heading (degrees around the target; 0 looks along +Z), orbitPosition (0..1, start 0.5),
// invertX, xAxisValue, yAxisValue.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {

class FreeLookCamera : public Component {
    ENG_COMPONENT(FreeLookCamera)
public:
    Ref<SceneObject> target;
    glm::vec3 targetOffset{0, 1, 0};
    float bottomHeight = 0.8f, bottomRadius = 7.5f;
    float middleHeight = 3.f, middleRadius = 8.5f;
    float topHeight = 7.f, topRadius = 6.5f;
    float xMaxSpeed = 120.f;    // degrees per second at full deflection
    float yMaxSpeed = 2.f;      // orbit spans per second at full deflection
    float xAccelTime = 0.25f;   // seconds to settle on a new speed
    float flickGain = 12.f;     // a finger's speed over a set value's, as it moves
    float flickSeconds = 1.5f;  // the finger's extra speed eases off over this long
    float followDamping = 0.f;
    float heading = 0.f;
    float orbitPosition = 0.5f;
    bool invertX = false;

    // ---- the game's inputs -----------------------------------------------------------
    void SetAxisInput(float x, float y) { mXAxisValue = x, mYAxisValue = y; }
    void SetXAxisValue(float x) { mXAxisValue = x; }
    // The value from the player's finger: also starts the flick's extra speed anew.
    void SetXAxisFromFinger(float x) { mXAxisValue = x, mFlick = 1.f; }
    void SetYAxisValue(float y) { mYAxisValue = y; }
    float XAxisValue() const { return mXAxisValue; }
    float YAxisValue() const { return mYAxisValue; }

    // Current orbit speed (degrees per second, after smoothing).
    float OrbitSpeed() const { return mSpeed; }
    // Height and radius for an orbit position (0 bottom .. 1 top).
    glm::vec2 OrbitAt(float position) const;
    // Places the rig now from heading and orbit position (no smoothing).
    void Snap();

    void Reflect(FieldVisitor& v) override;
    void DumpState(nlohmann::json& j) const override;

protected:
    void OnStart() override;
    void OnLateUpdate() override;

private:
    void Place(float dt, bool snap);
    float mXAxisValue = 0.f;
    float mYAxisValue = 0.f;
    float mSpeed = 0.f;
    float mFlick = 0.f;  // share of the finger's extra speed still on (1 as it moves)
    glm::vec3 mPivot{0};
    bool mHavePivot = false;
};

}  // namespace eng
