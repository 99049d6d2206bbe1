#pragma once
// A collider made from a triangle mesh. Convex ("convex": true) it is the convex hull of the
// mesh's points, which is what a dynamic body needs; otherwise it is the exact triangle mesh,
// for static colliders and kinematic bodies (the stone of stone mode). A non-convex mesh
// collider on a dynamic body falls back to its hull with a warning. Triangle meshes are
// one-sided for ray casts: rays hit front faces only.
//
// Fields: "mesh" (resource path of an OBJ under assets/Resources, e.g.
// "Meshes/Stone/Level1/Piece03"), "convex" (bool, default false), plus the Collider fields.

#include <memory>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMesh.h"

class btTriangleMesh;

namespace eng {

class MeshCollider : public Collider {
    ENG_COMPONENT(MeshCollider)
public:
    MeshCollider();  // out of line: members hold Bullet types
    ~MeshCollider() override;

    // The mesh in use: set in code, or loaded from the "mesh" path on first need.
    std::shared_ptr<const CollisionMesh> Mesh() const;
    void SetMesh(std::shared_ptr<const CollisionMesh> mesh);
    const std::string& MeshPath() const { return mMeshPath; }
    void SetMeshPath(std::string path);
    bool Convex() const { return mConvex; }
    void SetConvex(bool convex);

    const char* Kind() const override { return "Mesh"; }
    void Reflect(FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale, bool dynamicBody) override;
    bool ShapeDependsOnBodyKind() const override { return true; }

private:
    std::string mMeshPath;
    bool mConvex = false;
    mutable std::shared_ptr<const CollisionMesh> mMesh;
    mutable bool mTriedLoad = false;
    std::unique_ptr<btTriangleMesh> mTriangles;  // referenced by a triangle-mesh shape
    bool mWarnedConcave = false;
    bool mBuiltConvex = false;
};

}  // namespace eng
