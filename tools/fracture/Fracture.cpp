/*
 * Cuts a convex region into convex Voronoi pieces, with all randomness drawn from the caller's
 * generator so that a given seed repeats its result. Fracture chains the steps: ScatterSeeds
 * throws points, VoronoiCells clips a copy of the region for each one, and every relaxing pass
 * moves seeds to their cells' centroids and cuts again. Callers build the region with FromPlanes
 * and pick the counts with AllocateSeeds first.
 */
#include "Fracture.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace frac {

uint64_t Rng::Next() {
    uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The top 53 bits fit a double exactly and are scaled by 2^-53, so the largest result is 1 - 2^-53
// and never 1.0.
double Rng::Uniform() {
    return double(Next() >> 11) * (1.0 / 9007199254740992.0);
}

Polytope FromPlanes(const std::vector<Plane>& planes) {
    return ClipAll(MakeBox(Vec3(-100.0), Vec3(100.0)), planes);
}

std::vector<Vec3> ScatterSeeds(const Polytope& region, int count, Rng& rng) {
    std::vector<Vec3> seeds;
    if (region.Empty() || count <= 0) return seeds;
    const std::vector<Plane> planes = FacePlanes(region);
    Vec3 lo, hi;
    Bounds(region, lo, hi);
    // Spacing starts near the edge of a cube holding one seed's share: volume 8 for 8 seeds gives
    // 0.9 * 1 = 0.9.
    double radius = 0.9 * std::cbrt(Volume(region) / count);
    int misses = 0, outside = 0;
    while (int(seeds.size()) < count) {
        const Vec3 p(rng.Range(lo.x, hi.x), rng.Range(lo.y, hi.y), rng.Range(lo.z, hi.z));
        if (!Inside(planes, p, -1e-6)) {
            // A region too thin to hit by chance still gets its seeds, at its centroid.
            if (++outside > 100000) seeds.push_back(Centroid(region));
            continue;
        }
        bool clear = true;
        for (const Vec3& s : seeds) clear = clear && glm::length(s - p) >= radius;
        if (clear) {
            seeds.push_back(p);
            misses = 0;
        } else if (++misses > 60) {
            // After 61 rejections in a row the spacing shrinks by a tenth, say 0.9 to 0.81;
            // otherwise a crowded region could loop forever.
            radius *= 0.9;
            misses = 0;
        }
    }
    return seeds;
}

std::vector<Polytope> VoronoiCells(const Polytope& region, const std::vector<Vec3>& seeds) {
    std::vector<Polytope> cells;
    cells.reserve(seeds.size());
    std::vector<size_t> order(seeds.size());
    for (size_t i = 0; i < seeds.size(); ++i) {
        const Vec3 si = seeds[i];
        // Near seeds first: they shrink the cell most, so far ones are rejected cheaply.
        std::iota(order.begin(), order.end(), size_t(0));
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return glm::length(seeds[a] - si) < glm::length(seeds[b] - si);
        });
        Polytope cell = region;
        for (size_t j : order) {
            if (j == i || cell.Empty()) continue;
            const Vec3 diff = seeds[j] - si;
            const double dist = glm::length(diff);
            if (dist <= 1e-12) {
                // Coincident seeds: the first one keeps the space, later ones get nothing.
                if (j < i) cell = Polytope{};
                continue;
            }
            double reach = 0.0;
            for (const Vec3& v : cell.verts) reach = std::max(reach, glm::length(v - si));
            // The bisector lies dist / 2 from si: with reach 1 and dist 2.1 it passes at 1.05,
            // beyond every vertex. Ascending order means later seeds are no nearer.
            if (dist > 2.0 * reach) break;  // no farther seed can touch this cell
            Plane bisector;
            bisector.n = diff / dist;
            bisector.d = glm::dot(bisector.n, si + 0.5 * diff);
            cell = Clip(cell, bisector);
        }
        cells.push_back(std::move(cell));
    }
    return cells;
}

std::vector<Polytope> Fracture(const Polytope& region, int count, int lloyd, Rng& rng) {
    std::vector<Vec3> seeds = ScatterSeeds(region, count, rng);
    std::vector<Polytope> cells = VoronoiCells(region, seeds);
    for (int it = 0; it < lloyd; ++it) {
        for (size_t i = 0; i < seeds.size(); ++i) {
            if (!cells[i].Empty()) seeds[i] = Centroid(cells[i]);
        }
        cells = VoronoiCells(region, seeds);
    }
    // Empty cells go only now, because relaxing needs cells[i] to match seeds[i].
    cells.erase(
        std::remove_if(cells.begin(), cells.end(), [](const Polytope& c) { return c.Empty(); }),
        cells.end());
    return cells;
}

// Floors each share but gives at least one, then corrects the sum one seed at a time. Volumes {8,
// 1, 1} with total 5 want 4, 0.5, 0.5 and start as 4, 1, 1; the first gives one back, leaving 3,
// 1, 1.
std::vector<int> AllocateSeeds(const std::vector<double>& volumes, int total) {
    const size_t n = volumes.size();
    std::vector<int> out(n, 1);
    const double sum = std::accumulate(volumes.begin(), volumes.end(), 0.0);
    if (n == 0 || sum <= 0.0) return out;
    std::vector<double> want(n);
    for (size_t i = 0; i < n; ++i) {
        want[i] = total * volumes[i] / sum;
        out[i] = std::max(1, int(std::floor(want[i])));
    }
    // Hand out or take back single seeds where the rounding hurt most.
    int have = std::accumulate(out.begin(), out.end(), 0);
    while (have < total) {
        size_t best = 0;
        for (size_t i = 1; i < n; ++i) {
            if (want[i] - out[i] > want[best] - out[best]) best = i;
        }
        ++out[best];
        ++have;
    }
    while (have > total) {
        size_t best = n;
        for (size_t i = 0; i < n; ++i) {
            if (out[i] > 1 && (best == n || out[i] - want[i] > out[best] - want[best])) best = i;
        }
        // Every region is down to one seed, so with more regions than total the sum stays above
        // total.
        if (best == n) break;
        --out[best];
        --have;
    }
    return out;
}

}  // namespace frac
