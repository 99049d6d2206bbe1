#pragma once
// A turntable that a layout may carry: its descendant "rotateX" spins about its own vertical
// axis; while the finger is held, the turntable itself tilts about its horizontal axis with
// the finger's height on the screen (the tilt stays when the finger lifts).

#include "engine/core/Component.h"
#include "engine/data/Ref.h"

namespace crumble {

class RotateItem : public eng::Component {
    ENG_COMPONENT(RotateItem)
public:
    int speed = 30;            // degrees per second, turning clockwise seen from above
    int maxRotateXAngle = 30;  // degrees of tilt at full deflection; 0: never tilts
    float maxOffSetY = 0.2f;   // viewport height from the middle that gives full deflection
    eng::Ref<eng::SceneObject> rotateXGo;

    // Tilt in degrees for a touch at viewport height y (0 bottom, 1 top).
    float TiltFor(float viewportY) const;

    void Reflect(eng::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;
};

// Euler angles (degrees, applied Z, then X, then Y, as SceneObject uses them) of a rotation.
glm::vec3 QuatToEulerZXY(const glm::quat& q);

}  // namespace crumble
