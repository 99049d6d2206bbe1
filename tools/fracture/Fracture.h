// Voronoi fracture of convex regions: seeds scattered inside a region, each seed's cell cut
// from the region by the bisector half-spaces to every other seed. The cells of one region
// are convex, disjoint and fill it exactly.
#pragma once

#include "Convex.h"

#include <cstdint>
#include <vector>

namespace frac {

// Small deterministic generator (splitmix64), so that output never depends on the standard
// library's distribution code.
class Rng {
public:
    explicit Rng(uint64_t seed) : mState(seed) {}
    uint64_t Next();
    double Uniform();  // [0, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

private:
    uint64_t mState;
};

// The polytope bounded by planes (which must enclose a finite region within +-100 m).
Polytope FromPlanes(const std::vector<Plane>& planes);

// count points inside region, spread apart (dart throwing with a shrinking radius).
std::vector<Vec3> ScatterSeeds(const Polytope& region, int count, Rng& rng);

// The cell of every seed within region, in seed order; a seed outside region may get an
// empty cell.
std::vector<Polytope> VoronoiCells(const Polytope& region, const std::vector<Vec3>& seeds);

// Scatter count seeds, relax them lloyd times towards their cells' centroids (evens out the
// piece sizes while keeping them irregular) and return the cells.
std::vector<Polytope> Fracture(const Polytope& region, int count, int lloyd, Rng& rng);

// Splits total seeds over regions in proportion to their volumes, at least one each.
std::vector<int> AllocateSeeds(const std::vector<double>& volumes, int total);

}  // namespace frac
