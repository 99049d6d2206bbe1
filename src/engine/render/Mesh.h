#pragma once
// Mesh: triangle geometry kept on the CPU (physics colliders and particle emitters read it)
// and uploaded to GL on first draw. Optional per-vertex colours and skinning data (up to
// four bones per vertex with bind poses). Sub-meshes are index ranges drawn with one
// material each.
//
// Loading: Mesh::Find("Meshes/Stone/Level1") reads assets/Resources/Meshes/Stone/Level1.mesh
// (the compact binary the tools write; or .obj, or .json, see ParseJson); reserved paths give
// generated primitives:
//   "Builtin/Cube"      1 x 1 x 1, centred
//   "Builtin/Sphere"    radius 0.5
//   "Builtin/LowSphere" radius 0.5, 10 x 6 facets: for things a few pixels across (droplets)
//   "Builtin/Capsule"   height 2 along Y, radius 0.5
//   "Builtin/Cylinder"  height 2 along Y, radius 0.5
//   "Builtin/Plane"     1 x 1 on XZ, facing +Y
//   "Builtin/Disc"      radius 0.5 on XZ, facing +Y
//   "Builtin/Quad"      1 x 1 on XY, facing -Z (towards a default camera looking +Z)
// Meshes made in code can be registered (Register) to get a path that clones and files keep.
//
// Winding: outward faces are counter-clockwise in a right-handed reading, as OBJ files are.

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Ray.h"

namespace eng {

struct Bounds {
    glm::vec3 min{0}, max{0};
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 Size() const { return max - min; }
    glm::vec3 Extents() const { return (max - min) * 0.5f; }
    void Encapsulate(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    // Axis-aligned bounds of this box moved by `m`.
    Bounds Transformed(const glm::mat4& m) const;
    static Bounds FromCenterSize(const glm::vec3& c, const glm::vec3& s) {
        return {c - s * 0.5f, c + s * 0.5f};
    }
};

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;  // empty: computed by RecalculateNormals on upload
    std::vector<glm::vec2> uvs;      // optional
    std::vector<glm::vec4> colors;   // optional, 0..1 sRGB
    std::vector<std::array<uint8_t, 4>> boneIndices;  // optional (skinned)
    std::vector<glm::vec4> boneWeights;               // optional (skinned), sum 1
    std::vector<glm::mat4> bindPoses;                 // per bone: mesh space -> bone space
    std::vector<uint32_t> indices;                    // triangles
    struct SubMesh {
        uint32_t start = 0, count = 0;
    };
    std::vector<SubMesh> subMeshes;  // empty: one over all indices

    size_t VertexCount() const { return positions.size(); }
    size_t TriangleCount() const { return indices.size() / 3; }
    size_t SubMeshCount() const { return subMeshes.empty() ? 1 : subMeshes.size(); }
    SubMesh GetSubMesh(size_t i) const;
    bool IsSkinned() const { return !boneWeights.empty() && !bindPoses.empty(); }
    // Every vertex follows one bone with its whole weight (as of the last MarkChanged): the
    // renderer then skins with one matrix a vertex instead of blending four.
    bool RigidSkin() const { return mRigidSkin; }

    const Bounds& GetBounds() const { return mBounds; }
    void RecalculateBounds();
    // Smooth normals from the triangles (area-weighted).
    void RecalculateNormals();
    // Call after editing the arrays: bounds are recomputed and the GPU copy refreshed.
    void MarkChanged();
    // Counts MarkChanged calls: whoever keeps something drawn from the mesh can tell.
    uint32_t Version() const { return mVersion; }

    // Nearest hit of a ray in mesh space with the triangles; false when none.
    bool Raycast(const Ray& ray, float* distance, glm::vec3* normal = nullptr) const;

    // ---- loading -----------------------------------------------------------------------
    static std::vector<std::string> Extensions() { return {".mesh", ".obj", ".json"}; }
    static constexpr bool LOADS_OFF_THREAD = true;
    static std::shared_ptr<Mesh> LoadFile(const std::filesystem::path& file,
                                          const std::string& path);
    // Wavefront OBJ: v (optionally with r g b), vt, vn, f with polygons (triangulated as fans),
    // negative indices, usemtl starts a sub-mesh. Malformed lines are logged and skipped.
    static std::shared_ptr<Mesh> ParseObj(const std::string& text, const std::string& label);
    // JSON mesh: {"positions": [x,y,z,...], "normals", "uvs", "colors" (rgba), "indices",
    // "boneIndices" (4 per vertex), "boneWeights" (4 per vertex), "bindPoses" ([16] per
    // bone, column-major), "subMeshes": [[start, count], ...]}.
    static std::shared_ptr<Mesh> ParseJson(const std::string& text, const std::string& label);
    // Compact binary mesh (.mesh, see MeshBinary.cpp), what the asset tools write; nullptr
    // (logged) when malformed.
    static std::shared_ptr<Mesh> ParseBinary(const std::string& data, const std::string& label);
    std::string ToBinary() const;
    // Builtin primitive, file resource or registered mesh by path; nullptr (logged) if none.
    static std::shared_ptr<Mesh> Find(const std::string& path);
    // Gives a mesh made in code a path ("Runtime/Mesh/<n>") that Find resolves while the
    // mesh lives. Returns the path (the mesh keeps it in `name` if it had none).
    static std::string Register(const std::shared_ptr<Mesh>& mesh);
    // The path Find knows this mesh by, or empty.
    const std::string& ResourcePath() const { return mPath; }
    static constexpr const char* KIND_NAME = "Mesh";

    // Generated primitives (new mesh each call).
    static std::shared_ptr<Mesh> CreateCube();
    static std::shared_ptr<Mesh> CreateSphere(int segments = 24, int rings = 14);
    static std::shared_ptr<Mesh> CreateCapsule(float height = 2, float radius = 0.5f,
                                               int segments = 20);
    static std::shared_ptr<Mesh> CreateCylinder(float height = 2, float radius = 0.5f,
                                                int segments = 32);
    static std::shared_ptr<Mesh> CreatePlane();
    static std::shared_ptr<Mesh> CreateDisc(int segments = 64);
    static std::shared_ptr<Mesh> CreateQuad();

    // ---- GPU (renderer only) -------------------------------------------------------------
    // Binds the vertex array, uploading first if needed. Needs a current context.
    void Bind();

private:
    void ReleaseGpu();
    Bounds mBounds;
    std::string mPath;
    bool mDirty = true;
    bool mRigidSkin = false;
    uint32_t mVersion = 0;
    unsigned mVao = 0, mVbo = 0, mEbo = 0;
    uint32_t mGlGeneration = 0;
    friend class MeshRegistry;
};

}  // namespace eng
