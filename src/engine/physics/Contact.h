#pragma once
// A contact that began in the last physics step, as delivered to components through
// Component::OnContactBegin. Units are SI: metres, kilograms, seconds; impulses in N·s
// (kg·m/s). A 1 kg block dropped 2 m onto the ground reports about 6.3-6.5 N·s: m·v at
// impact (6.26) plus the gravity the ground absorbs during that 0.02 s step.
//
// The event is built after the step and handed out before the next one, so every handle is
// valid when the handler runs; keep a copy only through its handles.

#include <glm/glm.hpp>

#include <vector>

#include "engine/core/Object.h"

namespace eng {

class Collider;
class Rigidbody;
class SceneObject;

struct ContactPoint {
    glm::vec3 point{0};    // world position, midway between the two surfaces
    glm::vec3 normal{0};   // world, pointing from the other collider towards this one
    float separation = 0;  // negative when the surfaces overlap (metres)
    float impulse = 0;     // normal impulse of this point in the step (N·s)
};

struct Contact {
    // The receiving side: the collider of the object whose components get the event, and
    // the body that collider belongs to (absent for a static collider).
    Handle<Collider> thisCollider;
    Handle<Rigidbody> thisRigidbody;

    // The other side. otherObject is the object of the other body when the other collider
    // belongs to one (a ragdoll limb reports the limb's body object), else the collider's
    // own object (the static floor).
    Handle<Collider> otherCollider;
    Handle<SceneObject> otherObject;
    Handle<Rigidbody> otherRigidbody;

    // Magnitude of the total impulse of this contact in the step it began, summed as vectors
    // over its contact points (normal and friction parts), in N·s.
    float impulse = 0;
    // The summed impulse vector that acted on this side (N·s).
    glm::vec3 impulseVector{0};
    // Average world normal of the points, pointing from the other collider towards this one.
    glm::vec3 normal{0};
    // Average world position of the points.
    glm::vec3 point{0};
    std::vector<ContactPoint> points;
    // Velocity of the other body relative to this one at the start of the step (m/s); the
    // speed of approach along -normal for a fresh impact.
    glm::vec3 relativeVelocity{0};

    SceneObject* OtherObject() const { return otherObject.Get(); }
};

}  // namespace eng
