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

ENG_REGISTER_SYSTEM(PhysicsWorld);

using phys::Pose;
using phys::ToBt;
using phys::ToGlm;

namespace {

// btCollisionObject user index: what the user pointer is.
constexpr int USER_BODY = 1;    // Rigidbody*
constexpr int USER_STATIC = 2;  // Collider* (no body)

// Below these speeds (m/s, rad/s) for 2 s a body sleeps. Bullet's own defaults (0.8, 1.0)
// freeze slowly tipping blocks in mid-fall.
constexpr float SLEEP_LINEAR = 0.1f;
constexpr float SLEEP_ANGULAR = 0.1f;
// Rays longer than this are cut: float precision of a ray's end point.
constexpr float MAX_RAY = 1e5f;

btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// Bullet damps by (1 - d)^dt per step; drag means losing drag x dt of the velocity per step.
float DampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

Pose ObjectPose(const SceneObject& o) {
    return {o.Position(), o.Rotation()};
}
glm::vec3 AbsScale(const SceneObject& o) {
    return glm::abs(o.LossyScale());
}

int Depth(const SceneObject* o) {
    int d = 0;
    for (o = o->Parent(); o; o = o->Parent()) ++d;
    return d;
}

std::pair<uint64_t, uint64_t> MakePairKey(const Collider* a, const Collider* b) {
    uint64_t x = a->InstanceId(), y = b->InstanceId();
    return x < y ? std::make_pair(x, y) : std::make_pair(y, x);
}

// A rotation whose x axis is `axis` and y axis is `secondary` made perpendicular.
glm::quat FrameFromAxes(glm::vec3 axis, glm::vec3 secondary) {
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

// ---- debug drawing -----------------------------------------------------------------------

class PhysicsWorld::DebugDrawer : public btIDebugDraw {
public:
    explicit DebugDrawer(std::vector<DebugLine>& out) : mOut(out) {}
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
        mOut.push_back({ToGlm(from), ToGlm(to), ToGlm(color)});
    }
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar, int,
                          const btVector3&) override {
        mOut.push_back({ToGlm(pointOnB), ToGlm(pointOnB + normalOnB * 0.2f), {1, 0.2f, 0.2f}});
    }
    void reportErrorWarning(const char* text) override { Log::Warn("physics: {}", text); }
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { mMode = mode; }
    int getDebugMode() const override { return mMode; }

private:
    std::vector<DebugLine>& mOut;
    int mMode = DBG_DrawWireframe | DBG_DrawContactPoints | DBG_DrawConstraints;
};

// One pair of colliders touching in this step, summed over its points.
struct PhysicsWorld::PairInfo {
    std::pair<uint64_t, uint64_t> key;
    Collider* a = nullptr;  // side A: the event's first receiver
    Collider* b = nullptr;
    btVector3 impulseOnA{0, 0, 0};
    btVector3 normalOnA{0, 0, 0};  // summed, from B towards A
    btVector3 pointSum{0, 0, 0};
    btScalar normalImpulse = 0;
    btScalar minDistance = BT_LARGE_FLOAT;
    int count = 0;
    size_t firstPoint = 0;  // into mPoints: points of this pair are gathered after the scan
};

// A begun contact waiting for delivery; handles because handlers may destroy objects.
struct PhysicsWorld::PendingContact {
    Handle<Collider> a, b;
    Handle<Rigidbody> bodyA, bodyB;
    Handle<SceneObject> objA, objB;          // colliders' objects
    Handle<SceneObject> bodyObjA, bodyObjB;  // bodies' objects (or the colliders')
    glm::vec3 impulseOnA{0}, normalOnA{0}, point{0}, velocityBRelA{0};
    float impulse = 0;
    std::vector<ContactPoint> pointsOnA;
};

// ---- life --------------------------------------------------------------------------------

