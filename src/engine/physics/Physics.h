#pragma once
// Scene queries against the current engine's physics world. Distances in metres. Queries
// see the world as it is now: objects moved from code since the last step are taken where
// they are. Rays start outside colliders; a ray starting inside a convex collider does not
// report it.

#include <glm/glm.hpp>

#include <limits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflect.h"

namespace eng {

class Collider;
class Rigidbody;
class SceneObject;

struct RaycastHit {
    Handle<Collider> collider;    // the collider hit
    Handle<SceneObject> object;   // the collider's own object (a limb, a stone piece)
    Handle<Rigidbody> rigidbody;  // the body the collider belongs to, absent when static
    glm::vec3 point{0};           // world hit point
    glm::vec3 normal{0};          // world surface normal at the point
    float distance = 0;           // from the ray origin, metres
};

class Physics {
public:
    static constexpr float MAX_DISTANCE = std::numeric_limits<float>::infinity();

    // The nearest collider on a layer of `mask` along the ray within maxDistance. The
    // direction need not be normalised. False (hit untouched) when nothing is hit or there is
    // no physics world.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                        LayerMask mask, RaycastHit& hit);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = MAX_DISTANCE, LayerMask mask = LayerMask::All()) {
        return Raycast(origin, direction, maxDistance, mask, hit);
    }
    // The same with any ray type that has origin and direction (a camera's screen-point ray).
    template <class R>
    requires requires(const R& r) {
        glm::vec3(r.origin);
        glm::vec3(r.direction);
    }
    static bool Raycast(const R& ray, float maxDistance, LayerMask mask, RaycastHit& hit) {
        return Raycast(ray.origin, ray.direction, maxDistance, mask, hit);
    }
    // Every collider hit along the ray (one entry per collider), nearest first.
    static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                              float maxDistance = MAX_DISTANCE,
                                              LayerMask mask = LayerMask::All());
};

}  // namespace eng
