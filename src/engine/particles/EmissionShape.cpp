/*
 * Draws random start points and directions for particles from a chosen shape. For the mesh shape,
 * SetMesh or SetTriangles must run first: they store the corners and a running sum of triangle
 * areas, which Draw searches to pick a triangle in proportion to its area. The other shapes need
 * only the public fields. Whatever the shape, the direction can be bent towards a random one at
 * the end.
 */
#include "engine/particles/EmissionShape.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/render/Mesh.h"

namespace eng {

// A uniform height z with a uniform angle covers the sphere evenly, since bands of equal height
// have equal area. The max keeps rounding from putting a negative number under the root.
glm::vec3 RandomUnitVector() {
    float z = Random::Range(-1.0f, 1.0f);
    float a = Random::Range(0.0f, 6.2831853f);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

void EmissionShape::SetTriangles(std::vector<glm::vec3> corners) {
    // Drops an incomplete last triangle (8 corners become 6), so the loop below can read three
    // corners at a time.
    corners.resize(corners.size() / 3 * 3);
    mCorners = std::move(corners);
    mCdf.clear();
    float total = 0;
    for (size_t i = 0; i < mCorners.size(); i += 3) {
        total += 0.5f * glm::length(glm::cross(mCorners[i + 1] - mCorners[i],
                                               mCorners[i + 2] - mCorners[i]));
        // One entry per triangle, never decreasing: areas 1 and 3 give 1 and 4.
        mCdf.push_back(total);
    }
}

void EmissionShape::SetMesh(const Mesh& mesh) {
    std::vector<glm::vec3> corners;
    corners.reserve(mesh.indices.size());
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        // A triangle with an index past the positions is left out whole, which keeps the corners
        // in groups of three.
        if (a >= mesh.positions.size() || b >= mesh.positions.size() || c >= mesh.positions.size())
            continue;
        corners.push_back(mesh.positions[a]);
        corners.push_back(mesh.positions[b]);
        corners.push_back(mesh.positions[c]);
    }
    SetTriangles(std::move(corners));
}

EmissionShape::Sample EmissionShape::Draw() const {
    Sample s;
    switch (type) {
        case EmissionShapeType::None:
            s.direction = RandomUnitVector();
            break;
        case EmissionShapeType::Sphere:
        case EmissionShapeType::Hemisphere: {
            glm::vec3 d = RandomUnitVector();
            // Mirrors the lower half up, which keeps the spread even.
            if (type == EmissionShapeType::Hemisphere) d.y = std::fabs(d.y);
            // Uniform in volume: radius grows with the cube root.
            float r = fromShell ? radius : radius * std::cbrt(Random::Value01());
            s.position = d * r;
            s.direction = d;
            break;
        }
        case EmissionShapeType::Cone: {
            float a = Random::Range(0.0f, 6.2831853f);
            // Area grows with the square of the radius, so the root spreads points evenly: a draw
            // of 0.25 lands at half the radius.
            float r = fromShell ? radius : radius * std::sqrt(Random::Value01());
            glm::vec2 onDisc(std::cos(a), std::sin(a));
            s.position = {onDisc.x * r, 0, onDisc.y * r};
            // The spread grows towards the rim, as a cone opening from the disc.
            float rel = radius > 0 ? r / radius : Random::Value01();
            // With angle 30, a point at half the radius tilts 15 degrees and one on the rim the
            // full 30. A zero radius has no rim to measure against, so rel is random and the cone
            // still fills.
            float tilt = glm::radians(std::clamp(angle, 0.0f, 90.0f)) * rel;
            s.direction = {onDisc.x * std::sin(tilt), std::cos(tilt), onDisc.y * std::sin(tilt)};
            break;
        }
        case EmissionShapeType::Box:
            s.position = {Random::Range(-0.5f, 0.5f) * box.x, Random::Range(-0.5f, 0.5f) * box.y,
                          Random::Range(-0.5f, 0.5f) * box.z};
            s.direction = {0, 1, 0};
            break;
        case EmissionShapeType::Mesh: {
            // Without triangles or area, particles start at the origin in a random direction.
            if (mCdf.empty() || mCdf.back() <= 0) {
                s.direction = RandomUnitVector();
                break;
            }
            float pick = Random::Range(0.0f, mCdf.back());
            // Finds the first sum above the pick: with sums 1 and 4, a pick of 2.5 gives triangle
            // 1. Zero-area triangles add nothing to the sum and are passed over. The min below
            // covers a pick equal to the total.
            size_t t = size_t(std::upper_bound(mCdf.begin(), mCdf.end(), pick) - mCdf.begin());
            t = std::min(t, mCdf.size() - 1);
            const glm::vec3& a = mCorners[3 * t];
            const glm::vec3& b = mCorners[3 * t + 1];
            const glm::vec3& c = mCorners[3 * t + 2];
            float u = Random::Value01(), v = Random::Value01();
            // For example, 0.8 and 0.6 become 0.2 and 0.4.
            if (u + v > 1) u = 1 - u, v = 1 - v;  // fold back into the triangle
            s.position = a + (b - a) * u + (c - a) * v;
            glm::vec3 n = glm::cross(b - a, c - a);
            float len = glm::length(n);
            s.direction = len > 0 ? n / len : RandomUnitVector();
            break;
        }
    }
    if (randomDirection > 0) {
        glm::vec3 mixed =
            glm::mix(s.direction, RandomUnitVector(), std::clamp(randomDirection, 0.0f, 1.0f));
        float len = glm::length(mixed);
        // Mixing nearly opposite directions can leave almost no length to normalise, so a fresh
        // random direction is used then.
        s.direction = len > 1e-5f ? mixed / len : RandomUnitVector();
    }
    return s;
}

}  // namespace eng
