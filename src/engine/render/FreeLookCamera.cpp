/*
 * Turns stored axis input into an orbit around a target and moves the owning object along it.
 * Place does the work: it updates speed, heading and orbit position, then the pivot, then the
 * owner's position and view. Snap passes zero time, so only the pivot jumps and the orbit stays
 * where it was.
 */
#include "engine/render/FreeLookCamera.h"
#include "engine/core/Reflect.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace eng {

ENG_REGISTER_COMPONENT(FreeLookCamera);

void FreeLookCamera::Reflect(FieldVisitor& v) {
    v.Field("target", target);
    v.Field("targetOffset", targetOffset);
    v.Field("bottomHeight", bottomHeight);
    v.Field("bottomRadius", bottomRadius);
    v.Field("middleHeight", middleHeight);
    v.Field("middleRadius", middleRadius);
    v.Field("topHeight", topHeight);
    v.Field("topRadius", topRadius);
    v.Field("xMaxSpeed", xMaxSpeed);
    v.Field("yMaxSpeed", yMaxSpeed);
    v.Field("flickGain", flickGain);
    v.Field("flickSeconds", flickSeconds);
    v.Field("xAccelTime", xAccelTime);
    v.Field("followDamping", followDamping);
    v.Field("heading", heading);
    v.Field("orbitPosition", orbitPosition);
    v.Field("invertX", invertX);
    v.Field("xAxisValue", mXAxisValue);
    v.Field("yAxisValue", mYAxisValue);
}

void FreeLookCamera::DumpState(nlohmann::json& j) const {
    j["orbitSpeed"] = mSpeed;
    j["heading"] = heading;
    j["orbitPosition"] = orbitPosition;
}

glm::vec2 FreeLookCamera::OrbitAt(float p) const {
    p = std::clamp(p, 0.f, 1.f);
    glm::vec2 lo(bottomHeight, bottomRadius), mid(middleHeight, middleRadius),
        hi(topHeight, topRadius);
    // Two straight blends meet at the middle orbit. With the default sizes, p = 0.75 is halfway
    // from middle to top: height 5, radius 7.5.
    return p < 0.5f ? glm::mix(lo, mid, p * 2.f) : glm::mix(mid, hi, (p - 0.5f) * 2.f);
}

void FreeLookCamera::OnStart() {
    Snap();
}

void FreeLookCamera::Snap() {
    Place(0.f, true);
}

void FreeLookCamera::OnLateUpdate() {
    Place(Time::DeltaTime(), false);
}

void FreeLookCamera::Place(float dt, bool snap) {
    if (dt > 0) {
        // Read before mFlick decays below, so the first frame after a finger input gets the full
        // gain. A flickGain under 1 counts as 1.
        float gain = 1.f + (std::max(flickGain, 1.f) - 1.f) * mFlick;
        float wanted =
            std::clamp(mXAxisValue, -1.f, 1.f) * xMaxSpeed * gain * (invertX ? -1.f : 1.f);
        mFlick = flickSeconds > 0 ? mFlick * std::exp(-dt / flickSeconds) : 0.f;
        if (xAccelTime <= 0)
            mSpeed = wanted;
        else
            mSpeed += (wanted - mSpeed) * (1.f - std::exp(-dt / xAccelTime));
        // fmod keeps the sign, so heading can be negative but stays within a turn.
        heading = std::fmod(heading + mSpeed * dt, 360.f);
        orbitPosition = std::clamp(
            orbitPosition + std::clamp(mYAxisValue, -1.f, 1.f) * yMaxSpeed * dt, 0.f, 1.f);
    }
    glm::vec3 goal = target ? target->Position() : glm::vec3(0);
    // With damping on and no time passed, the pivot holds still unless this is a snap or the first
    // placement.
    if (snap || !mHavePivot || followDamping <= 0 || dt <= 0) {
        if (snap || !mHavePivot || followDamping <= 0) mPivot = goal;
    } else {
        mPivot += (goal - mPivot) * (1.f - std::exp(-dt / followDamping));
    }
    mHavePivot = true;
    glm::vec2 hr = OrbitAt(orbitPosition);
    float h = glm::radians(heading);
    // At heading 90 the camera sits on the pivot's -X side and faces +X.
    glm::vec3 pos = mPivot + glm::vec3(-std::sin(h) * hr.y, hr.x, -std::cos(h) * hr.y);
    Owner()->SetPosition(pos);
    Owner()->LookAt(mPivot + targetOffset);
}

}  // namespace eng
