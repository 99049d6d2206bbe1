/*
 * Keeps triangle geometry in plain CPU arrays and mirrors it to OpenGL on demand. Loaders and
 * generators fill the arrays and finish with MarkChanged, which refreshes the bounds and sets a
 * dirty flag; the next Bind packs the arrays into one interleaved buffer and clears the flag. Find
 * resolves a path to a shared builtin, a mesh registered from code, or a resource file. A
 * mutex-guarded registry backs the first two, owning builtins but only observing registered
 * meshes.
 */
#include "engine/render/Mesh.h"

#include "engine/data/MeshBinary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/render/Gl.h"

namespace eng {

// The centre moves as a point, while each new half-extent sums the absolute matrix entries of its
// row times the old half-extents, which avoids transforming eight corners. A unit cube turned 45
// degrees about Z gets x and y half-extents of 0.5 * 0.707 + 0.5 * 0.707 = 0.707. The w component
// is ignored, so `m` must be affine.
Bounds Bounds::Transformed(const glm::mat4& m) const {
    glm::vec3 c = glm::vec3(m * glm::vec4(Center(), 1));
    glm::vec3 e = Extents();
    glm::vec3 ne(0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ne[i] += std::abs(m[j][i]) * e[j];
    return {c - ne, c + ne};
}

Mesh::~Mesh() {
    ReleaseGpu();
}

// An index past the end yields the last range instead of failing.
Mesh::SubMesh Mesh::GetSubMesh(size_t i) const {
    if (subMeshes.empty()) return {0, uint32_t(indices.size())};
    return subMeshes[std::min(i, subMeshes.size() - 1)];
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        mBounds = {};
        return;
    }
    // Starts from a real vertex, because a zero box would stretch the bounds of an off-centre mesh
    // to the origin.
    mBounds = {positions[0], positions[0]};
    for (auto& p : positions) mBounds.Encapsulate(p);
}

// The unnormalized cross product is twice the triangle's area long, so larger faces pull harder on
// a shared normal. Vertices used by one triangle alone come out flat shaded.
void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), glm::vec3(0));
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        // Unused vertices and those touching only degenerate triangles have no usable sum; they
        // get +Y instead of a division by zero.
        float l = glm::length(n);
        n = l > 1e-12f ? n / l : glm::vec3(0, 1, 0);
    }
}

void Mesh::MarkChanged() {
    RecalculateBounds();
    // The comparison is exact and needs the weight in the first slot: (1,0,0,0) counts, (0,1,0,0)
    // does not.
    mRigidSkin = IsSkinned() && boneWeights.size() == positions.size() &&
                 std::all_of(boneWeights.begin(), boneWeights.end(), [](const glm::vec4& w) {
                     return w.x == 1.f && w.y == 0.f && w.z == 0.f && w.w == 0.f;
                 });
    // Makes no GL call here; the upload waits for the next Bind.
    mDirty = true;
    ++mVersion;
}

// Tests every triangle with the Möller-Trumbore method. The sign of `det` is not filtered, so back
// faces are hit too. Distance is measured in lengths of `ray.direction`, and on a miss neither
// output is written.
bool Mesh::Raycast(const Ray& ray, float* distance, glm::vec3* normal) const {
    float best = std::numeric_limits<float>::max();
    bool hit = false;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const glm::vec3& a = positions[indices[t]];
        glm::vec3 e1 = positions[indices[t + 1]] - a, e2 = positions[indices[t + 2]] - a;
        glm::vec3 p = glm::cross(ray.direction, e2);
        float det = glm::dot(e1, p);
        // The ray runs parallel to the triangle, or the triangle has no area; dividing by `det`
        // would give useless coordinates.
        if (std::abs(det) < 1e-12f) continue;
        float inv = 1.f / det;
        glm::vec3 s = ray.origin - a;
        float u = glm::dot(s, p) * inv;
        if (u < 0 || u > 1) continue;
        glm::vec3 q = glm::cross(s, e1);
        float v = glm::dot(ray.direction, q) * inv;
        if (v < 0 || u + v > 1) continue;
        float d = glm::dot(e2, q) * inv;
        // The strict comparison lets the earlier triangle win a tie. The normal follows the
        // winding and is not turned towards the ray.
        if (d >= 0 && d < best) {
            best = d;
            hit = true;
            if (normal) *normal = glm::normalize(glm::cross(e1, e2));
        }
    }
    if (hit && distance) *distance = best;
    return hit;
}

// ---- registry of builtin and code-made meshes -------------------------------------------

