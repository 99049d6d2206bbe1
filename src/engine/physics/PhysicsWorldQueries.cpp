// Ray casts, sweeps and overlap queries against the world, and the static query helpers.
#include "engine/physics/PhysicsWorldShared.h"

namespace eng {

// ---- queries -----------------------------------------------------------------------------

namespace {

// Gathers the hits of one ray, either the nearest collider only or, with `all`, one entry for each
// collider. The value returned to Bullet tells it how far along the ray to keep looking, as a
// fraction of the ray's length.
struct RayCollector : btCollisionWorld::RayResultCallback {
    struct Hit {
        Collider* collider;
        btScalar fraction;
        btVector3 normal;
    };
    // RunRay's callers pass this in as a lambda, because ColliderOf is private to PhysicsWorld.
    std::function<Collider*(const btCollisionObject*, int)> resolve;
    uint32_t mask = 0;
    bool all = false;
    std::vector<Hit> hits;

    // One Bullet object can hold several colliders with different layers, so a test per object
    // would be too coarse.
    bool needsCollision(btBroadphaseProxy*) const override {
        return true;
    }  // layers per collider below

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        // Bullet puts a compound shape's child index in m_triangleIndex; a lone convex shape has
        // no shape info and gives -1.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = resolve(r.m_collisionObject, child);
        // Bit i of the mask stands for layer i: mask 0b101 accepts layers 0 and 2. Returning the
        // fraction unchanged keeps a filtered collider from hiding what lies behind it.
        if (!c || !((mask >> (c->Owner()->Layer() & 31)) & 1u)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        if (all) {
            // A collider can be reported more than once, for example for several triangles of a
            // mesh; only its nearest hit stays.
            for (Hit& h : hits)
                if (h.collider == c) {
                    if (r.m_hitFraction < h.fraction) h = {c, r.m_hitFraction, n};
                    return m_closestHitFraction;
                }
            hits.push_back({c, r.m_hitFraction, n});
            m_collisionObject = r.m_collisionObject;
            // The limit is not lowered here, so colliders farther along are still reported.
            return m_closestHitFraction;
        }
        // No comparison is needed: Bullet reports only hits nearer than m_closestHitFraction,
        // which shrinks with each accepted hit.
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
    // Written as negations so that NaN is refused too, along with a zero direction or distance.
    if (!(len2 > 0) || !(maxDistance > 0)) return false;
    // The direction may have any length: (0, 0, 2) becomes (0, 0, 1), so distances stay in world
    // units.
    glm::vec3 dir = direction / std::sqrt(len2);
    float dist = std::min(maxDistance, MAX_RAY);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);
    RayCollector cb;
    cb.resolve = resolve;
    cb.mask = mask.bits;
    cb.all = all;
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    bt.rayTest(from, to, cb);
    // Bullet reports hits in no useful order; callers rely on the nearest coming first.
    std::sort(cb.hits.begin(), cb.hits.end(),
              [](const auto& x, const auto& y) { return x.fraction < y.fraction; });
    for (const auto& h : cb.hits) {
        RaycastHit hit;
        hit.collider = h.collider;
        hit.object = h.collider->Owner();
        hit.rigidbody = h.collider->AttachedRigidbody();
        // The fraction is of the cut length, not of maxDistance: 0.25 on a ray of 20 gives 5.
        hit.distance = float(h.fraction) * dist;
        hit.point = origin + dir * hit.distance;
        glm::vec3 n = ToGlm(h.normal);
        // Normalizing a zero vector would give NaN, so it is passed on as it is.
        hit.normal = glm::dot(n, n) > 0 ? glm::normalize(n) : n;
        out.push_back(std::move(hit));
    }
    return !out.empty();
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           LayerMask mask, RaycastHit& hit) {
    // Objects moved since the last step must reach Bullet first, or the ray would test old poses.
    Sync();
    std::vector<RaycastHit> hits;
    auto resolve = [this](const btCollisionObject* o, int i) { return ColliderOf(o, i); };
    // On a miss `hit` keeps its earlier contents.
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
    // Zero or negative counts become 1, so the solver makes at least one pass.
    mWorld->getSolverInfo().m_numIterations = std::max(1, iterations);
}

}  // namespace eng
