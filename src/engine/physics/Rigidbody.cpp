/*
 * Keeps a body's settings, velocities and queued forces, and passes them to Bullet by two routes.
 * Setters for mass, drag and the like store a value and mark the settings dirty, for PhysicsWorld
 * to apply at its next sync, while velocities, impulses and sleep act on a live body at once. A
 * body is live when mBody exists and mInWorld is set; otherwise mVelocity and mAngularVelocity
 * hold the values. Forces and accelerations wait in the pending fields until ApplyPending empties
 * them.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

using phys::ToBt;
using phys::ToGlm;

ENG_REGISTER_COMPONENT(Rigidbody);

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() {
    Unregister();
}

void Rigidbody::SetMass(float kg) {
    // Written as a negation so that NaN, which fails every comparison, is caught along with zero
    // and negative values.
    if (!(kg > 0)) {
        Log::Warn("physics: Rigidbody on '{}': mass {} must be above 0; using 0.001 kg",
                  Owner() ? Owner()->Path() : std::string("?"), kg);
        kg = 0.001f;
    }
    mMass = kg;
    MarkSettingsDirty();
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic == mIsKinematic) return;
    // Read before the next sync changes the body's mode. ApplyBodySettings zeroes Bullet's
    // velocities on entering kinematic and restores from these fields on leaving it.
    if (mBody && mInWorld) {
        mVelocity = ToGlm(mBody->getLinearVelocity());
        mAngularVelocity = ToGlm(mBody->getAngularVelocity());
    }
    mIsKinematic = kinematic;
    MarkSettingsDirty();
    // Mesh colliders change between triangle mesh and hull with the body's kind.
    if (mWorld) mWorld->TopologyChanged();
}

void Rigidbody::SetUseGravity(bool use) {
    mUseGravity = use;
    MarkSettingsDirty();
}
void Rigidbody::SetDrag(float drag) {
    mDrag = drag;
    MarkSettingsDirty();
}
void Rigidbody::SetAngularDrag(float drag) {
    mAngularDrag = drag;
    MarkSettingsDirty();
}
int Rigidbody::Constraints() const {
    return mConstraints | (mFreezeRotation ? FreezeRotation : 0);
}
void Rigidbody::SetConstraints(int bits) {
    mConstraints = bits;
    // Constraints() adds the rotation bits while this flag is set, so without clearing it
    // SetConstraints(0) would leave rotation frozen.
    mFreezeRotation = false;
    MarkSettingsDirty();
}

void Rigidbody::MarkSettingsDirty() {
    mSettingsDirty = true;
}

glm::vec3 Rigidbody::Velocity() const {
    return (mBody && mInWorld) ? ToGlm(mBody->getLinearVelocity()) : mVelocity;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (mIsKinematic) return;
    mVelocity = v;
    if (mBody && mInWorld) {
        mBody->setLinearVelocity(ToBt(v));
        if (v != glm::vec3(0)) mBody->activate(true);
    }
}

glm::vec3 Rigidbody::AngularVelocity() const {
    return (mBody && mInWorld) ? ToGlm(mBody->getAngularVelocity()) : mAngularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (mIsKinematic) return;
    mAngularVelocity = w;
    if (mBody && mInWorld) {
        mBody->setAngularVelocity(ToBt(w));
        if (w != glm::vec3(0)) mBody->activate(true);
    }
}

glm::vec3 Rigidbody::WorldCenterOfMass() const {
    if (mBody && mInWorld) return ToGlm(mBody->getCenterOfMassPosition());
    return Owner()->Position() + Owner()->Rotation() * mCenterOfMass;
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (mIsKinematic || force == glm::vec3(0)) return;
    bool live = mBody && mInWorld;
    switch (mode) {
        case ForceMode::Force:
            mPendingForce += force;
            break;
        case ForceMode::Acceleration:
            // Stored as a force, which Bullet later divides by the mass: 3 m/s² on 2 kg is queued
            // as 6 N.
            mPendingForce += force * mMass;
            break;
        // Without a live body the change goes into the stored velocity, which the first build
        // passes to Bullet: 6 N·s on 2 kg adds 3 m/s.
        case ForceMode::Impulse:
            if (live)
                mBody->applyCentralImpulse(ToBt(force));
            else
                mVelocity += force / mMass;
            break;
        case ForceMode::VelocityChange:
            // setLinearVelocity takes its value as given, so the factor is applied here to keep
            // frozen axes still.
            if (live)
                mBody->setLinearVelocity(mBody->getLinearVelocity() +
                                         ToBt(force) * mBody->getLinearFactor());
            else
                mVelocity += force;
            break;
    }
    WakeUp();
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                                   ForceMode mode) {
    AddForce(force, mode);
    // The lever arm runs from the centre of mass: 10 N along z applied 1 m out along x gives a
    // torque of -10 N·m about y.
    AddTorque(glm::cross(worldPoint - WorldCenterOfMass(), force), mode);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (mIsKinematic || torque == glm::vec3(0)) return;
    bool live = mBody && mInWorld;
    switch (mode) {
        case ForceMode::Force:
            mPendingTorque += torque;
            break;
        case ForceMode::Acceleration:
            mPendingAngularAccel += torque;
            break;
        case ForceMode::Impulse:
            // Turning an impulse into angular velocity needs the inertia, which is known only once
            // the body is built, so until then the impulse is queued for ApplyPending.
            if (live)
                mBody->applyTorqueImpulse(ToBt(torque));
            else
                mPendingTorqueImpulse += torque;
            break;
        case ForceMode::VelocityChange:
            if (live)
                mBody->setAngularVelocity(mBody->getAngularVelocity() +
                                          ToBt(torque) * mBody->getAngularFactor());
            else
                mAngularVelocity += torque;
            break;
    }
    WakeUp();
}

// Velocities are cleared so that waking does not resume the old motion. A force or torque still
// pending wakes the body again at the next sync.
void Rigidbody::Sleep() {
    if (!mBody || !mInWorld || mIsKinematic) return;
    mBody->setLinearVelocity(btVector3(0, 0, 0));
    mBody->setAngularVelocity(btVector3(0, 0, 0));
    mBody->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (mBody && mInWorld && !mIsKinematic) mBody->activate(true);
}

bool Rigidbody::IsSleeping() const {
    return mBody && mInWorld && !mBody->isActive();
}

void Rigidbody::RefreshColliders() {
    // This flag alone makes SyncBody call RebuildBody, which measures the colliders' placement and
    // the centre of mass afresh.
    mShapeDirty = true;
    for (Collider* c : mColliders) c->MarkShapeDirty();
}

void Rigidbody::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("mass", mMass);
    v.Field("drag", mDrag);
    v.Field("angularDrag", mAngularDrag);
    v.Field("useGravity", mUseGravity);
    v.Field("isKinematic", mIsKinematic);
    v.Field("freezeRotation", mFreezeRotation);
    v.Field("constraints", mConstraints);
    mSettingsDirty = true;  // a file or the debug view may have changed any of them
}

void Rigidbody::DumpState(nlohmann::json& out) const {
    glm::vec3 v = Velocity();
    out["isKinematic"] = mIsKinematic;
    out["velocity"] = {v.x, v.y, v.z};
    out["sleeping"] = IsSleeping();
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Find())
        world->AddBody(this);
    else
        Log::Error("physics: Rigidbody on '{}' has no physics world", Owner()->Path());
}

void Rigidbody::OnDisable() {
    Unregister();
}
void Rigidbody::OnDestroy() {
    Unregister();
}

void Rigidbody::Unregister() {
    if (mWorld) mWorld->RemoveBody(this);
}

}  // namespace eng
