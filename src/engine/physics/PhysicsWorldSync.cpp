// The world's mirror of the scene in Bullet: colliders' shapes, static and moving bodies,
// their settings and pending forces, and the joints' constraints, brought up to date
// before each step and read back after it.
#include "engine/physics/PhysicsWorldShared.h"

namespace eng {

// ---- sync --------------------------------------------------------------------------------

bool PhysicsWorld::IsBeingDestroyed(const Component* c) const {
    if (c->IsDestroyRequested()) return true;
    for (const SceneObject* o = c->Owner(); o; o = o->Parent())
        if (o->IsDestroyRequested()) return true;
    return false;
}

void PhysicsWorld::Sync() {
    SyncAll(false);
}

// The order matters. Colliders are assigned to bodies before SyncBody builds shapes from those
// lists, and joints come last because SyncJoint needs bodies that are already in the world with
// current build counts. beforeStep only makes SyncBody record each body's velocity.
void PhysicsWorld::SyncAll(bool beforeStep) {
    if (!mDirtyColliders.empty()) {
        for (Collider* c : mDirtyColliders) {
            c->mQueuedDirty = false;
            // Detached while the old shape still exists, so that no body or static object refers
            // to it when ResolveTopology frees and rebuilds it.
            DetachCollider(c);
            c->mShapeDirty = true;
        }
        mDirtyColliders.clear();
        mTopologyDirty = true;
    }
    if (mTopologyDirty) ResolveTopology();
    for (Rigidbody* rb : mBodies) SyncBody(rb, beforeStep);
    for (Collider* c : mStatics) SyncStatic(c);
    for (Joint* j : mJoints) SyncJoint(j);
}

// Assigns each collider that has a shape to the nearest body above it, or to mStatics, and
// rebuilds shapes that no longer fit. New lists are gathered in mNextColliders and compared with
// the old ones at the end, so an unchanged list alone causes no rebuild.
void PhysicsWorld::ResolveTopology() {
    mTopologyDirty = false;
    for (Rigidbody* rb : mBodies) {
        rb->mNextColliders.clear();
        rb->mDepth = Depth(rb->Owner());
    }
    // Parents write back before their children (ragdolls nest bodies in the bone tree).
    std::stable_sort(mBodies.begin(), mBodies.end(),
                     [](const Rigidbody* x, const Rigidbody* y) { return x->mDepth < y->mDepth; });
    mStatics.clear();
    for (Collider* c : mColliders) {
        Rigidbody* owner = nullptr;
        // The search starts at the collider's own object and stops at the first body registered
        // with this world. A body without this world is passed over, so an ancestor's body can
        // take the collider.
        for (SceneObject* o = c->Owner(); o && !owner; o = o->Parent())
            for (Rigidbody* rb : o->GetComponents<Rigidbody>())
                if (rb->mWorld == this) {
                    owner = rb;
                    break;
                }
        bool dynamic = owner && !owner->mIsKinematic;
        if (c->mShape && c->ShapeDependsOnBodyKind() && c->mBuiltDynamic != dynamic)
            c->mShapeDirty = true;
        if (c->mShape && AbsScale(*c->Owner()) != c->mBuiltScale) c->mShapeDirty = true;
        if (c->mShapeDirty) {
            DetachCollider(c);
            BuildColliderShape(c, dynamic);
        }
        // A collider that yields no shape joins neither list, which is why SyncStatic and
        // RebuildBody can use mShape without testing it.
        if (!c->mShape) {
            DetachCollider(c);
            continue;
        }
        if (c->mBody != owner) DetachCollider(c);
        c->mBody = owner;
        if (owner)
            owner->mNextColliders.push_back(c);
        else
            mStatics.push_back(c);
    }
    for (Rigidbody* rb : mBodies) {
        // A different order counts too, since compound children are matched to mColliders by
        // index. The body stays out of Bullet until SyncBody rebuilds it.
        if (rb->mNextColliders != rb->mColliders) {
            RemoveBodyFromBullet(rb);
            rb->mColliders.swap(rb->mNextColliders);
            rb->mShapeDirty = true;
        }
    }
}

// Removes the references that Bullet and the body hold to this collider's shape, but leaves the
// shape itself alive. Afterwards the collider has no body and no static object, and its former
// body is out of the world and marked for a rebuild.
void PhysicsWorld::DetachCollider(Collider* c) {
    if (c->mStaticObject) {
        if (c->mStaticInWorld) mWorld->removeCollisionObject(c->mStaticObject.get());
        c->mStaticObject.reset();
    }
    c->mStaticInWorld = false;
    if (Rigidbody* rb = c->mBody) {
        // The body must not keep a pointer to a shape that is about to change or go.
        RemoveBodyFromBullet(rb);
        std::erase(rb->mColliders, c);
        if (rb->mCompound && c->mShape) rb->mCompound->removeChildShape(c->mShape.get());
        // A lone collider's shape may be used by the body directly. The shared empty shape takes
        // its place, so the body keeps a valid pointer until RebuildBody picks a new shape.
        if (rb->mBody && rb->mBody->getCollisionShape() == c->mShape.get())
            rb->mBody->setCollisionShape(mEmptyShape.get());
        rb->mShapeDirty = true;
        c->mBody = nullptr;
    }
}

// The old shape is freed at the start, so callers take its users out of the world beforehand. The
// result may be null. Scale and body kind are remembered for later comparison, and mSyncedVersion
// 0 makes a nonzero transform version count as new.
void PhysicsWorld::BuildColliderShape(Collider* c, bool dynamicBody) {
    c->mShape.reset();
    glm::vec3 scale = AbsScale(*c->Owner());
    c->mShape = c->BuildShape(scale, dynamicBody);
    c->mBuiltScale = scale;
    c->mBuiltDynamic = dynamicBody;
    c->mShapeDirty = false;
    c->mSyncedVersion = 0;
}

void PhysicsWorld::SyncStatic(Collider* c) {
    SceneObject* obj = c->Owner();
    if (IsBeingDestroyed(c)) {
        if (c->mStaticInWorld) mWorld->removeCollisionObject(c->mStaticObject.get());
        c->mStaticInWorld = false;
        return;
    }
    if (!c->mStaticObject) {
        c->mStaticObject = std::make_unique<btCollisionObject>();
        c->mStaticObject->setCollisionShape(c->mShape.get());
        c->mStaticObject->setUserPointer(c);
        c->mStaticObject->setUserIndex(USER_STATIC);
        c->mStaticObject->setFriction(c->mFriction);
        c->mStaticObject->setRestitution(c->mBounciness);
        c->mSyncedVersion = 0;
    }
    uint64_t version = obj->TransformVersion();
    if (version != c->mSyncedVersion) {
        if (AbsScale(*obj) != c->mBuiltScale) {
            // The object still points at the shape about to be freed, so it leaves the world
            // first. The layer step below adds it again with the new shape.
            if (c->mStaticInWorld) mWorld->removeCollisionObject(c->mStaticObject.get());
            c->mStaticInWorld = false;
            BuildColliderShape(c, false);
            if (!c->mShape) {
                c->mStaticObject.reset();
                // SyncAll is looping over mStatics at this point, so the collider stays listed and
                // the next ResolveTopology drops it.
                mTopologyDirty = true;
                return;
            }
            c->mStaticObject->setCollisionShape(c->mShape.get());
        }
        Pose pose{obj->TransformPoint(c->mCenter), obj->Rotation()};
        c->mStaticObject->setWorldTransform(pose.ToBt());
        if (c->mStaticInWorld) mWorld->updateSingleAabb(c->mStaticObject.get());
        c->mSyncedVersion = version;
    }
    int layer = obj->Layer() & 31;
    // Bullet takes group and mask when an object is added, so a layer change means removing and
    // adding again. Layer 3 gives group 1 << 3 = 8 and the mask mLayerMasks[3].
    if (!c->mStaticInWorld || layer != c->mStaticLayer) {
        if (c->mStaticInWorld) mWorld->removeCollisionObject(c->mStaticObject.get());
        mWorld->addCollisionObject(c->mStaticObject.get(), int(1u << layer),
                                   int(mLayerMasks[layer]));
        c->mStaticInWorld = true;
        c->mStaticLayer = layer;
    }
}

void PhysicsWorld::RemoveBodyFromBullet(Rigidbody* rb) {
    if (rb->mBody && rb->mInWorld) mWorld->removeRigidBody(rb->mBody.get());
    rb->mInWorld = false;
}

void PhysicsWorld::AddBodyToBullet(Rigidbody* rb) {
    int layer = rb->Owner()->Layer() & 31;
    mWorld->addRigidBody(rb->mBody.get(), int(1u << layer), int(mLayerMasks[layer]));
    rb->mLayer = layer;
    rb->mInWorld = true;
}

// Bullet puts a body's origin at its centre of mass, so collider poses are first taken in the
// object's frame, their weighted centre is found, and shapes and body are placed relative to it.
// The body is out of the world meanwhile, which lets the old compound be freed before the new
// shape is set.
void PhysicsWorld::RebuildBody(Rigidbody* rb) {
    RemoveBodyFromBullet(rb);
    SceneObject* obj = rb->Owner();
    Pose bodyPose = ObjectPose(*obj);
    Pose toBody = bodyPose.Inverse();

    // Placement of each collider in the body's frame, weighted by volume for the centre of mass.
    struct Child {
        Pose rel;
        double weight;
    };
    std::vector<Child> children;
    children.reserve(rb->mColliders.size());
    glm::dvec3 weighted(0);
    double total = 0;
    for (Collider* c : rb->mColliders) {
        SceneObject* co = c->Owner();
        Pose rel = toBody * Pose{co->TransformPoint(c->mCenter), co->Rotation()};
        btVector3 mn, mx;
        c->mShape->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 ext = mx - mn;
        // The weight is the volume of the shape's bounding box, so a sphere counts as its
        // enclosing cube. The 1e-9 floor still gives a flat collider some weight and keeps total
        // above 0.
        double w = std::max(double(ext.x()) * ext.y() * ext.z(), 1e-9);
        children.push_back({rel, w});
        weighted += glm::dvec3(rel.position) * w;
        total += w;
    }
    // Volume 1 at x = 0 and volume 3 at x = 4 give (0 + 12) / 4 = 3, so the children sit at -3 and
    // 1 in the compound.
    glm::vec3 com = total > 0 ? glm::vec3(weighted / total) : glm::vec3(0);

    btCollisionShape* shape = mEmptyShape.get();
    rb->mCompound.reset();
    // A single collider's centre is the centre of mass, so no offset is left, and w this near 1
    // means a turn of less than about 0.17 degrees. The absolute value is needed because q and -q
    // are the same rotation.
    if (children.size() == 1 && std::abs(children[0].rel.rotation.w) > 0.999999f) {
        shape = rb->mColliders[0]->mShape.get();  // the common case: no compound
    } else if (!children.empty()) {
        rb->mCompound = std::make_unique<btCompoundShape>(true, int(children.size()));
        for (size_t i = 0; i < children.size(); ++i) {
            Pose local{children[i].rel.position - com, children[i].rel.rotation};
            rb->mCompound->addChildShape(local.ToBt(), rb->mColliders[i]->mShape.get());
        }
        shape = rb->mCompound.get();
    }
    rb->mCenterOfMass = com;

    if (!rb->mBody) {
        btRigidBody::btRigidBodyConstructionInfo info(rb->mMass, nullptr, shape);
        rb->mBody = std::make_unique<btRigidBody>(info);
        rb->mBody->setUserPointer(rb);
        rb->mBody->setUserIndex(USER_BODY);
        rb->mBody->setLinearVelocity(ToBt(rb->mVelocity));
        rb->mBody->setAngularVelocity(ToBt(rb->mAngularVelocity));
    } else {
        rb->mBody->setCollisionShape(shape);
    }
    rb->mBody->setCenterOfMassTransform((bodyPose * Pose{com, {1, 0, 0, 0}}).ToBt());
    ApplyBodySettings(rb);
    rb->mShapeDirty = false;
    // SyncJoint compares this count and rebuilds constraints, whose frames were measured from the
    // old centre of mass.
    ++rb->mBuildCount;
    AddBodyToBullet(rb);
    rb->mSyncedVersion = obj->TransformVersion();
}

// Callers take the body out of the world before this and add it afterwards, because addRigidBody
// reads the flags set here to sort static from moving bodies and to decide whether world gravity
// applies.
void PhysicsWorld::ApplyBodySettings(Rigidbody* rb) {
    btRigidBody* b = rb->mBody.get();
    bool kinematic = rb->mIsKinematic;
    int flags = b->getCollisionFlags();
    flags = kinematic ? (flags | btCollisionObject::CF_KINEMATIC_OBJECT)
                      : (flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    b->setCollisionFlags(flags);
    btCollisionShape* shape = b->getCollisionShape();
    if (kinematic) {
        b->setMassProps(0, btVector3(0, 0, 0));
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        float mass = rb->mMass > 0 ? rb->mMass : 0.001f;
        btVector3 inertia(0, 0, 0);
        if (shape != mEmptyShape.get()) shape->calculateLocalInertia(mass, inertia);
        // Bullet turns zero inertia into a zero inverse, and torque could then not turn the body.
        // A tenth of the mass is used on each axis instead: 0.2 for 2 kg.
        if (inertia.isZero()) inertia = btVector3(mass, mass, mass) * btScalar(0.1);
        b->setMassProps(mass, inertia);
        if (rb->mBuiltKinematic) {
            // Leaving kinematic: start from rest, as the object stood.
            b->setLinearVelocity(ToBt(rb->mVelocity));
            b->setAngularVelocity(ToBt(rb->mAngularVelocity));
        }
        b->forceActivationState(ACTIVE_TAG);
        b->activate(true);
    }
    b->updateInertiaTensor();
    int bodyFlags = b->getFlags();
    if (rb->mUseGravity && !kinematic) {
        b->setFlags(bodyFlags & ~BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(ToBt(mGravity));
    } else {
        b->setFlags(bodyFlags | BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(btVector3(0, 0, 0));
    }
    float dt = mEngine.Clock().fixedDeltaTime;
    b->setDamping(DampingFor(rb->mDrag, dt), DampingFor(rb->mAngularDrag, dt));
    int bits = rb->Constraints();
    b->setLinearFactor(btVector3((bits & Rigidbody::FreezePositionX) ? 0 : 1,
                                 (bits & Rigidbody::FreezePositionY) ? 0 : 1,
                                 (bits & Rigidbody::FreezePositionZ) ? 0 : 1));
    b->setAngularFactor(btVector3((bits & Rigidbody::FreezeRotationX) ? 0 : 1,
                                  (bits & Rigidbody::FreezeRotationY) ? 0 : 1,
                                  (bits & Rigidbody::FreezeRotationZ) ? 0 : 1));
    const Collider* first = rb->mColliders.empty() ? nullptr : rb->mColliders[0];
    b->setFriction(first ? first->mFriction : 0.6f);
    b->setRestitution(first ? first->mBounciness : 0.0f);
    b->setSleepingThresholds(SLEEP_LINEAR, SLEEP_ANGULAR);
    // Continuous collision for bodies fast enough to pass through half their thickness in
    // a step (falling chips against thin platforms).
    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 half = (mx - mn) * 0.5f;
    // Bounds of 1 x 0.2 x 1 have halves 0.5, 0.1 and 0.5, so the motion threshold is 0.1 and the
    // swept sphere's radius 0.08.
    btScalar thin = std::min({half.x(), half.y(), half.z()});
    if (!kinematic && shape != mEmptyShape.get() && thin > 0) {
        b->setCcdMotionThreshold(thin);
        b->setCcdSweptSphereRadius(thin * 0.8f);
    } else {
        b->setCcdMotionThreshold(0);
    }
    rb->mBuiltKinematic = kinematic;
    rb->mSettingsDirty = false;
}

// Rebuilds or reapplies what has changed, then moves the body to its object, then hands over
// forces. A body about to be destroyed loses its constraints before it leaves Bullet, since they
// refer to it, and mRemoved makes later syncs skip it.
void PhysicsWorld::SyncBody(Rigidbody* rb, bool beforeStep) {
    if (rb->mRemoved) return;
    if (IsBeingDestroyed(rb)) {
        // Gone at the end of the frame; out of the simulation from now on.
        DropConstraintsOf(rb);
        RemoveBodyFromBullet(rb);
        rb->mRemoved = true;
        return;
    }
    SceneObject* obj = rb->Owner();
    if (rb->mShapeDirty || !rb->mBody) {
        RebuildBody(rb);
    } else if (rb->mSettingsDirty || (obj->Layer() & 31) != rb->mLayer || !rb->mInWorld) {
        // Must come before ApplyBodySettings, which overwrites mBuiltKinematic. The higher count
        // makes joints on this body rebuild after the change of kind.
        if (rb->mSettingsDirty && rb->mBuiltKinematic != rb->mIsKinematic) ++rb->mBuildCount;
        RemoveBodyFromBullet(rb);
        if (rb->mSettingsDirty) ApplyBodySettings(rb);
        AddBodyToBullet(rb);
    }
    btRigidBody* b = rb->mBody.get();
    uint64_t version = obj->TransformVersion();
    if (version != rb->mSyncedVersion) {
        // Moved from code (or a kinematic body's object moved): the body goes there.
        btTransform t = (ObjectPose(*obj) * Pose{rb->mCenterOfMass, {1, 0, 0, 0}}).ToBt();
        if (rb->mIsKinematic) {
            b->setWorldTransform(t);  // Bullet derives its velocity from the last step's pose
        } else {
            b->setCenterOfMassTransform(t);
            b->activate(true);
        }
        mWorld->updateSingleAabb(b);
        rb->mSyncedVersion = version;
    }
    ApplyPending(rb);
    if (beforeStep) rb->mStepStartVelocity = ToGlm(b->getLinearVelocity());
}

void PhysicsWorld::ApplyPending(Rigidbody* rb) {
    btRigidBody* b = rb->mBody.get();
    if (rb->mIsKinematic) {
        rb->mPendingForce = rb->mPendingTorque = rb->mPendingAngularAccel =
            rb->mPendingTorqueImpulse = glm::vec3(0);
        return;
    }
    if (rb->mPendingForce != glm::vec3(0)) b->applyCentralForce(ToBt(rb->mPendingForce));
    if (rb->mPendingTorque != glm::vec3(0)) b->applyTorque(ToBt(rb->mPendingTorque));
    if (rb->mPendingTorqueImpulse != glm::vec3(0))
        b->applyTorqueImpulse(ToBt(rb->mPendingTorqueImpulse));
    if (rb->mPendingAngularAccel != glm::vec3(0)) {
        float dt = mEngine.Clock().fixedDeltaTime;
        // No inertia is involved: 5 rad/s² over a step of 0.02 s adds 0.1 rad/s.
        // setAngularVelocity does not consider frozen axes, so the factor is applied here.
        b->setAngularVelocity(b->getAngularVelocity() +
                              ToBt(rb->mPendingAngularAccel * dt) * b->getAngularFactor());
    }
    // AddForce and AddTorque can wake only a body that is in the world; this wakes one whose
    // forces were queued earlier.
    if (rb->mPendingForce != glm::vec3(0) || rb->mPendingTorque != glm::vec3(0)) b->activate(true);
    rb->mPendingForce = rb->mPendingTorque = rb->mPendingAngularAccel = rb->mPendingTorqueImpulse =
        glm::vec3(0);
}

// ---- joints ------------------------------------------------------------------------------

void PhysicsWorld::DestroyConstraint(Joint* j) {
    if (!j->mConstraint) return;
    mWorld->removeConstraint(j->mConstraint.get());
    j->mConstraint.reset();
    j->mBuiltA = j->mBuiltB = nullptr;
}

void PhysicsWorld::DropConstraintsOf(const Rigidbody* rb) {
    for (Joint* j : mJoints)
        if (j->mConstraint && (j->mBuiltA == rb || j->mBuiltB == rb)) DestroyConstraint(j);
}

void PhysicsWorld::SyncJoint(Joint* j) {
    Rigidbody* a = j->Owner()->GetComponent<Rigidbody>();
    Rigidbody* b = j->mConnectedBody.Get();
    auto usable = [this](const Rigidbody* r) {
        return r && r->mWorld == this && r->mInWorld && !r->mRemoved;
    };
    // The last test tells a lost partner from none at all: a handle that names a body but yields
    // none must not turn into a joint to the world.
    if (!usable(a) || (b && !usable(b)) || (j->mConnectedBody.GetHandle().RawCell() && !b)) {
        DestroyConstraint(j);
        return;
    }
    if (j->mConstraint && !j->mDirty && j->mBuiltA == a && j->mBuiltB == b &&
        j->mBuiltCountA == a->mBuildCount && (!b || j->mBuiltCountB == b->mBuildCount))
        return;
    DestroyConstraint(j);

    SceneObject* objA = a->Owner();
    Pose poseA = ObjectPose(*objA);
    glm::vec3 anchorWorld = objA->TransformPoint(j->mAnchor);
    Pose frameInObjA{poseA.InverseTransformPoint(anchorWorld),
                     FrameFromAxes(j->mAxis, j->SecondaryAxis())};
    // Measured once and then reused, so a later rebuild keeps the same rest pose even if the
    // bodies have moved apart since. Without a partner the frame is in world coordinates.
    if (!j->mHasConnectedFrame) {
        // The connected side is where the joint frame sits now, seen from the connected body.
        Pose world = poseA * frameInObjA;
        Pose ref = b ? ObjectPose(*b->Owner()) : Pose{};
        Pose local = ref.Inverse() * world;
        j->mConnectedPos = local.position;
        j->mConnectedRot = local.rotation;
        j->mHasConnectedFrame = true;
    }
    // Bullet measures from the centre of mass: an anchor at x = 2 with the centre at 0.5 becomes
    // 1.5. Rotation is unchanged, as the body is not turned against its object.
    Pose frameA{frameInObjA.position - a->mCenterOfMass, frameInObjA.rotation};
    Pose frameB{j->mConnectedPos - (b ? b->mCenterOfMass : glm::vec3(0)), j->mConnectedRot};
    btRigidBody& bodyB = b ? *b->mBody : btTypedConstraint::getFixedBody();
    j->mConstraint = j->BuildConstraint(*a->mBody, bodyB, frameA.ToBt(), frameB.ToBt());
    j->mDirty = false;
    if (!j->mConstraint) return;
    mWorld->addConstraint(j->mConstraint.get(), !j->mEnableCollision);
    j->mBuiltA = a;
    j->mBuiltB = b;
    j->mBuiltCountA = a->mBuildCount;
    j->mBuiltCountB = b ? b->mBuildCount : -1;
}

}  // namespace eng
