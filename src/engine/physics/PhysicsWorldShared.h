#pragma once
// What the physics world's files share: the body flags Bullet carries, the sleep and ray
// limits, and small pose helpers. Only PhysicsWorld*.cpp include this.

#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/JsonText.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

using phys::Pose;
using phys::ToBt;
using phys::ToGlm;

namespace {  // each of the world's files has its own copy

// btCollisionObject user index: what the user pointer is.
constexpr int USER_BODY = 1;    // Rigidbody*
constexpr int USER_STATIC = 2;  // Collider* (no body)

// Below these speeds (m/s, rad/s) for 2 s a body sleeps. Bullet's own defaults (0.8, 1.0)
// freeze slowly tipping blocks in mid-fall.
constexpr float SLEEP_LINEAR = 0.1f;
constexpr float SLEEP_ANGULAR = 0.1f;
// Rays longer than this are cut: float precision of a ray's end point.
constexpr float MAX_RAY = 1e5f;

inline btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
inline btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// Bullet damps by (1 - d)^dt per step; drag means losing drag x dt of the velocity per step.
inline float DampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

inline Pose ObjectPose(const SceneObject& o) {
    return {o.Position(), o.Rotation()};
}
inline glm::vec3 AbsScale(const SceneObject& o) {
    return glm::abs(o.LossyScale());
}

inline int Depth(const SceneObject* o) {
    int d = 0;
    for (o = o->Parent(); o; o = o->Parent()) ++d;
    return d;
}

inline std::pair<uint64_t, uint64_t> MakePairKey(const Collider* a, const Collider* b) {
    uint64_t x = a->InstanceId(), y = b->InstanceId();
    return x < y ? std::make_pair(x, y) : std::make_pair(y, x);
}

// A rotation whose x axis is `axis` and y axis is `secondary` made perpendicular.
inline glm::quat FrameFromAxes(glm::vec3 axis, glm::vec3 secondary) {
    if (glm::dot(axis, axis) < 1e-12f) axis = {1, 0, 0};
    axis = glm::normalize(axis);
    glm::vec3 y = secondary - axis * glm::dot(axis, secondary);
    if (glm::dot(y, y) < 1e-8f) {
        y = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
        y = y - axis * glm::dot(axis, y);
    }
    y = glm::normalize(y);
    glm::vec3 z = glm::cross(axis, y);
    return glm::normalize(glm::quat_cast(glm::mat3(axis, y, z)));
}

}  // namespace

}  // namespace eng
