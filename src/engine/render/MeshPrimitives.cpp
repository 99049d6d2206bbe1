// Generated primitive meshes (unit sizes; scale the object to size them).
#include <glm/gtc/constants.hpp>

#include "engine/render/Mesh.h"

namespace eng {
namespace {

// Makes every triangle face the way its vertex normals point (outward, CCW).
void FixWinding(Mesh& m) {
    // Compares the face direction with the sum of the corner normals; only the sign matters, so
    // neither is normalized. The generators can thus emit triangles in either order, provided
    // their normals are right and this runs last. CreateQuad's corners wind towards +Z while its
    // normal is -Z, so both its triangles are swapped.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        glm::vec3 f = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        if (glm::dot(f, m.normals[a] + m.normals[b] + m.normals[c]) < 0)
            std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
}

// Grows the three arrays together so they stay the same length, and returns the new index for
// building triangles.
uint32_t AddVertex(Mesh& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return uint32_t(m.positions.size() - 1);
}

// Corners must follow each other around the edge; the quad is split along a-c.
void AddQuad(Mesh& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Latitude-longitude sphere; `offset(y)` moves the upper and lower halves apart (capsule).
void LatLong(Mesh& m, float radius, int segments, int rings, float halfGap) {
    // Rows run from the top pole (phi 0) to the bottom pole (phi pi). With a gap, `rings` must be
    // even for the split row to lie on the equator.
    const float pi = glm::pi<float>();
    int half = rings / 2;
    std::vector<std::pair<float, float>> rows;  // (phi, y offset)
    for (int i = 0; i <= rings; ++i) {
        float phi = pi * float(i) / float(rings);
        // The equator is written twice with the same normals, once per half, and the strip between
        // the two rows becomes the straight wall of the capsule.
        if (halfGap > 0 && i == half) {
            rows.push_back({phi, halfGap});
            rows.push_back({phi, -halfGap});
        } else {
            rows.push_back({phi, i < half ? halfGap : (i > half ? -halfGap : 0.f)});
        }
    }
    uint32_t base = uint32_t(m.positions.size());
    float totalH = 2 * radius + 2 * halfGap;
    for (auto [phi, off] : rows) {
        // The last column repeats the first position with u = 1; sharing the vertex would squeeze
        // the whole texture backwards into the last segment.
        for (int j = 0; j <= segments; ++j) {
            float th = 2 * pi * float(j) / float(segments);
            glm::vec3 n(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
            glm::vec3 p = n * radius + glm::vec3(0, off, 0);
            // v runs from 0 at the top to 1 at the bottom over the full height, gap included.
            AddVertex(m, p, n, {float(j) / float(segments), 0.5f - p.y / totalH});
        }
    }
    uint32_t stride = uint32_t(segments + 1);
    for (uint32_t r = 0; r + 1 < rows.size(); ++r)
        for (uint32_t j = 0; j < uint32_t(segments); ++j) {
            uint32_t a = base + r * stride + j, b = a + 1, c = a + stride + 1, d = a + stride;
            // At a pole one edge of the quad shrinks to a point, so just the triangle with area is
            // added. The default sphere of 24 by 14 has 24 * (2 * 14 - 2) = 624 triangles.
            if (r == 0)
                m.indices.insert(m.indices.end(), {a, c, d});
            else if (r + 2 == rows.size())
                m.indices.insert(m.indices.end(), {a, b, c});
            else
                AddQuad(m, a, b, c, d);
        }
}

}  // namespace

std::shared_ptr<Mesh> Mesh::CreateCube() {
    auto m = std::make_shared<Mesh>();
    const glm::vec3 dirs[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Each face has four vertices of its own, 24 in total, so normals stay flat and every face
    // shows the full texture.
    for (auto n : dirs) {
        // For the top and bottom faces the cross product with +Y is zero and cannot be normalized,
        // so X is used.
        glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0)
                                           : glm::normalize(glm::cross(glm::vec3(0, 1, 0), n));
        glm::vec3 v = glm::cross(n, u);
        glm::vec3 c = n * 0.5f;
        uint32_t a = AddVertex(*m, c - u * 0.5f - v * 0.5f, n, {0, 1});
        uint32_t b = AddVertex(*m, c + u * 0.5f - v * 0.5f, n, {1, 1});
        uint32_t cc = AddVertex(*m, c + u * 0.5f + v * 0.5f, n, {1, 0});
        uint32_t d = AddVertex(*m, c - u * 0.5f + v * 0.5f, n, {0, 0});
        AddQuad(*m, a, b, cc, d);
    }
    FixWinding(*m);
    m->MarkChanged();
    return m;
}

std::shared_ptr<Mesh> Mesh::CreateSphere(int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    LatLong(*m, 0.5f, segments, rings, 0);
    FixWinding(*m);
    m->MarkChanged();
    return m;
}

std::shared_ptr<Mesh> Mesh::CreateCapsule(float height, float radius, int segments) {
    auto m = std::make_shared<Mesh>();
    // Half the length of the straight part: height 2 and radius 0.5 give 0.5. A height below twice
    // the radius is clamped to 0 and yields a sphere.
    LatLong(*m, radius, segments, 12, std::max(0.f, height * 0.5f - radius));
    FixWinding(*m);
    m->MarkChanged();
    return m;
}

std::shared_ptr<Mesh> Mesh::CreateCylinder(float height, float radius, int segments) {
    auto m = std::make_shared<Mesh>();
    const float pi = glm::pi<float>();
    float h = height * 0.5f;
    // Each column adds a top vertex at index 2j and a bottom one at 2j + 1, which the quads below
    // rely on.
    for (int j = 0; j <= segments; ++j) {
        float th = 2 * pi * float(j) / float(segments);
        glm::vec3 n(std::cos(th), 0, std::sin(th));
        AddVertex(*m, n * radius + glm::vec3(0, h, 0), n, {float(j) / float(segments), 0});
        AddVertex(*m, n * radius - glm::vec3(0, h, 0), n, {float(j) / float(segments), 1});
    }
    for (uint32_t j = 0; j < uint32_t(segments); ++j)
        AddQuad(*m, 2 * j, 2 * j + 2, 2 * j + 3, 2 * j + 1);
    // The caps have their own rim vertices, because sharing those of the side would smooth the
    // sharp edge.
    for (float side : {1.f, -1.f}) {
        glm::vec3 n(0, side, 0);
        uint32_t c = AddVertex(*m, n * h, n, {0.5f, 0.5f});
        uint32_t first = uint32_t(m->positions.size());
        for (int j = 0; j <= segments; ++j) {
            float th = 2 * pi * float(j) / float(segments);
            glm::vec3 d(std::cos(th), 0, std::sin(th));
            AddVertex(*m, d * radius + n * h, n, {0.5f + d.x * 0.5f, 0.5f - d.z * 0.5f});
        }
        // Both caps use the same order, which faces down; FixWinding turns the upper one.
        for (uint32_t j = 0; j < uint32_t(segments); ++j)
            m->indices.insert(m->indices.end(), {c, first + j, first + j + 1});
    }
    FixWinding(*m);
    m->MarkChanged();
    return m;
}

std::shared_ptr<Mesh> Mesh::CreatePlane() {
    auto m = std::make_shared<Mesh>();
    glm::vec3 n(0, 1, 0);
    uint32_t a = AddVertex(*m, {-0.5f, 0, 0.5f}, n, {0, 0});
    uint32_t b = AddVertex(*m, {0.5f, 0, 0.5f}, n, {1, 0});
    uint32_t c = AddVertex(*m, {0.5f, 0, -0.5f}, n, {1, 1});
    uint32_t d = AddVertex(*m, {-0.5f, 0, -0.5f}, n, {0, 1});
    AddQuad(*m, a, b, c, d);
    FixWinding(*m);
    m->MarkChanged();
    return m;
}

std::shared_ptr<Mesh> Mesh::CreateDisc(int segments) {
    auto m = std::make_shared<Mesh>();
    const float pi = glm::pi<float>();
    glm::vec3 n(0, 1, 0);
    // The centre must be added first: the fan below counts on it being index 0 with the rim
    // starting at 1.
    uint32_t c = AddVertex(*m, {0, 0, 0}, n, {0.5f, 0.5f});
    for (int j = 0; j <= segments; ++j) {
        float th = 2 * pi * float(j) / float(segments);
        glm::vec3 d(std::cos(th), 0, std::sin(th));
        // Maps the rim onto the circle inscribed in the texture, so the image is cropped rather
        // than wrapped.
        AddVertex(*m, d * 0.5f, n, {0.5f + d.x * 0.5f, 0.5f - d.z * 0.5f});
    }
    for (uint32_t j = 0; j < uint32_t(segments); ++j)
        m->indices.insert(m->indices.end(), {c, 1 + j, 2 + j});
    FixWinding(*m);
    m->MarkChanged();
    return m;
}

std::shared_ptr<Mesh> Mesh::CreateQuad() {
    auto m = std::make_shared<Mesh>();
    glm::vec3 n(0, 0, -1);
    // v is 1 at the lower corners and 0 at the upper ones, matching images stored top row first.
    uint32_t a = AddVertex(*m, {-0.5f, -0.5f, 0}, n, {0, 1});
    uint32_t b = AddVertex(*m, {0.5f, -0.5f, 0}, n, {1, 1});
    uint32_t c = AddVertex(*m, {0.5f, 0.5f, 0}, n, {1, 0});
    uint32_t d = AddVertex(*m, {-0.5f, 0.5f, 0}, n, {0, 0});
    AddQuad(*m, a, b, c, d);
    FixWinding(*m);
    m->MarkChanged();
    return m;
}

}  // namespace eng
