#pragma once
// The physics world of an engine (an engine system over a Bullet discrete dynamics world).
// Gravity 9.81 m/s² down, one step per engine physics step (fixed 0.02 s), deterministic for
// the same scene and inputs. Each step, in order: components' OnPhysicsStep (run by the
// engine), then here: bring Bullet up to date with the objects (bodies and colliders added
// or removed, objects moved from code, forces), step, write dynamic bodies back to their
// objects, and deliver contact-begin events to the components of both objects.
//
// A contact begins when two colliders touch that did not touch in the previous step: they
// exchange an impulse or overlap. It ends when Bullet no longer keeps contact points for the
// pair, so a resting contact reports one begin only. Contact::impulse sums the impulse of
// the contact's points in that step (N·s). Events go to every component (enabled or not) of
// the collider's object and, for a collider on a child of its body, of the body's object too,
// as long as the object exists and is active. Handlers may create, move and destroy objects
// and cast rays; a destroyed object's bodies leave the simulation before the next step.
//
// Layers 0-31 collide by a matrix: everything by default; assets/Project.json may hold
//   "physics": { "ignore": [ ["Figure", "Figure"], ["Effects", "Default"] ] }
// with layer names of the project (or numbers).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Contact.h"
#include "engine/physics/Physics.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
class btCollisionShape;

namespace eng {

class Collider;
class Rigidbody;
class Joint;

// A line for the debug view (world space, colour RGB 0-1).
struct DebugLine {
    glm::vec3 from{0}, to{0};
    glm::vec3 color{1};
};

class PhysicsWorld : public EngineSystem {
public:
    int Priority() const override { return -20; }  // see docs/architecture.md
    using DebugDrawListener = std::function<void(const std::vector<DebugLine>&)>;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the current engine, or nullptr when there is no engine.
    static PhysicsWorld* Find();

    glm::vec3 Gravity() const { return mGravity; }
    void SetGravity(const glm::vec3& g);

    // ---- layers -----------------------------------------------------------------------
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool GetLayerCollision(int layerA, int layerB) const;
    // Layers that `layer` collides with (bit i = layer i).
    uint32_t CollisionMask(int layer) const { return mLayerMasks[layer & 31]; }
    // Applies a "physics" section ({"ignore": [[a, b], ...]}); `where` names the source in
    // log lines. Unknown layer names are logged and skipped.
    void LoadCollisionMatrix(const nlohmann::json& physics, const std::string& where);

    // ---- queries (see Physics.h) ------------------------------------------------------
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 LayerMask mask, RaycastHit& hit);
    std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                       float maxDistance, LayerMask mask);

    // ---- stepping ---------------------------------------------------------------------
    // Brings Bullet up to date with the objects. Runs before each step and each query;
    // cheap when nothing changed.
    void Sync();
    // One step of dt seconds with contact delivery (the engine calls it each physics step).
    void Step(float dt);
    long StepCount() const { return mStepCount; }

    // Bodies and static colliders in the Bullet world now (tests, debug overlay).
    int BodyCount() const;
    int StaticColliderCount() const;
    int ConstraintCount() const;
    btDiscreteDynamicsWorld& BulletWorld() { return *mWorld; }

    // Constraint-solver iterations per step (Bullet's default 10). Tall stacks settle
    // without creeping with more; each costs solver time.
    int SolverIterations() const;
    void SetSolverIterations(int iterations);

    // ---- debug drawing (off by default) -----------------------------------------------
    // When on, each step collects the wireframes of the colliders, joints and contact
    // normals, then calls the listeners; the renderer draws DebugLines() or listens.
    void SetDebugDrawEnabled(bool enabled) { mDebugDraw = enabled; }
    bool DebugDrawEnabled() const { return mDebugDraw; }
    const std::vector<DebugLine>& DebugLines() const { return mDebugLines; }
    int AddDebugDrawListener(DebugDrawListener listener);
    void RemoveDebugDrawListener(int id);

    // ---- EngineSystem -----------------------------------------------------------------
    void OnPhysicsStep(float dt) override { Step(dt); }
    // A level's colliders (hulls, triangle trees) are built in the frame that loaded it.
    void OnScenesLoaded() override { Sync(); }
    void OnShutdown() override;

private:
    friend class Collider;
    friend class Rigidbody;
    friend class Joint;
    class DebugDrawer;
    struct PairInfo;
    struct PendingContact;

    // Registration by the components (enabled and active in hierarchy).
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void QueueColliderDirty(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void AddJoint(Joint* j);
    void RemoveJoint(Joint* j);
    void TopologyChanged() { mTopologyDirty = true; }

    void ResolveTopology();
    void DetachCollider(Collider* c);
    void BuildColliderShape(Collider* c, bool dynamicBody);
    void SyncAll(bool beforeStep);
    void SyncStatic(Collider* c);
    void SyncBody(Rigidbody* rb, bool beforeStep);
    void RebuildBody(Rigidbody* rb);
    void ApplyBodySettings(Rigidbody* rb);
    void RemoveBodyFromBullet(Rigidbody* rb);
    void AddBodyToBullet(Rigidbody* rb);
    void ApplyPending(Rigidbody* rb);
    void SyncJoint(Joint* j);
    void DestroyConstraint(Joint* j);
    void DropConstraintsOf(const Rigidbody* rb);
    void WriteBack();
    void CollectContacts();
    void DeliverContacts();
    Collider* ColliderOf(const btCollisionObject* obj, int childIndex) const;
    bool IsBeingDestroyed(const Component* c) const;
    void LoadProjectSettings();

    Engine& mEngine;
    std::unique_ptr<btDefaultCollisionConfiguration> mConfig;
    std::unique_ptr<btCollisionDispatcher> mDispatcher;
    std::unique_ptr<btBroadphaseInterface> mBroadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> mSolver;
    std::unique_ptr<btDiscreteDynamicsWorld> mWorld;
    std::unique_ptr<btCollisionShape> mEmptyShape;
    glm::vec3 mGravity{0, -9.81f, 0};
    std::array<uint32_t, 32> mLayerMasks;

    std::vector<Collider*> mColliders;       // registered, in registration order
    std::vector<Collider*> mStatics;         // registered colliders without a body
    std::vector<Collider*> mDirtyColliders;  // shapes to rebuild
    std::vector<Rigidbody*> mBodies;         // registered, parents before children
    std::vector<Joint*> mJoints;
    bool mTopologyDirty = false;
    bool mInStep = false;
    long mStepCount = 0;

    // Contact tracking: colliders touching after the last step, by instance-id pair.
    struct PairHash {
        size_t operator()(const std::pair<uint64_t, uint64_t>& p) const {
            return std::hash<uint64_t>()(p.first * 0x9E3779B97F4A7C15ull ^ p.second);
        }
    };
    using PairKey = std::pair<uint64_t, uint64_t>;
    std::unordered_set<PairKey, PairHash> mTouching, mTouchingNext;
    std::unordered_map<PairKey, size_t, PairHash> mPairIndex;
    std::vector<PairInfo> mPairs;                              // this step's, in manifold order
    std::vector<std::pair<size_t, ContactPoint>> mPairPoints;  // pair index, point on side A
    std::vector<PendingContact> mPending;                      // begun, waiting for delivery
    std::vector<Handle<Component>> mReceivers;

    bool mDebugDraw = false;
    std::unique_ptr<DebugDrawer> mDebugDrawer;
    std::vector<DebugLine> mDebugLines;
    std::vector<std::pair<int, DebugDrawListener>> mDebugListeners;
    int mNextListenerId = 1;
};

}  // namespace eng
