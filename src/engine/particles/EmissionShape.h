#pragma once
// Where new particles start and which way they fly, in the emitter's own space.
//   Sphere      inside a ball of `radius` (or on its surface), outward.
//   Hemisphere  the +Y half of that ball, outward.
//   Cone        from a disc of `radius` at the origin, spreading up to `angle` degrees
//               around +Y.
//   Box         inside a box of `box` size centred at the origin, along +Y.
//   Mesh        on the surface of a triangle list, each triangle chosen by its area, along
//               the triangle's normal (the stone burst uses the broken piece's mesh).
//   None        at the origin, in a random direction.
// `randomDirection` (0..1) bends each direction towards a random one.

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace eng {

class Mesh;

enum class EmissionShapeType { None, Sphere, Hemisphere, Cone, Box, Mesh };

struct EmissionShape {
    EmissionShapeType type = EmissionShapeType::Cone;
    float radius = 1;
    float angle = 25;  // degrees (cone)
    glm::vec3 box{1};
    bool fromShell = false;  // sphere, hemisphere and cone: on the surface or rim only
    float randomDirection = 0;

    // Triangles of the mesh shape, three corners each, in emitter space.
    void SetTriangles(std::vector<glm::vec3> corners);
    // Takes the triangles of a mesh (its positions and indices).
    void SetMesh(const Mesh& mesh);
    const std::vector<glm::vec3>& Triangles() const { return mCorners; }
    float SurfaceArea() const { return mCdf.empty() ? 0 : mCdf.back(); }

    struct Sample {
        glm::vec3 position{0};
        glm::vec3 direction{0, 1, 0};  // unit
    };
    // One start point and direction, drawn through eng::Random.
    Sample Draw() const;

private:
    std::vector<glm::vec3> mCorners;
    std::vector<float> mCdf;  // running triangle area
};

// A uniformly random unit vector (eng::Random).
glm::vec3 RandomUnitVector();

}  // namespace eng
