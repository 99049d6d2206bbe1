/*
 * Turns a triangle mesh into a Bullet shape, either a convex hull or an exact triangle mesh. The
 * mesh comes from code or is loaded from the path when Mesh() is first asked for it. Setters
 * change the source and mark the shape dirty; BuildShape then bakes the object's scale into the
 * vertices. A triangle shape refers to mTriangles, so that member must live as long as the shape
 * does.
 */
#include "engine/physics/MeshCollider.h"

#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/data/JsonText.h"
#include "engine/data/Resources.h"
#include "engine/physics/BulletMath.h"

namespace eng {

ENG_REGISTER_COMPONENT(MeshCollider);
ENG_REGISTER_PRELOAD(MeshCollider,
                     [](const nlohmann::json& fields, std::vector<ResourceRequest>& out) {
                         // Works from the raw fields, without a component; an empty path adds no
                         // request.
                         if (auto mesh = JsonStringField(fields, "mesh"); !mesh.empty())
                             out.push_back(Resources::Request<CollisionMesh>(mesh));
                     });

// Hulls keep a thin margin: Bullet grows convex hulls by it, and stone chips are small.
static constexpr float HULL_MARGIN = 0.01f;

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() {
    // Must happen here: mTriangles is destroyed before the base class destructor would free the
    // shape.
    ReleaseShape();
}  // the shape points at mTriangles

std::shared_ptr<const CollisionMesh> MeshCollider::Mesh() const {
    // mTriedLoad limits a path to one attempt, so a missing file is not searched for and logged
    // again at every rebuild.
    if (!mMesh && !mTriedLoad && !mMeshPath.empty()) {
        mTriedLoad = true;
        mMesh = Resources::Load<CollisionMesh>(mMeshPath);
        if (!mMesh)
            Log::Error("physics: MeshCollider on '{}': mesh '{}' not found", Owner()->Path(),
                       mMeshPath);
    }
    return mMesh;
}

void MeshCollider::SetMesh(std::shared_ptr<const CollisionMesh> mesh) {
    mMesh = std::move(mesh);
    // Keeps Mesh() from loading the path when null was set on purpose.
    mTriedLoad = true;
    MarkShapeDirty();
}

void MeshCollider::SetMeshPath(std::string path) {
    mMeshPath = std::move(path);
    mMesh.reset();
    mTriedLoad = false;
    MarkShapeDirty();
}

void MeshCollider::SetConvex(bool convex) {
    mConvex = convex;
    MarkShapeDirty();
}

void MeshCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    v.Field("mesh", mMeshPath);
    v.Field("convex", mConvex);
}

void MeshCollider::DumpState(nlohmann::json& out) const {
    Collider::DumpState(out);
    // Tells which kind was last built, which differs from mConvex after the hull fallback.
    out["convexHull"] = mBuiltConvex;
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const glm::vec3& scale,
                                                           bool dynamicBody) {
    std::shared_ptr<const CollisionMesh> mesh = Mesh();
    if (!mesh || mesh->Empty()) {
        // A collider with neither path nor mesh stays silent.
        if (!mMeshPath.empty() || mesh)
            Log::Warn("physics: MeshCollider on '{}' has no triangles; it collides with nothing",
                      Owner()->Path());
        return nullptr;
    }
    bool convex = mConvex;
    if (!convex && dynamicBody) {
        // Bullet cannot move a triangle soup as a dynamic body; its hull is the closest.
        if (!mWarnedConcave)
            Log::Warn(
                "physics: MeshCollider on '{}' is not convex but its body is dynamic; "
                "using the convex hull",
                Owner()->Path());
        mWarnedConcave = true;
        convex = true;
    }
    mBuiltConvex = convex;
    // The previous triangle shape must not be used from here on, since its data is freed.
    mTriangles.reset();
    if (convex) {
        auto hull = std::make_unique<btConvexHullShape>();
        // False puts off the bounds update, which then runs once after the loop instead of per
        // point.
        for (const glm::vec3& p : mesh->positions) hull->addPoint(phys::ToBt(p * scale), false);
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        hull->setMargin(HULL_MARGIN);
        return hull;
    }
    mTriangles = std::make_unique<btTriangleMesh>(true, false);
    mTriangles->preallocateVertices(int(mesh->positions.size()));
    mTriangles->preallocateIndices(int(mesh->indices.size()));
    // False turns off merging of equal vertices. Merging would shift the numbering and break
    // mesh->indices.
    for (const glm::vec3& p : mesh->positions)
        mTriangles->findOrAddVertex(phys::ToBt(p * scale), false);
    // Leftover indices are ignored: 7 indices give two triangles.
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        mTriangles->addTriangleIndices(int(mesh->indices[i]), int(mesh->indices[i + 1]),
                                       int(mesh->indices[i + 2]));
    }
    return std::make_unique<btBvhTriangleMeshShape>(mTriangles.get(), true, true);
}

}  // namespace eng