class MeshRegistry {
public:
    static MeshRegistry& Get() {
        static MeshRegistry r;
        return r;
    }
    // Guards both maps and the counter.
    std::mutex mutex;
    // Strong references: a builtin is made once and then shared by everyone who asks for it, so
    // editing one changes it for all its users.
    std::unordered_map<std::string, std::shared_ptr<Mesh>> builtin;
    // Weak references, so registering a mesh does not keep it alive.
    std::unordered_map<std::string, std::weak_ptr<Mesh>> runtime;
    uint64_t next = 1;
};

// Repeated calls return the same path, and a mesh loaded from a file keeps its file path. The
// first mesh registered becomes "Runtime/Mesh/1".
std::string Mesh::Register(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh) return {};
    if (!mesh->mPath.empty()) return mesh->mPath;
    auto& r = MeshRegistry::Get();
    std::lock_guard lock(r.mutex);
    mesh->mPath = "Runtime/Mesh/" + std::to_string(r.next++);
    if (mesh->name.empty()) mesh->name = mesh->mPath;
    r.runtime[mesh->mPath] = mesh;
    return mesh->mPath;
}

std::shared_ptr<Mesh> Mesh::Find(const std::string& path) {
    if (path.empty()) return nullptr;
    auto& r = MeshRegistry::Get();
    if (path.rfind("Builtin/", 0) == 0) {
        // Held during creation too, so two threads asking for the same builtin get one mesh. The
        // Create functions must therefore not call Find or Register, as the mutex is not
        // recursive.
        std::lock_guard lock(r.mutex);
        auto it = r.builtin.find(path);
        if (it != r.builtin.end()) return it->second;
        // 8 is the length of "Builtin/".
        std::string kind = path.substr(8);
        std::shared_ptr<Mesh> m;
        if (kind == "Cube")
            m = CreateCube();
        else if (kind == "Sphere")
            m = CreateSphere();
        else if (kind == "LowSphere")
            m = CreateSphere(10, 6);
        else if (kind == "Capsule")
            m = CreateCapsule();
        else if (kind == "Cylinder")
            m = CreateCylinder();
        else if (kind == "Plane")
            m = CreatePlane();
        else if (kind == "Disc")
            m = CreateDisc();
        else if (kind == "Quad")
            m = CreateQuad();
        if (!m) {
            Log::Warn(
                "Mesh: unknown builtin mesh '{}' (Cube, Sphere, LowSphere, Capsule, Cylinder, "
                "Plane, Disc, Quad)",
                path);
            return nullptr;
        }
        m->name = path;
        m->mPath = path;
        r.builtin[path] = m;
        return m;
    }
    if (path.rfind("Runtime/Mesh/", 0) == 0) {
        std::lock_guard lock(r.mutex);
        auto it = r.runtime.find(path);
        // The entry may outlive its mesh; lock() then yields null and the lookup ends in the
        // warning below.
        if (it != r.runtime.end())
            if (auto m = it->second.lock()) return m;
        Log::Warn("Mesh: '{}' was made in code and no longer exists", path);
        return nullptr;
    }
    auto m = Resources::Load<Mesh>(path);
    if (m && m->mPath.empty()) m->mPath = path;
    return m;
}

// Leaves name and path empty; LoadFile fills them in.
std::shared_ptr<Mesh> Mesh::ParseBinary(const std::string& data, const std::string& label) {
    MeshData d;
    std::string why;
    if (!ParseMeshBinary(data, d, &why)) {
        Log::Error("Mesh: {}: {}", label, why);
        return nullptr;
    }
    auto m = std::make_shared<Mesh>();
    m->positions = std::move(d.positions);
    m->normals = std::move(d.normals);
    m->uvs = std::move(d.uvs);
    m->colors = std::move(d.colors);
    m->boneIndices = std::move(d.boneIndices);
    m->boneWeights = std::move(d.boneWeights);
    m->bindPoses = std::move(d.bindPoses);
    m->indices = std::move(d.indices);
    for (auto [start, count] : d.subMeshes) m->subMeshes.push_back({start, count});
    m->MarkChanged();
    return m;
}

std::string Mesh::ToBinary() const {
    MeshData d{positions, normals, uvs, colors, boneIndices, boneWeights, bindPoses, indices, {}};
    // Normals the loader would work out the same (flat faces with their own vertices, or
    // smooth ones) are left out.
    if (!normals.empty()) {
        // The probe never reaches Bind, so its destructor has no GL objects to delete.
        Mesh probe;
        probe.positions = positions;
        probe.indices = indices;
        probe.RecalculateNormals();
        bool same = probe.normals.size() == normals.size();
        // For unit normals, 0.9999 allows about 0.8 degrees of difference. One vertex beyond that
        // keeps the whole array.
        for (size_t i = 0; same && i < normals.size(); ++i)
            same = glm::dot(probe.normals[i], normals[i]) > 0.9999f;
        if (same) d.normals.clear();
    }
    for (auto& s : subMeshes) d.subMeshes.push_back({s.start, s.count});
    return WriteMeshBinary(d);
}

