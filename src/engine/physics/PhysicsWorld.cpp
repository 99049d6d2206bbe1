/*
 * Runs the Bullet world for the engine: colliders, bodies and joints register here, and Step
 * advances them. Registration mostly edits lists and raises dirty flags, which SyncAll works off
 * at the start of a step. After simulating, Step writes body poses back to their objects, gathers
 * contacts into pending events and hands these out last, when handlers can change the scene
 * without disturbing the scan. Components are held by raw pointer, so they must unregister before
 * they die; at shutdown the world clears their pointers to it instead.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/PhysicsWorldShared.h"

namespace eng {

ENG_REGISTER_SYSTEM(PhysicsWorld);

// ---- debug drawing -----------------------------------------------------------------------

class PhysicsWorld::DebugDrawer : public btIDebugDraw {
public:
    // Keeps a reference to the caller's vector and appends to it; Step empties it before each
    // redraw.
    explicit DebugDrawer(std::vector<DebugLine>& out) : mOut(out) {}
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
        mOut.push_back({ToGlm(from), ToGlm(to), ToGlm(color)});
    }
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar, int,
                          const btVector3&) override {
        // Contacts have no length of their own, so each is shown as a 0.2 m line along its normal.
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
    // Starts huge so that the first point's distance replaces it.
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
        // Both sides must accept each other; one refusing mask is enough to drop the pair.
        bool layers = (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
                      (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0;
        if (!layers) return false;
        auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
        auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
        // A null client object counts as able to move, so the pair is kept.
        return !(oa && ob && oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject());
    }
};
// The pair cache stores just a pointer to this, so it has static lifetime; having no state, it can
// serve several worlds.
MovingPairsOnly sMovingPairsOnly;
}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : mEngine(engine) {
    // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms (4.4 MB,
    // all touched at start); five crash levels played through peak under 400 pairs. A full pool
    // falls back to the heap, so this only sizes the fast path.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    // Built in order of dependence. The dispatcher and the world keep raw pointers to the parts
    // passed in, so those must outlive them.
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
    // These two callbacks are Bullet globals and apply to every Bullet world in the process.
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    mEmptyShape = std::make_unique<btEmptyShape>();
    // All bits set: every layer meets every layer until the project settings clear some.
    mLayerMasks.fill(0xffffffffu);
    mDebugDrawer = std::make_unique<DebugDrawer>(mDebugLines);
    mWorld->setDebugDrawer(mDebugDrawer.get());
    // Comes after the fill above, which would otherwise wipe the loaded layer pairs.
    LoadProjectSettings();
}

PhysicsWorld::~PhysicsWorld() {
    // After an earlier OnShutdown the lists are empty, so this second call finds nothing to do.
    OnShutdown();
}

PhysicsWorld* PhysicsWorld::Find() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::OnShutdown() {
    // Components may outlive the world (engine teardown order): leave them without one.
    for (Joint* j : mJoints) {
        // Joints go before bodies because a constraint refers to the bodies it ties.
        DestroyConstraint(j);
        j->mWorld = nullptr;
    }
    mJoints.clear();
    for (Rigidbody* rb : mBodies) {
        RemoveBodyFromBullet(rb);
        // Clears the back pointers from both ends, so a component that outlives the world does not
        // reach into it later.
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
    // A missing settings file is normal and leaves the default masks without a message.
    if (!AssetFileExists(file)) return;
    // Stands as the reason when reading fails, since ParseJson is then not called.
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
    // Bullet's world call passes gravity on to active bodies only; this loop also reaches sleeping
    // ones. mBody can still be null here.
    for (Rigidbody* rb : mBodies)
        if (rb->mBody && rb->mUseGravity && !rb->mIsKinematic) rb->mBody->setGravity(ToBt(g));
}

// ---- layers ------------------------------------------------------------------------------

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    // Masks are kept symmetric: turning off 2 and 5 clears bit 5 in mask 2 and bit 2 in mask 5.
    // Equal layers simply touch the same bit twice.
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
    // Layers wrap instead of asserting: 33 reads as layer 1.
    return (mLayerMasks[a & 31] >> (b & 31)) & 1u;
}

// Reads pairs such as [3, "Name"] and switches each off. A faulty entry is logged and skipped
// while the rest still apply; a missing "ignore" list is no error.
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
        // A number must be a JSON integer: 3 is accepted, 3.0 is reported as unknown.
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
        // Both layers are resolved before the test, so two bad names in one pair are both
        // reported.
        int a = layerOf(pair[0], i), b = layerOf(pair[1], i);
        if (a >= 0 && b >= 0) SetLayerCollision(a, b, false);
    }
}

// ---- registration ------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* c) {
    // A second call is ignored, which keeps the list free of duplicates. The owning body stays
    // open until the topology is worked out again.
    if (c->mWorld == this) return;
    c->mWorld = this;
    c->mBody = nullptr;
    mColliders.push_back(c);
    mTopologyDirty = true;
}

// Drops the collider from every list that could still hold its raw pointer, so it may be freed
// afterwards.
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
    // The flag mirrors membership of the list, so several changes between two syncs queue the
    // collider once.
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
    // Constraints go first, as they refer to the Bullet body that is about to leave.
    DropConstraintsOf(rb);
    if (rb->mBody && rb->mInWorld) {
        // Velocities are copied to the component while the body is still in the world, so the
        // motion is kept after removal.
        rb->mVelocity = ToGlm(rb->mBody->getLinearVelocity());
        rb->mAngularVelocity = ToGlm(rb->mBody->getAngularVelocity());
    }
    RemoveBodyFromBullet(rb);
    for (Collider* c : rb->mColliders) c->mBody = nullptr;
    rb->mColliders.clear();
    // Pointed at the shared empty shape before the compound is freed, so the Bullet body is not
    // left with a dangling shape.
    if (rb->mBody) rb->mBody->setCollisionShape(mEmptyShape.get());
    rb->mCompound.reset();
    rb->mShapeDirty = true;
    rb->mWorld = nullptr;
    mTopologyDirty = true;  // its colliders become static or join a body above
}

void PhysicsWorld::AddJoint(Joint* j) {
    if (j->mWorld == this) return;
    j->mWorld = this;
    // Nothing is built here; the flag asks for the constraint at a later sync.
    j->mDirty = true;
    mJoints.push_back(j);
}

void PhysicsWorld::RemoveJoint(Joint* j) {
    DestroyConstraint(j);
    std::erase(mJoints, j);
    j->mWorld = nullptr;
}

// ---- stepping ----------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
    // Refuses a nested call while the world is stepping, and a zero or negative time step.
    if (mInStep || dt <= 0) return;
    mInStep = true;
    SyncAll(true);
    // Zero substeps makes Bullet advance exactly dt in one step, with no leftover time carried
    // over and no interpolation.
    mWorld->stepSimulation(dt, 0, dt);
    ++mStepCount;
    // Objects are moved before contacts are delivered, so handlers see poses from after the step.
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
        // A sleeping body has not moved, so its object is left alone; a kinematic one follows its
        // object, not the reverse.
        if (!rb->mInWorld || rb->mIsKinematic || !rb->mBody->isActive()) continue;
        Pose body = Pose::FromBt(rb->mBody->getCenterOfMassTransform());
        // Bullet's pose is that of the centre of mass. Stepping back by the offset in the body's
        // frame gives the object: centre (0, 1, 0) with an unrotated body at height 5 puts the
        // object at height 4.
        Pose objectPose = body * Pose{-rb->mCenterOfMass, {1, 0, 0, 0}};
        rb->Owner()->SetPositionAndRotation(objectPose.position, objectPose.rotation);
    }
    // After all writes: a parent's write moves its children's objects too.
    for (Rigidbody* rb : mBodies)
        if (rb->mInWorld) rb->mSyncedVersion = rb->Owner()->TransformVersion();
}

// Finds the collider behind one side of a contact. In a compound the child index picks from
// mColliders, so that list must keep the order of the compound's children. An index outside the
// list, such as -1, gives the first collider.
Collider* PhysicsWorld::ColliderOf(const btCollisionObject* obj, int childIndex) const {
    if (obj->getUserIndex() == USER_STATIC) return static_cast<Collider*>(obj->getUserPointer());
    if (obj->getUserIndex() != USER_BODY) return nullptr;
    const auto* rb = static_cast<const Rigidbody*>(obj->getUserPointer());
    if (rb->mColliders.empty()) return nullptr;
    if (!rb->mCompound || childIndex < 0 || childIndex >= int(rb->mColliders.size()))
        return rb->mColliders[0];
    return rb->mColliders[size_t(childIndex)];
}

// Sums all manifold points per collider pair, compares the pairs with those touching in the last
// step, and makes a pending event for each new one. Points are kept in one flat list tagged with
// their pair index, because which pairs begin is known only after the scan.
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
        // A manifold can exist while the bounding boxes overlap but the shapes do not touch.
        if (n == 0) continue;
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        for (int p = 0; p < n; ++p) {
            const btManifoldPoint& pt = manifold->getContactPoint(p);
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            auto key = MakePairKey(c0, c1);
            // A new key gets the index its entry is about to take in mPairs, so the push must
            // follow at once.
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
            // The full impulse is the normal part plus friction along two directions. If a later
            // manifold lists the same pair the other way round, sign is -1 and the sums still
            // describe side A.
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
        // Bullet also reports points shortly before touching. A pair 0.01 m apart with no impulse
        // does not begin and is tested again next step; one at -0.002 m begins even without an
        // impulse.
        bool begins = !was && (pair.normalImpulse > 0 || pair.minDistance < 0);
        // A begun pair stays while it has points, even if they no longer push. With no points it
        // drops out, so the next touch is a new event.
        if (was || begins) mTouchingNext.insert(pair.key);
        if (begins) begun.push_back(i);
    }
    // Swapping lets both sets be reused from step to step.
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
        // Without a body this is the collider's own object, which DeliverContacts relies on to
        // avoid telling it twice.
        e.bodyObjA = ra ? ra->Owner() : pair.a->Owner();
        e.bodyObjB = rbB ? rbB->Owner() : pair.b->Owner();
        e.impulseOnA = ToGlm(pair.impulseOnA);
        // The length of the vector sum, not a sum of lengths: 3 N·s to the left and 3 to the right
        // give 0.
        e.impulse = glm::length(e.impulseOnA);
        glm::vec3 n = ToGlm(pair.normalOnA);
        // Opposite normals can cancel out, and normalising a zero vector would give NaN.
        e.normalOnA = glm::dot(n, n) > 0 ? glm::normalize(n) : n;
        // The count is at least 1, since a pair is created together with its first point.
        e.point = ToGlm(pair.pointSum / btScalar(pair.count));
        // Uses velocities from the start of the step, because the solver has already changed the
        // current ones. A static side counts as still: A falling at (0, -6, 0) onto it gives (0,
        // 6, 0).
        glm::vec3 va = ra ? ra->mStepStartVelocity : glm::vec3(0);
        glm::vec3 vb = rbB ? rbB->mStepStartVelocity : glm::vec3(0);
        e.velocityBRelA = vb - va;
        eventOf[i] = pending.size();
        pending.push_back(std::move(e));
    }
    // Points of pairs that did not begin in this step have no event and are passed over.
    for (auto& [pairIndex, point] : points) {
        auto it = eventOf.find(pairIndex);
        if (it != eventOf.end()) pending[it->second].pointsOnA.push_back(point);
    }
}

void PhysicsWorld::DeliverContacts() {
    // Handlers may add or destroy objects, move bodies and cast rays; they cannot step.
    std::vector<PendingContact> pending;
    // Taken out of the member first, so the loop runs over a list that handlers cannot change.
    pending.swap(mPending);
    auto deliverTo = [this](const Handle<SceneObject>& target, const Contact& contact) {
        SceneObject* obj = target.Get();
        // An earlier handler may have destroyed or deactivated the target.
        if (!obj || !obj->ActiveInHierarchy()) return;
        // mReceivers is used as a stack: this call appends its components, walks them by index and
        // cuts back to first. Components added by a handler are not told, and destroyed ones are
        // skipped through their handles.
        size_t first = mReceivers.size();
        for (const auto& c : obj->Components()) mReceivers.emplace_back(c.get());
        for (size_t i = first; i < mReceivers.size(); ++i)
            if (Component* c = mReceivers[i].Get()) ComponentAccess::ContactBegin(*c, contact);
        mReceivers.resize(first);
    };
    for (PendingContact& e : pending) {
        // If an earlier handler destroyed either collider, neither side hears of this contact.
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
        // Moved only after onA has taken its copy; the other order would leave side A without
        // points.
        onB.points = std::move(e.pointsOnA);
        for (ContactPoint& p : onB.points) p.normal = -p.normal;
        onB.relativeVelocity = -e.velocityBRelA;

        deliverTo(e.objA, onA);
        // A collider on a child object reports there first, then to the body's object. When both
        // are the same object it is told once.
        if (e.bodyObjA != e.objA) deliverTo(e.bodyObjA, onA);
        deliverTo(e.objB, onB);
        if (e.bodyObjB != e.objB) deliverTo(e.bodyObjB, onB);
    }
}

// ---- counts and listeners ----------------------------------------------------------------

int PhysicsWorld::BodyCount() const {
    int n = 0;
    // Counts bodies now in the Bullet world; registered ones still waiting for a sync are left
    // out.
    for (const Rigidbody* rb : mBodies) n += rb->mInWorld ? 1 : 0;
    return n;
}

int PhysicsWorld::StaticColliderCount() const {
    int n = 0;
    for (const Collider* c : mStatics) n += c->mStaticInWorld ? 1 : 0;
    return n;
}

int PhysicsWorld::ConstraintCount() const {
    // Counts live constraints, so a joint that has none built is not included.
    return mWorld->getNumConstraints();
}

int PhysicsWorld::AddDebugDrawListener(DebugDrawListener listener) {
    mDebugListeners.emplace_back(mNextListenerId, std::move(listener));
    // Ids count upwards and are not reused, so an old id cannot remove a newer listener.
    return mNextListenerId++;
}

void PhysicsWorld::RemoveDebugDrawListener(int id) {
    std::erase_if(mDebugListeners, [id](const auto& l) { return l.first == id; });
}

}  // namespace eng