namespace {
// Layer groups and masks as usual, and no pair in which neither side can move: touching
// static pieces, or a kinematic body inside static ones, would otherwise run the narrow
// phase every step for nothing. A body that turns dynamic is re-added, so its pairs return.
struct MovingPairsOnly : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        bool layers = (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
                      (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0;
        if (!layers) return false;
        auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
        auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
        return !(oa && ob && oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject());
    }
};
MovingPairsOnly sMovingPairsOnly;
}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : mEngine(engine) {
    // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms (4.4 MB,
    // all touched at start); five crash levels played through peak under 400 pairs. A full pool
    // falls back to the heap, so this only sizes the fast path.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    mConfig = std::make_unique<btDefaultCollisionConfiguration>(pools);
    mDispatcher = std::make_unique<btCollisionDispatcher>(mConfig.get());
    mBroadphase = std::make_unique<btDbvtBroadphase>();
    mSolver = std::make_unique<btSequentialImpulseConstraintSolver>();
    mWorld = std::make_unique<btDiscreteDynamicsWorld>(mDispatcher.get(), mBroadphase.get(),
                                                       mSolver.get(), mConfig.get());
    mWorld->setGravity(ToBt(mGravity));
    mWorld->getPairCache()->setOverlapFilterCallback(&sMovingPairsOnly);
    // Split impulses keep penetration recovery out of the reported contact impulses: any
    // overlap is pushed apart separately, so a contact's impulse is the momentum it takes.
    mWorld->getSolverInfo().m_splitImpulse = 1;
    mWorld->getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    mEmptyShape = std::make_unique<btEmptyShape>();
    mLayerMasks.fill(0xffffffffu);
    mDebugDrawer = std::make_unique<DebugDrawer>(mDebugLines);
    mWorld->setDebugDrawer(mDebugDrawer.get());
    LoadProjectSettings();
}

PhysicsWorld::~PhysicsWorld() {
    OnShutdown();
}

PhysicsWorld* PhysicsWorld::Find() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::OnShutdown() {
    // Components may outlive the world (engine teardown order): leave them without one.
    for (Joint* j : mJoints) {
        DestroyConstraint(j);
        j->mWorld = nullptr;
    }
    mJoints.clear();
    for (Rigidbody* rb : mBodies) {
        RemoveBodyFromBullet(rb);
        for (Collider* c : rb->mColliders) c->mBody = nullptr;
        rb->mColliders.clear();
        rb->mWorld = nullptr;
    }
    mBodies.clear();
    for (Collider* c : mColliders) {
        if (c->mStaticObject && c->mStaticInWorld)
            mWorld->removeCollisionObject(c->mStaticObject.get());
        c->mStaticInWorld = false;
        c->mBody = nullptr;
        c->mWorld = nullptr;
    }
    mColliders.clear();
    mStatics.clear();
    mDirtyColliders.clear();
}

void PhysicsWorld::LoadProjectSettings() {
    std::filesystem::path file = Resources::AssetsRoot() / "Project.json";
    if (!AssetFileExists(file)) return;
    std::string why = "cannot read it";
    auto text = Resources::ReadFile(file);
    auto j = text ? ParseJson(*text, &why) : std::nullopt;
    if (!j) {
        Log::Error("physics: {} is not valid JSON ({}); every layer collides with every layer",
                   file.string(), why);
        return;
    }
    if (j->contains("physics")) LoadCollisionMatrix((*j)["physics"], file.string());
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    mGravity = g;
    mWorld->setGravity(ToBt(g));
    for (Rigidbody* rb : mBodies)
        if (rb->mBody && rb->mUseGravity && !rb->mIsKinematic) rb->mBody->setGravity(ToBt(g));
}

// ---- layers ------------------------------------------------------------------------------

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    ENG_ASSERT(a >= 0 && a < 32 && b >= 0 && b < 32, "layers are 0-31");
    if (collide) {
        mLayerMasks[a] |= 1u << b;
        mLayerMasks[b] |= 1u << a;
    } else {
        mLayerMasks[a] &= ~(1u << b);
        mLayerMasks[b] &= ~(1u << a);
    }
    // Broadphase filters are set when objects are added: add everything again.
    for (Rigidbody* rb : mBodies) rb->mLayer = -1;
    for (Collider* c : mStatics) c->mStaticLayer = -1;
}

bool PhysicsWorld::GetLayerCollision(int a, int b) const {
    return (mLayerMasks[a & 31] >> (b & 31)) & 1u;
}

