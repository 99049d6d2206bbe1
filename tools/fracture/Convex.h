// Convex polytopes for the fracture tool: built from a box or a point hull, clipped by
// half-spaces, measured and turned into flat-shaded triangle meshes.
#pragma once

#include <glm/vec3.hpp>

#include <vector>

namespace frac {

using Vec3 = glm::dvec3;

// Half-space n.x <= d (n has unit length); the polytope keeps the side where it holds.
struct Plane {
    Vec3 n{0.0, 1.0, 0.0};
    double d = 0.0;
    double Distance(const Vec3& p) const;
};

// A closed convex polytope as vertices and polygon faces. Face loops run counter-clockwise
// seen from outside. An empty polytope has no faces.
struct Polytope {
    std::vector<Vec3> verts;
    std::vector<std::vector<int>> faces;
    bool Empty() const { return faces.size() < 4; }
};

// Axis-aligned box between lo and hi.
Polytope MakeBox(const Vec3& lo, const Vec3& hi);

// The part of p where plane holds. Vertices closer than eps to the plane count as on it, so
// repeated clips by near-identical planes do not grow slivers.
Polytope Clip(const Polytope& p, const Plane& plane, double eps = 1e-9);

// Clips by every plane in turn; stops early once empty.
Polytope ClipAll(Polytope p, const std::vector<Plane>& planes, double eps = 1e-9);

double Volume(const Polytope& p);
Vec3 Centroid(const Polytope& p);  // centre of mass of the solid, uniform density
void Bounds(const Polytope& p, Vec3& lo, Vec3& hi);

// Outward face planes of p (one per face, from Newell's normal).
std::vector<Plane> FacePlanes(const Polytope& p);

// Outward planes of the convex hull of points (Bullet's hull computer). Empty when the points
// span no volume.
std::vector<Plane> HullPlanes(const std::vector<Vec3>& points);

// True when p satisfies every plane within eps (eps > 0 admits the boundary).
bool Inside(const std::vector<Plane>& planes, const Vec3& p, double eps = 0.0);

// Largest distance from a point inside to the polytope's boundary is at least this: the
// smallest distance from the centroid to any face plane. Used to flag slivers.
double CentroidDepth(const Polytope& p);

// A triangle mesh with one normal per face (flat shading).
struct TriMesh {
    struct Tri {
        int v[3];
        int n;
    };
    std::vector<Vec3> verts;
    std::vector<Vec3> normals;
    std::vector<Tri> tris;
};

// Welds near-duplicate vertices, drops slivers of faces, fans each face into triangles.
// offset is subtracted from every vertex (to write a mesh about its own centroid).
TriMesh ToMesh(const Polytope& p, const Vec3& offset = Vec3(0.0));

}  // namespace frac
