#pragma once
// Joints tie the body on their own object to a connected body (or to the world when none is
// set), for ragdolls. The anchor and axes are in the joint object's local frame; the
// connected body's side is taken from the pose of both bodies when the joint is first built,
// so a ragdoll keeps the pose it was authored in. Joints never break on their own.
//
// Fields (all joints): "connectedBody" (ref to a Rigidbody), "anchor" (vec3, 0 0 0),
// "axis" (vec3, 1 0 0), "enableCollision" (false: the two bodies pass through each other).

#include <glm/glm.hpp>

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace eng {

class PhysicsWorld;

class Joint : public Component {
public:
    Joint();  // out of line: members hold Bullet types
    ~Joint() override;

    Rigidbody* ConnectedBody() const { return mConnectedBody.Get(); }
    void SetConnectedBody(Rigidbody* body);
    const glm::vec3& Anchor() const { return mAnchor; }
    void SetAnchor(const glm::vec3& anchor);
    const glm::vec3& Axis() const { return mAxis; }
    void SetAxis(const glm::vec3& axis);
    bool EnableCollision() const { return mEnableCollision; }
    void SetEnableCollision(bool enable);

    // The constraint acting now, or nullptr (a body is missing or not yet in the world).
    btTypedConstraint* Constraint() const { return mConstraint.get(); }

    void Reflect(FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    // Makes the constraint between `a` and `b` (b is the world's fixed body when there is no
    // connected body) with frames in each body's centre-of-mass frame; the frames' x axis is
    // the joint axis and y the secondary axis.
    virtual std::unique_ptr<btTypedConstraint> BuildConstraint(btRigidBody& a, btRigidBody& b,
                                                               const btTransform& frameA,
                                                               const btTransform& frameB) = 0;
    // Secondary axis of the frame (projected to be perpendicular to the axis).
    virtual glm::vec3 SecondaryAxis() const { return {0, 1, 0}; }
    // Asks for the constraint to be made again before the next step (limits changed).
    void MarkDirty();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    void Unregister();

    Ref<Rigidbody> mConnectedBody;
    glm::vec3 mAnchor{0};
    glm::vec3 mAxis{1, 0, 0};
    bool mEnableCollision = false;

    PhysicsWorld* mWorld = nullptr;
    std::unique_ptr<btTypedConstraint> mConstraint;
    const Rigidbody* mBuiltA = nullptr;
    const Rigidbody* mBuiltB = nullptr;
    int mBuiltCountA = -1, mBuiltCountB = -1;
    bool mDirty = true;
    bool mHasConnectedFrame = false;
    glm::vec3 mConnectedPos{0};  // joint frame in the connected object's frame (or world)
    glm::quat mConnectedRot{1, 0, 0, 0};
};

// A ball joint with twist and swing limits (shoulders, hips, neck). Twist turns about
// "axis" within ["lowTwistLimit", "highTwistLimit"] degrees (-20, 70); swing tilts about
// "swingAxis" (0 1 0) up to "swing1Limit" (40, at most 85) and about the third axis up to
// "swing2Limit" (40) degrees.
class CharacterJoint : public Joint {
    ENG_COMPONENT(CharacterJoint)
public:
    void SetSwingAxis(const glm::vec3& axis);
    void SetTwistLimits(float lowDegrees, float highDegrees);
    void SetSwingLimits(float swing1Degrees, float swing2Degrees);
    void Reflect(FieldVisitor& v) override;

protected:
    std::unique_ptr<btTypedConstraint> BuildConstraint(btRigidBody& a, btRigidBody& b,
                                                       const btTransform& frameA,
                                                       const btTransform& frameB) override;
    glm::vec3 SecondaryAxis() const override { return mSwingAxis; }

private:
    glm::vec3 mSwingAxis{0, 1, 0};
    float mLowTwistLimit = -20, mHighTwistLimit = 70;
    float mSwing1Limit = 40, mSwing2Limit = 40;
};

// A hinge about "axis" (elbows, knees); with "useLimits" the angle stays within
// ["minLimit", "maxLimit"] degrees (-90, 90).
class HingeJoint : public Joint {
    ENG_COMPONENT(HingeJoint)
public:
    void SetLimits(bool use, float minDegrees, float maxDegrees);
    // Current hinge angle in degrees (0 in the authored pose).
    float Angle() const;
    void Reflect(FieldVisitor& v) override;

protected:
    std::unique_ptr<btTypedConstraint> BuildConstraint(btRigidBody& a, btRigidBody& b,
                                                       const btTransform& frameA,
                                                       const btTransform& frameB) override;

private:
    bool mUseLimits = false;
    float mMinLimit = -90, mMaxLimit = 90;
};

// Holds the two bodies in their relative pose.
class FixedJoint : public Joint {
    ENG_COMPONENT(FixedJoint)
protected:
    std::unique_ptr<btTypedConstraint> BuildConstraint(btRigidBody& a, btRigidBody& b,
                                                       const btTransform& frameA,
                                                       const btTransform& frameB) override;
};

}  // namespace eng
