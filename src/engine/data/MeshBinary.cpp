// Compact binary meshes (.mesh): the format.
//
// Little-endian; a 32-byte header, then the arrays back to back, deflated (zlib) as one block:
//   "CRMS", u32 version (1), u32 vertices, u32 indices, u32 subMeshes, u32 bones, u32 flags,
//   u32 bytes of the arrays before deflating
//   positions   f32 x 3 per vertex
//   normals     f32 x 3 per vertex         (flag 1)
//   uvs         f32 x 2 per vertex         (flag 2)
//   colors      u8 rgba per vertex, sRGB   (flag 4)
//   skin        u8 x 4 bone indices, f32 x 4 weights per vertex, f32 x 16 bind pose per bone
//                                          (flag 8)
//   indices     u16 each (flag 16 clear) or u32 (flag 16 set)
//   subMeshes   u32 start, u32 count each
#include "engine/data/MeshBinary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <zlib.h>

namespace eng {
namespace {

constexpr char MAGIC[4] = {'C', 'R', 'M', 'S'};
constexpr uint32_t VERSION = 1;
constexpr uint32_t NORMALS = 1, UVS = 2, COLORS = 4, SKIN = 8, WIDE_INDICES = 16;

// A cursor over bytes it does not own. A failed read clears ok for good and later reads then fail
// too, so a caller can make several and test once. It keeps at <= data.size(), which is why the
// subtractions below cannot wrap.
struct Reader {
    const std::string& data;
    size_t at = 0;
    bool ok = true;
    bool Take(void* out, size_t n) {
        if (!ok || n > data.size() - at) return ok = false;
        if (n == 0) return true;  // an empty array has no storage to copy into (null data)
        std::memcpy(out, data.data() + at, n);
        at += n;
        return true;
    }
    // Gives 0 when the bytes run out. They are copied in host order, so the format's little-endian
    // numbers need a little-endian host.
    uint32_t U32() {
        uint32_t v = 0;
        Take(&v, 4);
        return v;
    }
    template <class T>
    bool Array(std::vector<T>& v, size_t count) {
        // Dividing what is left, not multiplying the count, avoids overflow and refuses a huge
        // count before resize allocates: with 10 bytes left, 2 floats fit and 3 fail.
        if (!ok || count > (data.size() - at) / sizeof(T)) return ok = false;
        v.resize(count);
        return Take(v.data(), count * sizeof(T));
    }
};

// Appends the raw memory of n values, so T must be plain data without padding.
template <class T>
void Put(std::string& out, const T* p, size_t n) {
    out.append(reinterpret_cast<const char*>(p), n * sizeof(T));
}
void PutU32(std::string& out, uint32_t v) {
    Put(out, &v, 1);
}

}  // namespace

// Reads the header from the file's bytes, inflates the rest, then walks the arrays with a second
// Reader in the order they are stored. Index and range checks wait until all arrays are in.
bool ParseMeshBinary(const std::string& data, MeshData& mesh, std::string* why) {
    auto fail = [&](const char* what) {
        if (why) *why = what;
        return false;
    };
    Reader r{data};
    char magic[4] = {};
    r.Take(magic, 4);
    if (!r.ok || std::memcmp(magic, MAGIC, 4) != 0) return fail("not a binary mesh");
    uint32_t version = r.U32();
    if (version != VERSION) return fail("unknown binary mesh version");
    uint32_t vc = r.U32(), ic = r.U32(), sc = r.U32(), bc = r.U32(), flags = r.U32();
    uint32_t rawSize = r.U32();
    if (!r.ok) return fail("truncated header");
    // The arrays are never larger than their counts say (a bad size must not allocate wildly).
    uint64_t most = uint64_t(vc) * (12 + 12 + 8 + 4 + 4 + 16) + uint64_t(ic) * 4 +
                    uint64_t(sc) * 8 + uint64_t(bc) * 64;
    // For 3 vertices, 3 indices, 1 sub-mesh and no bones the bound is 3 * 56 + 12 + 8 = 188 bytes.
    // Large counts raise it, so a fixed 256 MiB limit applies as well.
    if (rawSize > most || rawSize > (256u << 20))
        return fail("array size does not match the counts");
    std::string raw(rawSize, '\0');
    // Holds the buffer's capacity going in and the bytes produced coming out. A stream that
    // inflates to less still returns Z_OK, hence the second test.
    uLongf got = rawSize;
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &got,
                   reinterpret_cast<const Bytef*>(data.data()) + r.at,
                   uLong(data.size() - r.at)) != Z_OK ||
        got != rawSize)
        return fail("arrays do not inflate");
    Reader body{raw};
    if (ic % 3 != 0) return fail("index count is not a multiple of 3");
    if (bc > 64) return fail("more than 64 bones");
    MeshData out;
    MeshData* m = &out;
    // Scratch space shared by the float arrays; each Array call that succeeds resizes it to its
    // own count.
    std::vector<float> f;
    // On a short read the target stays empty and body.ok turns false, which is tested once after
    // the last array.
    auto vec3s = [&](std::vector<glm::vec3>& out) {
        if (!body.Array(f, size_t(vc) * 3)) return;
        out.resize(vc);
        if (!f.empty()) std::memcpy(out.data(), f.data(), f.size() * 4);
    };
    vec3s(m->positions);
    if (flags & NORMALS) vec3s(m->normals);
    if ((flags & UVS) && body.Array(f, size_t(vc) * 2)) {
        m->uvs.resize(vc);
        if (!f.empty()) std::memcpy(m->uvs.data(), f.data(), f.size() * 4);
    }
    if (flags & COLORS) {
        std::vector<uint8_t> c;
        if (body.Array(c, size_t(vc) * 4)) {
            m->colors.resize(vc);
            for (size_t i = 0; i < vc; ++i)
                m->colors[i] =
                    glm::vec4(c[i * 4], c[i * 4 + 1], c[i * 4 + 2], c[i * 4 + 3]) / 255.f;
        }
    }
    if (flags & SKIN) {
        std::vector<uint8_t> bi;
        if (body.Array(bi, size_t(vc) * 4)) {
            m->boneIndices.resize(vc);
            for (size_t i = 0; i < vc; ++i) {
                for (int k = 0; k < 4; ++k) {
                    // With a bone count of 0 no index passes, so skinned vertices need at least
                    // one bone.
                    if (bi[i * 4 + k] >= bc) return fail("bone index out of range");
                    m->boneIndices[i][k] = bi[i * 4 + k];
                }
            }
        }
        if (body.Array(f, size_t(vc) * 4)) {
            m->boneWeights.resize(vc);
            if (!f.empty()) std::memcpy(m->boneWeights.data(), f.data(), f.size() * 4);
        }
        if (body.Array(f, size_t(bc) * 16)) {
            m->bindPoses.resize(bc);
            // glm's matrices are plain columns of floats; the cast says the copy is meant.
            if (!f.empty())
                std::memcpy(static_cast<void*>(m->bindPoses.data()), f.data(), f.size() * 4);
        }
    }
    if (flags & WIDE_INDICES) {
        body.Array(m->indices, ic);
    } else {
        // 16-bit indices are widened here, so the mesh holds 32-bit ones whichever way they were
        // stored.
        std::vector<uint16_t> narrow;
        if (body.Array(narrow, ic)) m->indices.assign(narrow.begin(), narrow.end());
    }
    std::vector<uint32_t> subs;
    body.Array(subs, size_t(sc) * 2);
    // Covers the array reads above and has to come before subs is indexed, since a failed read can
    // leave it empty.
    if (!body.ok) return fail("truncated data");
    if (body.at != raw.size()) return fail("trailing bytes after the mesh");
    for (uint32_t i : m->indices)
        if (i >= vc) return fail("index out of range");
    for (size_t s = 0; s < sc; ++s) {
        // 64-bit, so the sum cannot wrap: start 4294967295 with count 3 gives 4294967298 and is
        // refused, where 32 bits would give 2.
        uint64_t start = subs[s * 2], count = subs[s * 2 + 1];
        if (start + count > ic || count % 3 != 0) return fail("sub-mesh outside the indices");
        m->subMeshes.push_back({uint32_t(start), uint32_t(count)});
    }
    for (auto& p : m->positions)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return fail("non-finite position");
    // The caller's mesh changes here and nowhere earlier, so a failure at any step above leaves it
    // as it was.
    mesh = std::move(out);
    return true;
}

