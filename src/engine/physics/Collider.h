#pragma once
// Colliders give an object a shape in the physics world. A collider joins the rigid body on
// its own object or on the nearest ancestor (several colliders make one compound body);
// a collider with no body above it is static. Enabling, disabling or destroying a collider
// rebuilds its body's shape before the next physics step or query.
//
// Fields for data files (all colliders): "center" (vec3, local to the object, scaled with
// it), "friction" (0.6), "bounciness" (0). Friction and bounciness of two touching colliders
// combine by their average. A compound body takes them from its first collider.
//
// Collision filtering uses the layer of the body's object (a static collider: its own
// object); ray casts test each collider's own object layer.

#include <glm/glm.hpp>

#include <memory>

#include "engine/core/Component.h"

class btCollisionShape;
class btCollisionObject;

namespace eng {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    Collider();  // out of line: members hold Bullet types
    ~Collider() override;

    const glm::vec3& Center() const { return mCenter; }
    void SetCenter(const glm::vec3& center);
    float Friction() const { return mFriction; }
    void SetFriction(float friction);
    float Bounciness() const { return mBounciness; }
    void SetBounciness(float bounciness);

    // The body this collider belongs to (own object or nearest ancestor), or nullptr when the
    // collider is static.
    Rigidbody* AttachedRigidbody() const;
    // "Box", "Sphere", "Capsule", "Mesh".
    virtual const char* Kind() const = 0;
    // True once the collider takes part in the physics world (after the next sync).
    bool IsInWorld() const;

    void Reflect(FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    // Makes the shape for the object's absolute world scale. `dynamicBody` is true when the
    // collider belongs to a non-kinematic body. nullptr: nothing to collide (logged).
    virtual std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale,
                                                         bool dynamicBody) = 0;
    // Whether BuildShape depends on `dynamicBody` (mesh colliders).
    virtual bool ShapeDependsOnBodyKind() const { return false; }
    // Asks for a new shape before the next step or query (call after changing a size).
    void MarkShapeDirty();
    // Leaves the world and frees the shape now (a subclass whose shape points at its own
    // data calls this in its destructor).
    void ReleaseShape();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    void Unregister();

    glm::vec3 mCenter{0};
    float mFriction = 0.6f;
    float mBounciness = 0.0f;

    // Owned by the physics world's bookkeeping.
    PhysicsWorld* mWorld = nullptr;
    Rigidbody* mBody = nullptr;  // resolved owner body
    std::unique_ptr<btCollisionShape> mShape;
    std::unique_ptr<btCollisionObject> mStaticObject;  // when static
    glm::vec3 mBuiltScale{1};
    bool mBuiltDynamic = false;
    bool mShapeDirty = true;
    bool mQueuedDirty = false;
    bool mStaticInWorld = false;
    int mStaticLayer = -1;
    uint64_t mSyncedVersion = 0;
};

// An axis-aligned box in the object's frame. Field "size" (vec3, default 1 1 1).
class BoxCollider : public Collider {
    ENG_COMPONENT(BoxCollider)
public:
    const glm::vec3& Size() const { return mSize; }
    void SetSize(const glm::vec3& size);
    const char* Kind() const override { return "Box"; }
    void Reflect(FieldVisitor& v) override;

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale, bool dynamicBody) override;

private:
    glm::vec3 mSize{1};
};

// A sphere. Field "radius" (0.5), scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
    ENG_COMPONENT(SphereCollider)
public:
    float Radius() const { return mRadius; }
    void SetRadius(float radius);
    const char* Kind() const override { return "Sphere"; }
    void Reflect(FieldVisitor& v) override;

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale, bool dynamicBody) override;

private:
    float mRadius = 0.5f;
};

// A capsule along one local axis. Fields "radius" (0.5), "height" (2, end to end, caps
// included), "direction" (0 = X, 1 = Y, 2 = Z; default 1).
class CapsuleCollider : public Collider {
    ENG_COMPONENT(CapsuleCollider)
public:
    float Radius() const { return mRadius; }
    void SetRadius(float radius);
    float Height() const { return mHeight; }
    void SetHeight(float height);
    int Direction() const { return mDirection; }
    void SetDirection(int axis);
    const char* Kind() const override { return "Capsule"; }
    void Reflect(FieldVisitor& v) override;

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale, bool dynamicBody) override;

private:
    float mRadius = 0.5f;
    float mHeight = 2.0f;
    int mDirection = 1;
};

}  // namespace eng
