// OBJ and JSON mesh readers.
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/data/JsonText.h"
#include "engine/render/Mesh.h"

namespace eng {
namespace {

// Resolves a 1-based (or negative, relative) OBJ index; -1 when out of range.
int ObjIndex(long v, size_t count) {
    // With 8 entries, 1 gives 0 and -1 gives 7. Zero, which OBJ does not use, gives 8 and is
    // refused by the range check.
    long i = v > 0 ? v - 1 : long(count) + v;
    return (i >= 0 && size_t(i) < count) ? int(i) : -1;
}

}  // namespace

// OBJ indexes positions, UVs and normals separately, while a Mesh has one index per vertex, so
// each distinct combination becomes a vertex of its own. A cube with 8 positions and 6 face
// normals ends up with 24 vertices.
std::shared_ptr<Mesh> Mesh::ParseObj(const std::string& text, const std::string& label) {
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec4> col;
    std::vector<glm::vec2> tex;
    auto mesh = std::make_shared<Mesh>();
    // Maps (position, uv, normal) to the vertex already made for it; -1 stands for a part the face
    // left out.
    std::map<std::tuple<int, int, int>, uint32_t> remap;
    bool anyNormals = false, anyColors = false;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0, bad = 0;
    auto warn = [&](const std::string& why) {
        // Logs the first five problems in full; the rest are only counted, for the summary at the
        // end.
        if (++bad <= 5) Log::Warn("Mesh: {}:{}: {}", label, lineNo, why);
    };
    // Closes the current range at the present index count and opens a new one. If two triangles
    // came before the first usemtl, they get {0, 6} and the new range starts at 6.
    auto startSubMesh = [&] {
        uint32_t n = uint32_t(mesh->indices.size());
        if (!mesh->subMeshes.empty()) {
            auto& last = mesh->subMeshes.back();
            last.count = n - last.start;
            // Nothing was drawn since the previous usemtl, so its empty range is dropped.
            if (last.count == 0) {
                mesh->subMeshes.pop_back();
            }
        } else if (n > 0) {
            mesh->subMeshes.push_back({0, n});
        }
        mesh->subMeshes.push_back({n, 0});
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // getline leaves the carriage return of CRLF files in place.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream ls(line);
        std::string tag;
        if (!(ls >> tag) || tag[0] == '#') continue;
        if (tag == "v") {
            glm::vec3 p;
            // A bad vertex is still stored, as zero: leaving it out would shift the number of each
            // later one and bend faces that are fine. Normals and texture coordinates do the same.
            if (!(ls >> p.x >> p.y >> p.z)) {
                warn("bad vertex");
                p = glm::vec3(0);
            }
            pos.push_back(p);
            glm::vec3 c;
            // Colour counts only when three more numbers follow. `col` gets an entry either way,
            // so it stays parallel to `pos`.
            if (ls >> c.r >> c.g >> c.b) {
                anyColors = true;
                col.push_back(glm::vec4(c, 1));
            } else {
                col.push_back(glm::vec4(1));
            }
        } else if (tag == "vn") {
            glm::vec3 n;
            if (!(ls >> n.x >> n.y >> n.z)) warn("bad normal"), n = glm::vec3(0, 1, 0);
            nrm.push_back(n);
        } else if (tag == "vt") {
            glm::vec2 t;
            if (!(ls >> t.x >> t.y)) warn("bad texture coordinate"), t = glm::vec2(0);
            tex.push_back({t.x, 1.f - t.y});  // images here are stored top row first
        } else if (tag == "f") {
            std::vector<uint32_t> poly;
            std::string vert;
            bool ok = true;
            while (ls >> vert) {
                long idx[3] = {0, 0, 0};
                size_t part = 0, start = 0;
                // Runs one step past the last character so that the end of the text closes the
                // final part, as a slash would. "7//3" gives 7, 0, 3, where 0 means not given.
                for (size_t i = 0; i <= vert.size() && part < 3; ++i) {
                    if (i == vert.size() || vert[i] == '/') {
                        if (i > start) {
                            auto r =
                                std::from_chars(vert.data() + start, vert.data() + i, idx[part]);
                            if (r.ec != std::errc()) ok = false;
                        }
                        ++part;
                        start = i + 1;
                    }
                }
                int vi = ObjIndex(idx[0], pos.size());
                int ti = idx[1] ? ObjIndex(idx[1], tex.size()) : -1;
                int ni = idx[2] ? ObjIndex(idx[2], nrm.size()) : -1;
                // A position is required; a UV or normal may be absent, but one that is given must
                // exist.
                if (vi < 0 || (idx[1] && ti < 0) || (idx[2] && ni < 0)) {
                    ok = false;
                    break;
                }
                auto key = std::make_tuple(vi, ti, ni);
                auto it = remap.find(key);
                if (it == remap.end()) {
                    uint32_t id = uint32_t(mesh->positions.size());
                    mesh->positions.push_back(pos[vi]);
                    mesh->colors.push_back(col[vi]);
                    mesh->uvs.push_back(ti >= 0 ? tex[ti] : glm::vec2(0));
                    // Zero marks a missing normal until the pass after the loop replaces it.
                    mesh->normals.push_back(ni >= 0 ? nrm[ni] : glm::vec3(0));
                    anyNormals |= ni >= 0;
                    it = remap.emplace(key, id).first;
                }
                poly.push_back(it->second);
            }
            // Indices are added only after the whole face has been read, so a bad face leaves no
            // partial triangles.
            if (!ok || poly.size() < 3) {
                warn("bad face");
                continue;
            }
            // A fan around the first corner: five corners give (0,1,2), (0,2,3), (0,3,4). This
            // suits convex polygons.
            for (size_t i = 1; i + 1 < poly.size(); ++i) {
                mesh->indices.push_back(poly[0]);
                mesh->indices.push_back(poly[i]);
                mesh->indices.push_back(poly[i + 1]);
            }
        } else if (tag == "usemtl") {
            startSubMesh();
        }
        // o, g, s, mtllib: not needed for drawing.
    }
    // The last range is still open, as no further usemtl came to close it.
    if (!mesh->subMeshes.empty()) {
        auto& last = mesh->subMeshes.back();
        last.count = uint32_t(mesh->indices.size()) - last.start;
        if (last.count == 0) mesh->subMeshes.pop_back();
        // A single remaining range spans all indices, which an empty list already means.
        if (mesh->subMeshes.size() == 1) mesh->subMeshes.clear();
    }
    if (bad > 5) Log::Warn("Mesh: {}: {} malformed lines in all", label, bad);
    if (mesh->indices.empty()) {
        Log::Error("Mesh: {} has no faces", label);
        return nullptr;
    }
    // Every entry is the white filler, and Bind supplies white for absent colours.
    if (!anyColors) mesh->colors.clear();
    // With no normals in the file, all are computed from the triangles. With some, the missing
    // ones become +Y and the others are scaled to unit length, which the file need not guarantee.
    if (!anyNormals)
        mesh->RecalculateNormals();
    else
        for (auto& n : mesh->normals)
            if (glm::dot(n, n) < 1e-12f)
                n = glm::vec3(0, 1, 0);
            else
                n = glm::normalize(n);
    mesh->MarkChanged();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::ParseJson(const std::string& text, const std::string& label) {
    std::string why = "not an object";
    // Qualified with the namespace, because inside this member the plain name would find
    // Mesh::ParseJson itself.
    auto doc = eng::ParseJson(text, &why);
    if (!doc || !doc->is_object()) {
        Log::Error("Mesh: {} is not a JSON object ({})", label, why);
        return nullptr;
    }
    const nlohmann::json& j = *doc;
    auto mesh = std::make_shared<Mesh>();
    // Reads an array as flat numbers, unfolding one level of nesting, so [[0,0,0],[1,0,0]] and
    // [0,0,0,1,0,0] are equal. An absent key gives an empty list, and entries that are not numbers
    // become 0 to hold their place.
    auto floats = [&](const char* key, size_t stride) -> std::vector<float> {
        std::vector<float> out;
        if (!j.contains(key)) return out;
        const auto& a = j[key];
        if (!a.is_array()) {
            Log::Error("Mesh: {}: '{}' must be an array of numbers", label, key);
            return out;
        }
        // Numbers beyond a float's range become infinity here and are refused where it matters.
        for (auto& v : a) {
            if (v.is_array())
                for (auto& w : v) out.push_back(w.is_number() ? w.get<float>() : 0.f);
            else
                out.push_back(v.is_number() ? v.get<float>() : 0.f);
        }
        // Cuts the incomplete tail, since the loops below read `stride` numbers at a time: 7
        // numbers at stride 3 become 6.
        if (out.size() % stride) {
            Log::Error("Mesh: {}: '{}' length {} is not a multiple of {}", label, key, out.size(),
                       stride);
            out.resize(out.size() - out.size() % stride);
        }
        return out;
    };
    auto p = floats("positions", 3);
    for (size_t i = 0; i < p.size(); i += 3) mesh->positions.push_back({p[i], p[i + 1], p[i + 2]});
    size_t n = mesh->positions.size();
    auto nn = floats("normals", 3);
    // An attribute is taken only when it covers every vertex exactly; otherwise it is left out.
    // UVs and colours follow the same rule.
    if (nn.size() == n * 3)
        for (size_t i = 0; i < nn.size(); i += 3)
            mesh->normals.push_back({nn[i], nn[i + 1], nn[i + 2]});
    auto uv = floats("uvs", 2);
    if (uv.size() == n * 2)
        for (size_t i = 0; i < uv.size(); i += 2) mesh->uvs.push_back({uv[i], uv[i + 1]});
    auto c = floats("colors", 4);
    if (c.size() == n * 4)
        for (size_t i = 0; i < c.size(); i += 4)
            mesh->colors.push_back({c[i], c[i + 1], c[i + 2], c[i + 3]});
    auto bi = floats("boneIndices", 4);
    auto bw = floats("boneWeights", 4);
    // Whole numbers in [0, limit), else -1 (negative, fractional, huge or not finite).
    auto wholeBelow = [](float f, double limit) -> int64_t {
        // The range is tested before the cast, because converting an out-of-range float to an
        // integer is undefined. NaN fails the first comparison. 2.5 gives -1.
        return (f >= 0 && double(f) < limit && f == std::floor(f)) ? int64_t(f) : -1;
    };
    for (size_t i = 0; i < bi.size(); ++i) {
        if (bi.size() == n * 4 && wholeBelow(bi[i], 256) < 0) {
            Log::Error(
                "Mesh: {}: bone index {} at vertex {} is not 0 to 255; the mesh is not skinned",
                label, bi[i], i / 4);
            // Empties the list, which ends this loop and also makes the size check below skip the
            // weights.
            bi.clear();
        }
    }
    if (bi.size() == n * 4 && bw.size() == n * 4) {
        for (size_t i = 0; i < bi.size(); i += 4) {
            mesh->boneIndices.push_back(
                {uint8_t(bi[i]), uint8_t(bi[i + 1]), uint8_t(bi[i + 2]), uint8_t(bi[i + 3])});
            mesh->boneWeights.push_back({bw[i], bw[i + 1], bw[i + 2], bw[i + 3]});
        }
    }
    auto bp = floats("bindPoses", 16);
    for (size_t i = 0; i < bp.size(); i += 16) {
        glm::mat4 m;
        // Column-major: k / 4 picks the column and k % 4 the row, so entries 12 to 14 hold the
        // translation.
        for (int k = 0; k < 16; ++k) m[k / 4][k % 4] = bp[i + k];
        mesh->bindPoses.push_back(m);
    }
    auto idx = floats("indices", 3);
    for (float f : idx) {
        // One bad index refuses the whole mesh, because Raycast reads positions through the
        // indices without a check.
        if (wholeBelow(f, double(n)) < 0) {
            Log::Error("Mesh: {}: index {} out of range (vertices: {})", label, f, n);
            return nullptr;
        }
        mesh->indices.push_back(uint32_t(f));
    }
    auto sm = floats("subMeshes", 2);
    const double indexCount = double(mesh->indices.size());
    for (size_t i = 0; i < sm.size(); i += 2) {
        // The + 1 admits the end value itself: with 36 indices, [0, 36] and [36, 0] are both
        // valid. The 64-bit sum below cannot wrap.
        int64_t start = wholeBelow(sm[i], indexCount + 1),
                count = wholeBelow(sm[i + 1], indexCount + 1);
        if (start < 0 || count < 0 || start + count > int64_t(mesh->indices.size())) {
            Log::Error("Mesh: {}: sub-mesh [{}, {}] beyond the indices", label, sm[i], sm[i + 1]);
            // An empty range holds the place, so the sub-meshes after it keep their numbers and
            // thus their materials.
            mesh->subMeshes.push_back({0, 0});
        } else {
            mesh->subMeshes.push_back({uint32_t(start), uint32_t(count)});
        }
    }
    if (mesh->indices.empty()) {
        Log::Error("Mesh: {} has no triangles", label);
        return nullptr;
    }
    // Also covers normals dropped for a wrong length. Normals that were accepted are kept as
    // given, not normalized.
    if (mesh->normals.empty()) mesh->RecalculateNormals();
    mesh->MarkChanged();
    return mesh;
}

}  // namespace eng