void PhysicsWorld::LoadCollisionMatrix(const nlohmann::json& physics, const std::string& where) {
    if (!physics.is_object()) {
        Log::Warn("physics: {}: \"physics\" should be an object; ignored", where);
        return;
    }
    auto it = physics.find("ignore");
    if (it == physics.end()) return;
    if (!it->is_array()) {
        Log::Warn("physics: {}: \"physics.ignore\" should be a list of layer pairs; ignored",
                  where);
        return;
    }
    auto layerOf = [&](const nlohmann::json& v, size_t i) -> int {
        if (v.is_number_integer()) {
            int n = v.get<int>();
            if (n >= 0 && n < 32) return n;
        } else if (v.is_string()) {
            int n = LayerFromName(v.get<std::string>());
            if (n >= 0 && n < 32) return n;
        }
        Log::Warn("physics: {}: physics.ignore[{}]: unknown layer {}; pair skipped", where, i,
                  JsonSnippet(v));
        return -1;
    };
    for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& pair = (*it)[i];
        if (!pair.is_array() || pair.size() != 2) {
            Log::Warn("physics: {}: physics.ignore[{}] should be [layerA, layerB]; skipped", where,
                      i);
            continue;
        }
        int a = layerOf(pair[0], i), b = layerOf(pair[1], i);
        if (a >= 0 && b >= 0) SetLayerCollision(a, b, false);
    }
}

// ---- registration ------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->mWorld == this) return;
    c->mWorld = this;
    c->mBody = nullptr;
    mColliders.push_back(c);
    mTopologyDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    std::erase(mColliders, c);
    std::erase(mStatics, c);
    std::erase(mDirtyColliders, c);
    c->mQueuedDirty = false;
    DetachCollider(c);
    c->mWorld = nullptr;
    // A collider enabled again later begins its contacts anew.
    uint64_t id = c->InstanceId();
    std::erase_if(mTouching, [id](const auto& k) { return k.first == id || k.second == id; });
    mTopologyDirty = true;
}

void PhysicsWorld::QueueColliderDirty(Collider* c) {
    if (c->mQueuedDirty) return;
    c->mQueuedDirty = true;
    mDirtyColliders.push_back(c);
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
    if (rb->mWorld == this) return;
    rb->mWorld = this;
    rb->mShapeDirty = true;
    rb->mRemoved = false;
    mBodies.push_back(rb);
    mTopologyDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    std::erase(mBodies, rb);
    DropConstraintsOf(rb);
    if (rb->mBody && rb->mInWorld) {
        rb->mVelocity = ToGlm(rb->mBody->getLinearVelocity());
        rb->mAngularVelocity = ToGlm(rb->mBody->getAngularVelocity());
    }
    RemoveBodyFromBullet(rb);
    for (Collider* c : rb->mColliders) c->mBody = nullptr;
    rb->mColliders.clear();
    if (rb->mBody) rb->mBody->setCollisionShape(mEmptyShape.get());
    rb->mCompound.reset();
    rb->mShapeDirty = true;
    rb->mWorld = nullptr;
    mTopologyDirty = true;  // its colliders become static or join a body above
}

void PhysicsWorld::AddJoint(Joint* j) {
    if (j->mWorld == this) return;
    j->mWorld = this;
    j->mDirty = true;
    mJoints.push_back(j);
}

void PhysicsWorld::RemoveJoint(Joint* j) {
    DestroyConstraint(j);
    std::erase(mJoints, j);
    j->mWorld = nullptr;
}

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

void PhysicsWorld::SyncAll(bool beforeStep) {
    if (!mDirtyColliders.empty()) {
        for (Collider* c : mDirtyColliders) {
            c->mQueuedDirty = false;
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
        if (rb->mNextColliders != rb->mColliders) {
            RemoveBodyFromBullet(rb);
            rb->mColliders.swap(rb->mNextColliders);
            rb->mShapeDirty = true;
        }
    }
}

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
        if (rb->mBody && rb->mBody->getCollisionShape() == c->mShape.get())
            rb->mBody->setCollisionShape(mEmptyShape.get());
        rb->mShapeDirty = true;
        c->mBody = nullptr;
    }
}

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
            if (c->mStaticInWorld) mWorld->removeCollisionObject(c->mStaticObject.get());
            c->mStaticInWorld = false;
            BuildColliderShape(c, false);
            if (!c->mShape) {
                c->mStaticObject.reset();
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
        double w = std::max(double(ext.x()) * ext.y() * ext.z(), 1e-9);
        children.push_back({rel, w});
        weighted += glm::dvec3(rel.position) * w;
        total += w;
    }
    glm::vec3 com = total > 0 ? glm::vec3(weighted / total) : glm::vec3(0);

    btCollisionShape* shape = mEmptyShape.get();
    rb->mCompound.reset();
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
    ++rb->mBuildCount;
    AddBodyToBullet(rb);
    rb->mSyncedVersion = obj->TransformVersion();
}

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
        b->setAngularVelocity(b->getAngularVelocity() +
                              ToBt(rb->mPendingAngularAccel * dt) * b->getAngularFactor());
    }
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
    if (!j->mHasConnectedFrame) {
        // The connected side is where the joint frame sits now, seen from the connected body.
        Pose world = poseA * frameInObjA;
        Pose ref = b ? ObjectPose(*b->Owner()) : Pose{};
        Pose local = ref.Inverse() * world;
        j->mConnectedPos = local.position;
        j->mConnectedRot = local.rotation;
        j->mHasConnectedFrame = true;
    }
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

