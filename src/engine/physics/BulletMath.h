/*
 * Converts vectors, quaternions and rigid transforms between glm and Bullet, and gives Pose the
 * operations a scale-free frame needs: mapping points, composing and inverting.
 */
#pragma once
// Conversions between the engine's glm types and Bullet's (internal to engine/physics).

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng::phys {

inline btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
inline btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    // glm's constructor takes w first, whereas btQuaternion takes it last.
    return glm::quat(float(q.w()), float(q.x()), float(q.y()), float(q.z()));
}
inline btTransform ToBt(const glm::vec3& p, const glm::quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}

// A position and rotation without scale (a body's frame).
struct Pose {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};

    glm::vec3 TransformPoint(const glm::vec3& p) const { return position + rotation * p; }
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const {
        return glm::inverse(rotation) * (p - position);
    }
    // Applies `local` first, then this pose: an unrotated pose at (1, 0, 0) times a local position
    // (0, 2, 0) gives (1, 2, 0). Normalizing keeps rounding errors from building up over chained
    // products.
    Pose operator*(const Pose& local) const {
        return {TransformPoint(local.position), glm::normalize(rotation * local.rotation)};
    }
    Pose Inverse() const {
        glm::quat inv = glm::inverse(rotation);
        return {inv * -position, inv};
    }
    btTransform ToBt() const { return phys::ToBt(position, rotation); }
    static Pose FromBt(const btTransform& t) {
        return {ToGlm(t.getOrigin()), ToGlm(t.getRotation())};
    }
};

}  // namespace eng::phys
