/*
 * Spins a turntable's inner part at a steady rate and tilts the whole table toward the held
 * finger. Each physics step turns the finger's height into a target through TiltFor, then moves
 * the current X angle toward it by a limited amount. The angle is read back from the rotation with
 * QuatToEulerZXY, so the tilt has no second copy that could drift.
 */
#include "game/gameplay/crash/RotateItem.h"
#include "engine/core/Reflect.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/core/TolvaUtils.h"

namespace crumble {

ENG_REGISTER_COMPONENT(RotateItem);

glm::vec3 QuatToEulerZXY(const glm::quat& q) {
    // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
    glm::mat3 m = glm::mat3_cast(q);
    // Rounding can push the matrix entry slightly past 1, where asin would return NaN.
    float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: fold z into y
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return glm::degrees(glm::vec3(x, y, z));
}

void RotateItem::Reflect(eng::FieldVisitor& v) {
    v.Field("speed", speed);
    v.Field("maxRotateXAngle", maxRotateXAngle);
    v.Field("maxOffSetY", maxOffSetY);
    v.Field("rotateXGo", rotateXGo);
}

void RotateItem::OnCreate() {
    rotateXGo = TolvaUtils::FindSceneObject(Owner(), "rotateX");
    if (!rotateXGo)
        eng::Log::Warn("RotateItem on {}: no descendant named rotateX", Owner()->Path());
}

float RotateItem::TiltFor(float viewportY) const {
    if (maxOffSetY == 0) return 0;
    // With the defaults, a touch at 0.6 gives 0.1 / 0.2 = 0.5, so 15 degrees; from 0.7 upward it
    // stays at 30.
    return std::clamp((viewportY - 0.5f) / maxOffSetY, -1.0f, 1.0f) * float(maxRotateXAngle);
}

void RotateItem::OnPhysicsStep() {
    float dt = eng::Time::FixedDeltaTime();
    // This frame's finger is known before its physics steps run.
    bool held = maxRotateXAngle != 0 && eng::Input::PointerHeld() && eng::Screen::Height() > 0;
    if (held)
        mTargetTilt =
            TiltFor(1.0f - eng::Input::PointerPosition().y / float(eng::Screen::Height()));
    if (eng::SceneObject* spin = rotateXGo.Get()) {
        float degrees = -float(speed) * dt;
        // Multiplying on the right turns about the part's own Y axis, whatever its current
        // orientation.
        spin->SetLocalRotation(spin->LocalRotation() *
                               glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)));
    }
    // After release the table stays where it is, even short of the target: one second at 6 degrees
    // per second toward 30 leaves it at 6.
    if (!held) return;
    glm::vec3 euler = QuatToEulerZXY(Owner()->LocalRotation());
    float step = MAX_TILT_SPEED * dt;
    float next = euler.x + std::clamp(mTargetTilt - euler.x, -step, step);
    if (next == euler.x) return;
    euler.x = next;
    Owner()->SetLocalRotation(eng::SceneObject::EulerToQuat(euler));
}

}  // namespace crumble