// ---- stepping ----------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
    if (mInStep || dt <= 0) return;
    mInStep = true;
    SyncAll(true);
    mWorld->stepSimulation(dt, 0, dt);
    ++mStepCount;
    WriteBack();
    CollectContacts();
    if (mDebugDraw) {
        mDebugLines.clear();
        mWorld->debugDrawWorld();
        for (auto& [id, listener] : mDebugListeners) listener(mDebugLines);
    }
    mInStep = false;
    DeliverContacts();
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody* rb : mBodies) {
        if (!rb->mInWorld || rb->mIsKinematic || !rb->mBody->isActive()) continue;
        Pose body = Pose::FromBt(rb->mBody->getCenterOfMassTransform());
        Pose objectPose = body * Pose{-rb->mCenterOfMass, {1, 0, 0, 0}};
        rb->Owner()->SetPositionAndRotation(objectPose.position, objectPose.rotation);
    }
    // After all writes: a parent's write moves its children's objects too.
    for (Rigidbody* rb : mBodies)
        if (rb->mInWorld) rb->mSyncedVersion = rb->Owner()->TransformVersion();
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* obj, int childIndex) const {
    if (obj->getUserIndex() == USER_STATIC) return static_cast<Collider*>(obj->getUserPointer());
    if (obj->getUserIndex() != USER_BODY) return nullptr;
    const auto* rb = static_cast<const Rigidbody*>(obj->getUserPointer());
    if (rb->mColliders.empty()) return nullptr;
    if (!rb->mCompound || childIndex < 0 || childIndex >= int(rb->mColliders.size()))
        return rb->mColliders[0];
    return rb->mColliders[size_t(childIndex)];
}

void PhysicsWorld::CollectContacts() {
    mPairs.clear();
    mPending.clear();
    mPairIndex.clear();
    mPairPoints.clear();
    auto& index = mPairIndex;
    auto& points = mPairPoints;
    auto& pending = mPending;

    int manifolds = mDispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = mDispatcher->getManifoldByIndexInternal(m);
        int n = manifold->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        for (int p = 0; p < n; ++p) {
            const btManifoldPoint& pt = manifold->getContactPoint(p);
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            auto key = MakePairKey(c0, c1);
            auto [it, fresh] = index.try_emplace(key, mPairs.size());
            if (fresh) {
                PairInfo info;
                info.key = key;
                info.a = c0;
                info.b = c1;
                mPairs.push_back(info);
            }
            PairInfo& pair = mPairs[it->second];
            // Bullet's normal points from object 1 to object 0; impulses act on object 0.
            btScalar sign = pair.a == c0 ? 1 : -1;
            btVector3 impulse = pt.m_normalWorldOnB * pt.m_appliedImpulse +
                                pt.m_lateralFrictionDir1 * pt.m_appliedImpulseLateral1 +
                                pt.m_lateralFrictionDir2 * pt.m_appliedImpulseLateral2;
            pair.impulseOnA += impulse * sign;
            pair.normalOnA += pt.m_normalWorldOnB * sign;
            btVector3 mid = (pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f;
            pair.pointSum += mid;
            pair.normalImpulse += pt.m_appliedImpulse;
            pair.minDistance = std::min(pair.minDistance, pt.getDistance());
            ++pair.count;
            points.push_back(
                {it->second, ContactPoint{ToGlm(mid), ToGlm(pt.m_normalWorldOnB * sign),
                                          float(pt.getDistance()), float(pt.m_appliedImpulse)}});
        }
    }

    // A pair begins when it first pushes or overlaps; it goes on while Bullet keeps points.
    mTouchingNext.clear();
    std::vector<size_t> begun;
    for (size_t i = 0; i < mPairs.size(); ++i) {
        const PairInfo& pair = mPairs[i];
        bool was = mTouching.count(pair.key) != 0;
        bool begins = !was && (pair.normalImpulse > 0 || pair.minDistance < 0);
        if (was || begins) mTouchingNext.insert(pair.key);
        if (begins) begun.push_back(i);
    }
    mTouching.swap(mTouchingNext);
    if (begun.empty()) return;

    std::unordered_map<size_t, size_t> eventOf;  // pair -> pending
    for (size_t i : begun) {
        const PairInfo& pair = mPairs[i];
        PendingContact e;
        Rigidbody* ra = pair.a->mBody;
        Rigidbody* rbB = pair.b->mBody;
        e.a = pair.a;
        e.b = pair.b;
        e.bodyA = ra;
        e.bodyB = rbB;
        e.objA = pair.a->Owner();
        e.objB = pair.b->Owner();
        e.bodyObjA = ra ? ra->Owner() : pair.a->Owner();
        e.bodyObjB = rbB ? rbB->Owner() : pair.b->Owner();
        e.impulseOnA = ToGlm(pair.impulseOnA);
        e.impulse = glm::length(e.impulseOnA);
        glm::vec3 n = ToGlm(pair.normalOnA);
        e.normalOnA = glm::dot(n, n) > 0 ? glm::normalize(n) : n;
        e.point = ToGlm(pair.pointSum / btScalar(pair.count));
        glm::vec3 va = ra ? ra->mStepStartVelocity : glm::vec3(0);
        glm::vec3 vb = rbB ? rbB->mStepStartVelocity : glm::vec3(0);
        e.velocityBRelA = vb - va;
        eventOf[i] = pending.size();
        pending.push_back(std::move(e));
    }
    for (auto& [pairIndex, point] : points) {
        auto it = eventOf.find(pairIndex);
        if (it != eventOf.end()) pending[it->second].pointsOnA.push_back(point);
    }
}

