/*
 * Holds the settings of joints and turns them into Bullet constraints. Enabling a joint registers
 * it with the physics world; disabling, destroying or destructing it takes it out again. Setters
 * and Reflect only change fields and raise mDirty, leaving the live constraint alone until the
 * world has a new one built through BuildConstraint. Changing the body, anchor or axis also drops
 * the captured frame of the connected side, while changing limits keeps it. Each joint type maps
 * the same pair of frames, with x as the joint axis, to its own Bullet constraint.
 */
#include "engine/physics/Joint.h"
#include "engine/core/Reflect.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

ENG_REGISTER_COMPONENT(CharacterJoint);
ENG_REGISTER_COMPONENT(HingeJoint);
ENG_REGISTER_COMPONENT(FixedJoint);

Joint::Joint() = default;
// Does nothing when the joint was already taken out; otherwise the world would keep a raw pointer
// to a freed joint.
Joint::~Joint() {
    Unregister();
}

void Joint::SetConnectedBody(Rigidbody* body) {
    mConnectedBody = body;
    // The stored connected-side frame was measured against the previous body, so it is dropped and
    // must be captured again from the poses at the next build.
    mHasConnectedFrame = false;
    MarkDirty();
}
void Joint::SetAnchor(const glm::vec3& anchor) {
    mAnchor = anchor;
    mHasConnectedFrame = false;
    MarkDirty();
}
void Joint::SetAxis(const glm::vec3& axis) {
    mAxis = axis;
    mHasConnectedFrame = false;
    MarkDirty();
}
void Joint::SetEnableCollision(bool enable) {
    mEnableCollision = enable;
    MarkDirty();
}

void Joint::MarkDirty() {
    mDirty = true;
}

void Joint::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("connectedBody", mConnectedBody);
    v.Field("anchor", mAnchor);
    v.Field("axis", mAxis);
    v.Field("enableCollision", mEnableCollision);
    // The visitor may have written any field, so the constraint counts as outdated even after a
    // visitor that just reads.
    mDirty = true;
}

void Joint::DumpState(nlohmann::json& out) const {
    out["active"] = mConstraint != nullptr;
}

void Joint::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Find())
        world->AddJoint(this);
    else
        Log::Error("physics: {} on '{}' has no physics world", TypeName(), Owner()->Path());
}

void Joint::OnDisable() {
    Unregister();
}
void Joint::OnDestroy() {
    Unregister();
}

// Reached from disable, destroy and the destructor. RemoveJoint and the world's shutdown both null
// mWorld, so repeated calls do nothing.
void Joint::Unregister() {
    if (mWorld) mWorld->RemoveJoint(this);
}

// ---- character joint ---------------------------------------------------------------------

void CharacterJoint::SetSwingAxis(const glm::vec3& axis) {
    mSwingAxis = axis;
    MarkDirty();
}
void CharacterJoint::SetTwistLimits(float lowDegrees, float highDegrees) {
    mLowTwistLimit = lowDegrees;
    mHighTwistLimit = highDegrees;
    MarkDirty();
}
void CharacterJoint::SetSwingLimits(float swing1Degrees, float swing2Degrees) {
    mSwing1Limit = swing1Degrees;
    mSwing2Limit = swing2Degrees;
    MarkDirty();
}

void CharacterJoint::Reflect(FieldVisitor& v) {
    Joint::Reflect(v);
    v.Field("swingAxis", mSwingAxis);
    v.Field("lowTwistLimit", mLowTwistLimit);
    v.Field("highTwistLimit", mHighTwistLimit);
    v.Field("swing1Limit", mSwing1Limit);
    v.Field("swing2Limit", mSwing2Limit);
}

std::unique_ptr<btTypedConstraint> CharacterJoint::BuildConstraint(btRigidBody& a, btRigidBody& b,
                                                                   const btTransform& frameA,
                                                                   const btTransform& frameB) {
    // A 6-dof joint with locked translation: X twists, Y and Z swing. The Euler order puts the
    // middle axis (swing 1) within +-90 degrees, so its limit stays below that.
    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, frameA, frameB, RO_XYZ);
    // Limits given in reverse are swapped: 70 and -20 become low -20, high 70. Bullet reads a
    // lower limit above the upper one as a free axis.
    float low = std::min(mLowTwistLimit, mHighTwistLimit),
          high = std::max(mLowTwistLimit, mHighTwistLimit);
    // The sign is dropped because the range is symmetric: -100 becomes 85, giving -85 to 85
    // degrees.
    float swing1 = std::clamp(std::abs(mSwing1Limit), 0.0f, 85.0f);
    float swing2 = std::clamp(std::abs(mSwing2Limit), 0.0f, 180.0f);
    // Equal lower and upper limits lock an axis, which keeps the two frame origins together.
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    c->setAngularLowerLimit(
        btVector3(glm::radians(low), -glm::radians(swing1), -glm::radians(swing2)));
    c->setAngularUpperLimit(
        btVector3(glm::radians(high), glm::radians(swing1), glm::radians(swing2)));
    return c;
}

// ---- hinge -------------------------------------------------------------------------------

void HingeJoint::SetLimits(bool use, float minDegrees, float maxDegrees) {
    mUseLimits = use;
    mMinLimit = minDegrees;
    mMaxLimit = maxDegrees;
    MarkDirty();
}

float HingeJoint::Angle() const {
    // The cast holds because BuildConstraint of this class makes nothing but a btHingeConstraint.
    // With no constraint the angle reads 0.
    auto* hinge = static_cast<btHingeConstraint*>(Constraint());
    return hinge ? glm::degrees(float(hinge->getHingeAngle())) : 0.0f;
}

void HingeJoint::Reflect(FieldVisitor& v) {
    Joint::Reflect(v);
    v.Field("useLimits", mUseLimits);
    v.Field("minLimit", mMinLimit);
    v.Field("maxLimit", mMaxLimit);
}

std::unique_ptr<btTypedConstraint> HingeJoint::BuildConstraint(btRigidBody& a, btRigidBody& b,
                                                               const btTransform& frameA,
                                                               const btTransform& frameB) {
    // Bullet's hinge turns about the frames' z axis; ours turn about x. A quarter turn about
    // y maps one to the other.
    btTransform toZ(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
    // Multiplying on the right turns each frame about its own origin, so the anchor stays put. The
    // turn takes z (0, 0, 1) to (1, 0, 0), the joint axis.
    auto c = std::make_unique<btHingeConstraint>(a, b, frameA * toZ, frameB * toZ, false);
    if (mUseLimits) {
        // Sorted for the same reason as above: 90 and -90 passed as they stand would mean a free
        // hinge.
        c->setLimit(glm::radians(std::min(mMinLimit, mMaxLimit)),
                    glm::radians(std::max(mMinLimit, mMaxLimit)));
    } else {
        c->setLimit(1, -1);  // lower above upper: free
    }
    return c;
}

// ---- fixed -------------------------------------------------------------------------------

std::unique_ptr<btTypedConstraint> FixedJoint::BuildConstraint(btRigidBody& a, btRigidBody& b,
                                                               const btTransform& frameA,
                                                               const btTransform& frameB) {
    return std::make_unique<btFixedConstraint>(a, b, frameA, frameB);
}

}  // namespace eng