// Packs the arrays in the order ParseMeshBinary reads them, then puts the header in front, as it
// needs their total size. An optional per-vertex array whose length differs from the vertex count
// is left out and its flag stays clear.
std::string WriteMeshBinary(const MeshData& m) {
    const auto& positions = m.positions;
    const auto& normals = m.normals;
    const auto& uvs = m.uvs;
    const auto& colors = m.colors;
    const auto& boneIndices = m.boneIndices;
    const auto& boneWeights = m.boneWeights;
    const auto& bindPoses = m.bindPoses;
    const auto& indices = m.indices;
    const auto& subMeshes = m.subMeshes;
    uint32_t vc = uint32_t(positions.size());
    // Skinning is written whole or not at all; without it the header's bone count is 0 even if
    // bind poses exist.
    bool skin = !bindPoses.empty() && boneIndices.size() == vc && boneWeights.size() == vc;
    // 65536 vertices still fit narrow indices, the highest being 65535; wide ones start at 65537.
    uint32_t flags = (normals.size() == vc && vc ? NORMALS : 0) |
                     (uvs.size() == vc && vc ? UVS : 0) | (colors.size() == vc && vc ? COLORS : 0) |
                     (skin ? SKIN : 0) | (vc > 65536 ? WIDE_INDICES : 0);
    std::string out;
    if (vc) Put(out, &positions[0].x, size_t(vc) * 3);
    if (flags & NORMALS) Put(out, &normals[0].x, size_t(vc) * 3);
    if (flags & UVS) Put(out, &uvs[0].x, size_t(vc) * 2);
    // Clamped before rounding so the value fits a byte: 0.5 becomes 127.5, stored as 128, and
    // reads back as about 0.502.
    if (flags & COLORS)
        for (auto& c : colors)
            for (int k = 0; k < 4; ++k)
                out.push_back(char(uint8_t(std::lround(std::clamp(c[k], 0.f, 1.f) * 255.f))));
    if (skin) {
        for (auto& b : boneIndices) Put(out, b.data(), 4);
        Put(out, &boneWeights[0].x, size_t(vc) * 4);
        for (auto& p : bindPoses) Put(out, &p[0][0], 16);
    }
    if (flags & WIDE_INDICES) {
        Put(out, indices.data(), indices.size());
    } else {
        for (uint32_t i : indices) {
            uint16_t n = uint16_t(i);
            Put(out, &n, 1);
        }
    }
    for (auto& s : subMeshes) {
        PutU32(out, s.first);
        PutU32(out, s.second);
    }
    std::string file;
    file.append(MAGIC, 4);
    PutU32(file, VERSION);
    PutU32(file, vc);
    PutU32(file, uint32_t(indices.size()));
    PutU32(file, uint32_t(subMeshes.size()));
    PutU32(file, skin ? uint32_t(bindPoses.size()) : 0);
    PutU32(file, flags);
    // The size before deflating; the parser sizes its buffer by it and demands an exact match.
    PutU32(file, uint32_t(out.size()));
    // Starts as zlib's worst-case size and is replaced by the real length in compress2, so the
    // append below takes just the bytes used.
    uLongf packed = compressBound(uLong(out.size()));
    std::string z(packed, '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &packed,
              reinterpret_cast<const Bytef*>(out.data()), uLong(out.size()), 9);
    file.append(z.data(), packed);
    return file;
}

}  // namespace eng
