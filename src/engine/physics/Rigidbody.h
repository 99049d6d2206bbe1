#pragma once
// A rigid body: makes its object move under gravity, forces and contacts. Its colliders are
// those on its object and on descendants without a body of their own. The body follows its
// object: moving the object from code teleports the body; a kinematic body follows its
// object every step (and pushes dynamic bodies it meets). After each physics step a dynamic
// body writes its world position and rotation back to the object.
//
// Units: mass in kilograms, forces in newtons, impulses in N·s, velocities in m/s and rad/s.
// Contact impulses (Contact::impulse) are mass x velocity change, so a block of mass m that
// hits the floor at speed v reports about m·v (a 1 kg block dropped 2 m: about 6.4 N·s).
//
// Fields for data files: "mass" (kg, 1), "drag" (1/s, 0), "angularDrag" (1/s, 0.05),
// "useGravity" (true), "isKinematic" (false), "freezeRotation" (false), "constraints"
// (int bits, see Rigidbody::Constraint).

#include <glm/glm.hpp>

#include <memory>
#include <vector>

#include "engine/core/Component.h"

class btRigidBody;
class btCompoundShape;

namespace eng {

class Collider;
class PhysicsWorld;

enum class ForceMode {
    Force,           // newtons, acting over the next physics step
    Acceleration,    // m/s², acting over the next physics step, ignores mass
    Impulse,         // N·s, applied at once
    VelocityChange,  // m/s, applied at once, ignores mass
};

class Rigidbody : public Component {
    ENG_COMPONENT(Rigidbody)
public:
    // Bits of "constraints": freeze motion along or rotation about world axes.
    enum Constraint : int {
        FreezePositionX = 1 << 0,
        FreezePositionY = 1 << 1,
        FreezePositionZ = 1 << 2,
        FreezeRotationX = 1 << 3,
        FreezeRotationY = 1 << 4,
        FreezeRotationZ = 1 << 5,
        FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
        FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    };

    Rigidbody();  // out of line: members hold Bullet types
    ~Rigidbody() override;

    float Mass() const { return mMass; }
    void SetMass(float kg);
    // A kinematic body is moved by its object only; switching it off makes it fall freely.
    bool IsKinematic() const { return mIsKinematic; }
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return mUseGravity; }
    void SetUseGravity(bool use);
    // Linear and angular damping: velocity loses drag x dt of itself per step.
    float Drag() const { return mDrag; }
    void SetDrag(float drag);
    float AngularDrag() const { return mAngularDrag; }
    void SetAngularDrag(float drag);
    int Constraints() const;
    void SetConstraints(int bits);

    // World velocities. Setting them on a kinematic body has no effect.
    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& w);

    // Centre of mass in the object's frame (unscaled), from the volumes of the colliders.
    glm::vec3 CenterOfMass() const { return mCenterOfMass; }
    glm::vec3 WorldCenterOfMass() const;

    // Force modes Force and Acceleration act during the next physics step and are then
    // cleared: called from OnPhysicsStep they act on the step that follows at once, so a
    // force F for one step changes the velocity by F x dt / m. Impulse and VelocityChange
    // change the velocity now. Non-zero forces wake the body.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    // A sleeping body does not move until touched, woken or pushed.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // True while the body takes part in the physics world (after the next sync).
    bool IsInWorld() const { return mInWorld; }
    // Colliders making the body's shape (after the last sync), compound child order.
    const std::vector<Collider*>& AttachedColliders() const { return mColliders; }
    // Rebuilds the shape from the colliders' current placement (after moving a child
    // collider's object relative to the body from code).
    void RefreshColliders();
    // The underlying body for engine code; nullptr until the first sync.
    btRigidBody* BulletBody() const { return mBody.get(); }

    void Reflect(FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class Joint;
    friend class Collider;
    void Unregister();
    void MarkSettingsDirty();

    float mMass = 1.0f;
    float mDrag = 0.0f;
    float mAngularDrag = 0.05f;
    bool mUseGravity = true;
    bool mIsKinematic = false;
    bool mFreezeRotation = false;
    int mConstraints = 0;

    // Bookkeeping of the physics world.
    PhysicsWorld* mWorld = nullptr;
    std::unique_ptr<btRigidBody> mBody;
    std::unique_ptr<btCompoundShape> mCompound;
    std::vector<Collider*> mColliders;
    std::vector<Collider*> mNextColliders;
    glm::vec3 mCenterOfMass{0};
    glm::vec3 mVelocity{0}, mAngularVelocity{0};  // kept while not in the world
    glm::vec3 mPendingForce{0}, mPendingTorque{0}, mPendingAngularAccel{0},
        mPendingTorqueImpulse{0};
    glm::vec3 mStepStartVelocity{0};
    bool mInWorld = false;
    bool mShapeDirty = true;
    bool mSettingsDirty = true;
    bool mBuiltKinematic = false;
    bool mRemoved = false;  // left the world because its object is being destroyed
    int mLayer = -1;
    int mDepth = 0;
    int mBuildCount = 0;  // bumped when the Bullet body's frame or shape changes
    uint64_t mSyncedVersion = 0;
};

}  // namespace eng