void PhysicsWorld::DeliverContacts() {
    // Handlers may add or destroy objects, move bodies and cast rays; they cannot step.
    std::vector<PendingContact> pending;
    pending.swap(mPending);
    auto deliverTo = [this](const Handle<SceneObject>& target, const Contact& contact) {
        SceneObject* obj = target.Get();
        if (!obj || !obj->ActiveInHierarchy()) return;
        size_t first = mReceivers.size();
        for (const auto& c : obj->Components()) mReceivers.emplace_back(c.get());
        for (size_t i = first; i < mReceivers.size(); ++i)
            if (Component* c = mReceivers[i].Get()) ComponentAccess::ContactBegin(*c, contact);
        mReceivers.resize(first);
    };
    for (PendingContact& e : pending) {
        if (!e.a || !e.b) continue;
        Contact onA;
        onA.thisCollider = e.a;
        onA.thisRigidbody = e.bodyA;
        onA.otherCollider = e.b;
        onA.otherObject = e.bodyObjB;
        onA.otherRigidbody = e.bodyB;
        onA.impulse = e.impulse;
        onA.impulseVector = e.impulseOnA;
        onA.normal = e.normalOnA;
        onA.point = e.point;
        onA.points = e.pointsOnA;
        onA.relativeVelocity = e.velocityBRelA;

        Contact onB;
        onB.thisCollider = e.b;
        onB.thisRigidbody = e.bodyB;
        onB.otherCollider = e.a;
        onB.otherObject = e.bodyObjA;
        onB.otherRigidbody = e.bodyA;
        onB.impulse = e.impulse;
        onB.impulseVector = -e.impulseOnA;
        onB.normal = -e.normalOnA;
        onB.point = e.point;
        onB.points = std::move(e.pointsOnA);
        for (ContactPoint& p : onB.points) p.normal = -p.normal;
        onB.relativeVelocity = -e.velocityBRelA;

        deliverTo(e.objA, onA);
        if (e.bodyObjA != e.objA) deliverTo(e.bodyObjA, onA);
        deliverTo(e.objB, onB);
        if (e.bodyObjB != e.objB) deliverTo(e.bodyObjB, onB);
    }
}

// ---- queries -----------------------------------------------------------------------------

namespace {

struct RayCollector : btCollisionWorld::RayResultCallback {
    struct Hit {
        Collider* collider;
        btScalar fraction;
        btVector3 normal;
    };
    std::function<Collider*(const btCollisionObject*, int)> resolve;
    uint32_t mask = 0;
    bool all = false;
    std::vector<Hit> hits;