// Any extension other than .mesh and .json is read as OBJ.
std::shared_ptr<Mesh> Mesh::LoadFile(const std::filesystem::path& file, const std::string& path) {
    auto text = Resources::ReadFile(file);
    if (!text) {
        Log::Error("Mesh: cannot read {}", file.string());
        return nullptr;
    }
    std::string label = file.string();
    auto ext = file.extension();
    auto m = ext == ".mesh"   ? ParseBinary(*text, label)
             : ext == ".json" ? ParseJson(*text, label)
                              : ParseObj(*text, label);
    if (m) {
        m->mPath = path;
        m->name = path;
    }
    return m;
}

// ---- GPU ---------------------------------------------------------------------------------

namespace {
// One interleaved vertex of 56 bytes. The attribute pointers in Bind take their offsets from this
// struct, so a changed field needs its pointer call changed as well.
struct GpuVertex {
    float pos[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
    uint8_t bones[4];
    float weights[4];
};
}  // namespace

void Mesh::ReleaseGpu() {
    // Object names from another GL generation are just forgotten, since the same numbers may now
    // belong to something else.
    if (mVao && mGlGeneration == gl::Generation() && gl::ContextAlive()) {
        glDeleteVertexArrays(1, &mVao);
        glDeleteBuffers(1, &mVbo);
        glDeleteBuffers(1, &mEbo);
    }
    mVao = mVbo = mEbo = 0;
    mDirty = true;
}

// An unedited mesh costs one vertex array bind. When dirty, the whole mesh is packed and uploaded
// again.
void Mesh::Bind() {
    if (mVao && mGlGeneration != gl::Generation()) {
        mVao = mVbo = mEbo = 0;
        mDirty = true;
    }
    if (!mVao) {
        glGenVertexArrays(1, &mVao);
        glGenBuffers(1, &mVbo);
        glGenBuffers(1, &mEbo);
        mGlGeneration = gl::Generation();
        // The vertex array must be bound first: it records the element buffer and the attribute
        // layout set below.
        glBindVertexArray(mVao);
        glBindBuffer(GL_ARRAY_BUFFER, mVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mEbo);
        const GLsizei st = sizeof(GpuVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, st, (void*)offsetof(GpuVertex, pos));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, st, (void*)offsetof(GpuVertex, normal));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, st, (void*)offsetof(GpuVertex, uv));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, st,
                              (void*)offsetof(GpuVertex, color));
        glEnableVertexAttribArray(4);
        // Not normalized, unlike the colour: bone 3 reaches the shader as 3.0, not 3/255.
        glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_FALSE, st,
                              (void*)offsetof(GpuVertex, bones));
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, st, (void*)offsetof(GpuVertex, weights));
    } else {
        glBindVertexArray(mVao);
    }
    if (!mDirty) return;
    // Also catches normals left stale by a change in vertex count, and writes the result back to
    // the CPU array.
    if (normals.size() != positions.size()) RecalculateNormals();
    RecalculateBounds();
    std::vector<GpuVertex> v(positions.size());
    for (size_t i = 0; i < v.size(); ++i) {
        auto& g = v[i];
        std::memcpy(g.pos, &positions[i], sizeof g.pos);
        std::memcpy(g.normal, &normals[i], sizeof g.normal);
        // Missing optional data gets neutral values: zero UV, white, and full weight on bone 0.
        glm::vec2 uv = i < uvs.size() ? uvs[i] : glm::vec2(0);
        g.uv[0] = uv.x;
        g.uv[1] = uv.y;
        glm::vec4 c = i < colors.size() ? colors[i] : glm::vec4(1);
        // Adding 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
        for (int k = 0; k < 4; ++k) g.color[k] = uint8_t(std::clamp(c[k], 0.f, 1.f) * 255.f + 0.5f);
        auto b = i < boneIndices.size() ? boneIndices[i] : std::array<uint8_t, 4>{0, 0, 0, 0};
        std::memcpy(g.bones, b.data(), 4);
        glm::vec4 w = i < boneWeights.size() ? boneWeights[i] : glm::vec4(1, 0, 0, 0);
        std::memcpy(g.weights, &w, sizeof g.weights);
    }
    // The array buffer binding is not part of the vertex array's state, so it is bound again here;
    // the element buffer came back with the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, mVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(GpuVertex)), v.data(),
                 GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(),
                 GL_STATIC_DRAW);
    mDirty = false;
}

}  // namespace eng
