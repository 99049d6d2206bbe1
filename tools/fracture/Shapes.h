// The sculptures and block shapes the fracture tool cuts, each a set of disjoint convex parts.
#pragma once

#include "Convex.h"

#include <string>
#include <vector>

namespace frac {

// One convex part: the hull of its points cut by extra half-spaces. Parts of one shape only
// touch, never overlap (the extra planes keep them apart), so their union is the shape.
struct Part {
    std::string name;
    std::vector<Vec3> points;
    std::vector<Plane> cuts;
    std::vector<Plane> Planes() const;
};

struct Sculpture {
    std::string name;
    int level = 1;
    int pieces = 20;  // seeds over all parts; each part gets at least one
    uint64_t seed = 1;
    Vec3 color{0.8, 0.7, 0.6};  // linear RGB base tone
    std::vector<Part> parts;
};

// A block kind of crash mode: its convex shape about the centre of its bounding box.
struct BlockShape {
    std::string kind;
    std::string shape;  // "box" or "prism" (triangular cross-section in x-y, depth along z)
    Vec3 size{1.0};
    Vec3 color{0.8, 0.6, 0.4};
    Part part;
};

std::vector<Sculpture> AllSculptures();
std::vector<BlockShape> AllBlocks();

// Point-set helpers (exposed for the tests).
std::vector<Vec3> EllipsoidPoints(const Vec3& centre, const Vec3& radii, int lon = 20,
                                  int lat = 12);
std::vector<Vec3> RingPoints(double y, double rx, double rz, int segments, double phase = 0.0);
std::vector<Vec3> BoxPoints(const Vec3& lo, const Vec3& hi);
Plane Below(double y);  // y <= value
Plane Above(double y);  // y >= value
Plane Halfspace(const Vec3& n, double d);

}  // namespace frac