    bool needsCollision(btBroadphaseProxy*) const override {
        return true;
    }  // layers per collider below

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = resolve(r.m_collisionObject, child);
        if (!c || !((mask >> (c->Owner()->Layer() & 31)) & 1u)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        if (all) {
            for (Hit& h : hits)
                if (h.collider == c) {
                    if (r.m_hitFraction < h.fraction) h = {c, r.m_hitFraction, n};
                    return m_closestHitFraction;
                }
            hits.push_back({c, r.m_hitFraction, n});
            m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;
        }
        if (hits.empty())
            hits.push_back({c, r.m_hitFraction, n});
        else
            hits[0] = {c, r.m_hitFraction, n};
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        return r.m_hitFraction;
    }
};

}  // namespace

static bool RunRay(btDiscreteDynamicsWorld& bt,
                   const std::function<Collider*(const btCollisionObject*, int)>& resolve,
                   const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                   LayerMask mask, bool all, std::vector<RaycastHit>& out) {
    float len2 = glm::dot(direction, direction);
    if (!(len2 > 0) || !(maxDistance > 0)) return false;
    glm::vec3 dir = direction / std::sqrt(len2);
    float dist = std::min(maxDistance, MAX_RAY);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);
    RayCollector cb;
    cb.resolve = resolve;
    cb.mask = mask.bits;
    cb.all = all;
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    bt.rayTest(from, to, cb);
    std::sort(cb.hits.begin(), cb.hits.end(),
              [](const auto& x, const auto& y) { return x.fraction < y.fraction; });
    for (const auto& h : cb.hits) {
        RaycastHit hit;
        hit.collider = h.collider;
        hit.object = h.collider->Owner();
        hit.rigidbody = h.collider->AttachedRigidbody();
        hit.distance = float(h.fraction) * dist;
        hit.point = origin + dir * hit.distance;
        glm::vec3 n = ToGlm(h.normal);
        hit.normal = glm::dot(n, n) > 0 ? glm::normalize(n) : n;
        out.push_back(std::move(hit));
    }
    return !out.empty();
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           LayerMask mask, RaycastHit& hit) {
    Sync();
    std::vector<RaycastHit> hits;
    auto resolve = [this](const btCollisionObject* o, int i) { return ColliderOf(o, i); };
    if (!RunRay(*mWorld, resolve, origin, direction, maxDistance, mask, false, hits)) return false;
    hit = std::move(hits.front());
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin,
                                                 const glm::vec3& direction, float maxDistance,
                                                 LayerMask mask) {
    Sync();
    std::vector<RaycastHit> hits;
    auto resolve = [this](const btCollisionObject* o, int i) { return ColliderOf(o, i); };
    RunRay(*mWorld, resolve, origin, direction, maxDistance, mask, true, hits);
    return hits;
}

// ---- counts and listeners ----------------------------------------------------------------

int PhysicsWorld::BodyCount() const {
    int n = 0;
    for (const Rigidbody* rb : mBodies) n += rb->mInWorld ? 1 : 0;
    return n;
}

int PhysicsWorld::StaticColliderCount() const {
    int n = 0;
    for (const Collider* c : mStatics) n += c->mStaticInWorld ? 1 : 0;
    return n;
}

int PhysicsWorld::ConstraintCount() const {
    return mWorld->getNumConstraints();
}

int PhysicsWorld::AddDebugDrawListener(DebugDrawListener listener) {
    mDebugListeners.emplace_back(mNextListenerId, std::move(listener));
    return mNextListenerId++;
}

void PhysicsWorld::RemoveDebugDrawListener(int id) {
    std::erase_if(mDebugListeners, [id](const auto& l) { return l.first == id; });
}

// ---- static queries ----------------------------------------------------------------------

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                      LayerMask mask, RaycastHit& hit) {
    PhysicsWorld* world = PhysicsWorld::Find();
    return world && world->Raycast(origin, direction, maxDistance, mask, hit);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance, LayerMask mask) {
    PhysicsWorld* world = PhysicsWorld::Find();
    return world ? world->RaycastAll(origin, direction, maxDistance, mask)
                 : std::vector<RaycastHit>{};
}

int PhysicsWorld::SolverIterations() const {
    return mWorld->getSolverInfo().m_numIterations;
}

void PhysicsWorld::SetSolverIterations(int iterations) {
    mWorld->getSolverInfo().m_numIterations = std::max(1, iterations);
}

}  // namespace eng
