/*
 * Turns collider fields into Bullet shapes and ties registration with the physics world to the
 * component's life. Setters that change geometry mark the shape dirty and queue the collider with
 * its world, while friction and bounciness go straight to a static object or mark the body's
 * settings dirty. Enabling adds the collider to the world; disabling, destroying and releasing the
 * shape all leave through Unregister.
 */
#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

ENG_REGISTER_COMPONENT(BoxCollider);
ENG_REGISTER_COMPONENT(SphereCollider);
ENG_REGISTER_COMPONENT(CapsuleCollider);

// Shapes thinner than this would make Bullet's margins and inertia degenerate.
static constexpr float MIN_EXTENT = 1e-3f;

Collider::Collider() = default;
// Runs while the shape and static object still exist, since members are destroyed after this body.
Collider::~Collider() {
    Unregister();
}

void Collider::SetCenter(const glm::vec3& center) {
    mCenter = center;
    MarkShapeDirty();  // the placement inside the body (and its centre of mass) moves
}

void Collider::SetFriction(float friction) {
    mFriction = std::max(0.0f, friction);
    if (mStaticObject) mStaticObject->setFriction(mFriction);
    if (mBody) mBody->MarkSettingsDirty();
}

void Collider::SetBounciness(float bounciness) {
    mBounciness = std::clamp(bounciness, 0.0f, 1.0f);
    if (mStaticObject) mStaticObject->setRestitution(mBounciness);
    if (mBody) mBody->MarkSettingsDirty();
}

// The search starts at the collider's own object and the nearest active body wins. A disabled body
// is passed over, so one further up can still be found; null means there is none.
Rigidbody* Collider::AttachedRigidbody() const {
    for (SceneObject* o = Owner(); o; o = o->Parent())
        for (Rigidbody* rb : o->GetComponents<Rigidbody>())
            if (rb->IsActiveAndEnabled()) return rb;
    return nullptr;
}

bool Collider::IsInWorld() const {
    return mWorld && (mStaticInWorld || (mBody && mBody->IsInWorld()));
}

void Collider::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("center", mCenter);
    v.Field("friction", mFriction);
    v.Field("bounciness", mBounciness);
}

void Collider::DumpState(nlohmann::json& out) const {
    out["collider"] = Kind();
    out["enabled"] = Enabled();
}

// No shape is built here. The flag is set even outside a world, where there is no queue to join.
void Collider::MarkShapeDirty() {
    mShapeDirty = true;
    if (mWorld) mWorld->QueueColliderDirty(this);
}

// The order matters: the world lets go first, then the static object is freed, and the shape last
// because a Bullet collision object only points at its shape.
void Collider::ReleaseShape() {
    Unregister();
    mStaticObject.reset();
    mShape.reset();
}

void Collider::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Find())
        world->AddCollider(this);
    else
        Log::Error("physics: {} on '{}' has no physics world", TypeName(), Owner()->Path());
}

void Collider::OnDisable() {
    Unregister();
}
void Collider::OnDestroy() {
    Unregister();
}

// Does nothing while mWorld is null, so a collider that never joined a world can still be disabled
// and destroyed.
void Collider::Unregister() {
    if (mWorld) mWorld->RemoveCollider(this);
}

// ---- box ---------------------------------------------------------------------------------

void BoxCollider::SetSize(const glm::vec3& size) {
    mSize = size;
    MarkShapeDirty();
}

void BoxCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    v.Field("size", mSize);
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const glm::vec3& scale, bool) {
    // Bullet takes half extents. A size of (2, 1, 0) with scale (1, -3, 1) gives (1, 1.5, 0.001):
    // abs handles mirroring and the floor handles flat boxes.
    glm::vec3 half = glm::max(glm::abs(mSize * scale) * 0.5f, glm::vec3(MIN_EXTENT));
    return std::make_unique<btBoxShape>(phys::ToBt(half));
}

// ---- sphere ------------------------------------------------------------------------------

void SphereCollider::SetRadius(float radius) {
    mRadius = radius;
    MarkShapeDirty();
}

void SphereCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    v.Field("radius", mRadius);
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const glm::vec3& scale, bool) {
    // A sphere cannot stretch per axis, so the largest scale wins: radius 0.5 with scale (1, 2, 3)
    // gives 1.5.
    float s = std::max({scale.x, scale.y, scale.z});
    return std::make_unique<btSphereShape>(std::max(std::abs(mRadius) * s, MIN_EXTENT));
}

// ---- capsule -----------------------------------------------------------------------------

void CapsuleCollider::SetRadius(float radius) {
    mRadius = radius;
    MarkShapeDirty();
}
void CapsuleCollider::SetHeight(float height) {
    mHeight = height;
    MarkShapeDirty();
}
void CapsuleCollider::SetDirection(int axis) {
    mDirection = axis;
    MarkShapeDirty();
}

void CapsuleCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    v.Field("radius", mRadius);
    v.Field("height", mHeight);
    v.Field("direction", mDirection);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const glm::vec3& scale, bool) {
    int axis = mDirection;
    if (axis < 0 || axis > 2) {
        // Only the local axis is replaced, which keeps scale[axis] in range. mDirection keeps its
        // value, so each rebuild warns again.
        Log::Warn("physics: CapsuleCollider on '{}': direction {} is not 0, 1 or 2; using 1 (Y)",
                  Owner()->Path(), mDirection);
        axis = 1;
    }
    float axial = scale[axis];
    // The modulo picks the two axes across the capsule: for axis 2 they are 0 and 1.
    float radial = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    float r = std::max(std::abs(mRadius) * radial, MIN_EXTENT);
    // mHeight includes both caps. At scale 1, radius 0.5 and height 2 leave a cylinder of 1;
    // height 0.5 clamps to 0, giving a sphere 1 tall.
    float cylinder = std::max(std::abs(mHeight) * axial - 2 * r, 0.0f);  // Bullet: between caps
    switch (axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        // Bullet's plain capsule runs along Y, which is axis 1.
        default:
            return std::make_unique<btCapsuleShape>(r, cylinder);
    }
}

}  // namespace eng
