#pragma once
// A turntable that a layout may carry: its descendant "rotateX" spins about its own vertical
// axis; while the finger is held, the turntable itself tilts about its horizontal axis toward
// the angle that the finger's height on the screen asks for (the tilt stays when the finger
// lifts). The disc is a kinematic body that carries the layout, so both motions run in the
// physics step at a bounded angular speed: contacts see a body that moves the same way at
// any frame rate, never one that jumps to a new pose in a single step.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace crumble {

class RotateItem : public eng::Component {
    ENG_COMPONENT(RotateItem)
public:
    int speed = 30;            // degrees per second, turning clockwise seen from above
    int maxRotateXAngle = 30;  // degrees of tilt at full deflection; 0: never tilts
    // Degrees per second the tilt follows the finger at: a press on a button low on the
    // screen leans the table a little, not all the way at once.
    static constexpr float MAX_TILT_SPEED = 6.0f;
    float maxOffSetY = 0.2f;  // viewport height from the middle that gives full deflection
    eng::Ref<eng::SceneObject> rotateXGo;

    // Tilt in degrees for a touch at viewport height y (0 bottom, 1 top).
    float TiltFor(float viewportY) const;
    // The tilt the last held finger asked for (degrees).
    float TargetTilt() const { return mTargetTilt; }

    void Reflect(eng::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnPhysicsStep() override;

private:
    float mTargetTilt = 0;
};

// Euler angles (degrees, applied Z, then X, then Y, as SceneObject uses them) of a rotation.
glm::vec3 QuatToEulerZXY(const glm::quat& q);

}  // namespace crumble
