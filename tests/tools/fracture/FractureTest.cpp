/*
 * Checks the convex-geometry core of the fracture tool by properties its output must have.
 * Clipping is compared with volumes known by hand, then a box and a sphere are broken into cells
 * whose volumes must add up to the whole, and the sculptures' parts are tested pair by pair for
 * overlap. ExpectConvexClosed is the shared check of a single polytope.
 */
#include "../../../tools/fracture/Convex.h"
#include "../../../tools/fracture/Fracture.h"
#include "../../../tools/fracture/Shapes.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <numeric>

namespace {

using frac::Plane;
using frac::Polytope;
using frac::Vec3;

// Convex and closed: every vertex lies on or inside every face plane, every face is planar,
// and the faces close up (each directed edge is matched by its reverse).
void ExpectConvexClosed(const Polytope& p) {
    const auto planes = frac::FacePlanes(p);
    // planes[f] belongs to face f, so the counts must agree before indexing. A failed ASSERT
    // leaves just this helper; the calling test goes on.
    ASSERT_EQ(planes.size(), p.faces.size());
    for (size_t f = 0; f < p.faces.size(); ++f) {
        for (int v : p.faces[f]) EXPECT_NEAR(planes[f].Distance(p.verts[v]), 0.0, 1e-9);
        for (const Vec3& v : p.verts) EXPECT_LE(planes[f].Distance(v), 1e-9);
    }
    // Neighbouring faces wind the same way, so an edge that runs a to b in one runs b to a in the
    // other. The match is by vertex index, so it also fails when two faces use separate copies of
    // one corner.
    int unmatched = 0;
    for (const auto& f : p.faces) {
        for (size_t i = 0; i < f.size(); ++i) {
            const int a = f[i], b = f[(i + 1) % f.size()];
            bool found = false;
            for (const auto& g : p.faces) {
                for (size_t j = 0; j < g.size() && !found; ++j) {
                    found = g[j] == b && g[(j + 1) % g.size()] == a;
                }
            }
            unmatched += !found;
        }
    }
    EXPECT_EQ(unmatched, 0);
}

TEST(FractureClip, CutsOfAUnitCube) {
    struct Case {
        const char* what;
        Plane plane;
        double volume;
    };
    const double s3 = std::sqrt(3.0);
    // A plane keeps the side where normal · x is at most its distance, so z <= -0.5 leaves nothing
    // of the cube. The corner case keeps x + y + z <= 1: normal and distance are both divided by
    // sqrt(3) to give a unit normal, and the tetrahedron left holds 1/6.
    const Case cases[] = {
        {"half by x", frac::Halfspace({1, 0, 0}, 0.5), 0.5},
        {"plane beyond the cube", frac::Halfspace({0, 1, 0}, 2.0), 1.0},
        {"plane before the cube", frac::Halfspace({0, 0, 1}, -0.5), 0.0},
        {"through a face keeps all", frac::Halfspace({0, 1, 0}, 1.0), 1.0},
        {"corner tetrahedron", Plane{Vec3(1, 1, 1) / s3, 1.0 / s3}, 1.0 / 6.0},
        {"diagonal half", frac::Halfspace({1, -1, 0}, 0.0), 0.5},
    };
    const Polytope cube = frac::MakeBox(Vec3(0.0), Vec3(1.0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Polytope r = frac::Clip(cube, c.plane);
        EXPECT_NEAR(frac::Volume(r), c.volume, 1e-12);
        if (!r.Empty()) ExpectConvexClosed(r);
    }
}

TEST(FractureVoronoi, CellsOfABoxAreConvexDisjointAndFillIt) {
    const Polytope box = frac::MakeBox(Vec3(-1.0, 0.0, -0.5), Vec3(1.0, 2.0, 0.5));
    frac::Rng rng(42);
    const auto cells = frac::Fracture(box, 25, 1, rng);
    ASSERT_EQ(cells.size(), 25u);
    double total = 0.0;
    for (const Polytope& c : cells) {
        total += frac::Volume(c);
        ExpectConvexClosed(c);
    }
    // A gap and an overlap of equal size would cancel out in this sum, so the points below test
    // for both.
    EXPECT_NEAR(total, frac::Volume(box), 1e-9);

    // Random points in the box lie in exactly one cell (away from shared faces).
    std::vector<std::vector<Plane>> planes;
    for (const Polytope& c : cells) planes.push_back(frac::FacePlanes(c));
    frac::Rng pts(7);
    for (int i = 0; i < 2000; ++i) {
        const Vec3 x(pts.Range(-1, 1), pts.Range(0, 2), pts.Range(-0.5, 0.5));
        int hits = 0;
        // The small positive tolerance lets a point on a shared face count for both neighbours, so
        // at least one hit is required. The negative one below wants the point 1e-9 deep inside,
        // which at most one cell can claim.
        for (const auto& pl : planes) hits += frac::Inside(pl, x, 1e-12);
        EXPECT_GE(hits, 1) << "gap at " << x.x << " " << x.y << " " << x.z;
        int strict = 0;
        for (const auto& pl : planes) strict += frac::Inside(pl, x, -1e-9);
        EXPECT_LE(strict, 1) << "overlap at " << x.x << " " << x.y << " " << x.z;
    }
}

TEST(FractureVoronoi, SphereCellsStayInsideTheSphereAndSumToIt) {
    const double r = 0.8;
    const auto sphere =
        frac::FromPlanes(frac::HullPlanes(frac::EllipsoidPoints(Vec3(0.0), Vec3(r))));
    const double sphereVolume = frac::Volume(sphere);
    // A fine hull is close to the true ball, a little smaller.
    EXPECT_LT(sphereVolume, 4.0 / 3.0 * M_PI * r * r * r);
    // For r = 0.8 the ball holds about 2.145, so the hull must hold more than about 2.037.
    EXPECT_GT(sphereVolume, 0.95 * 4.0 / 3.0 * M_PI * r * r * r);

    // A single box cell clipped by the sphere: convex, inside the ball, smaller than the cell.
    const Polytope cell = frac::MakeBox(Vec3(0.2, -0.3, -0.3), Vec3(1.2, 0.3, 0.3));
    // The cell reaches x = 1.2, past the radius of 0.8, so the clip must take something away.
    const Polytope piece = frac::ClipAll(cell, frac::FacePlanes(sphere));
    ASSERT_FALSE(piece.Empty());
    ExpectConvexClosed(piece);
    EXPECT_LT(frac::Volume(piece), frac::Volume(cell));
    for (const Vec3& v : piece.verts) EXPECT_LE(glm::length(v), r + 1e-12);

    frac::Rng rng(3);
    const auto cells = frac::Fracture(sphere, 12, 2, rng);
    double total = 0.0;
    for (const Polytope& c : cells) {
        total += frac::Volume(c);
        // The bound is 0.04 for r = 0.8; the volume sum alone would accept thin pieces.
        EXPECT_GT(frac::CentroidDepth(c), 0.05 * r) << "sliver piece";
    }
    EXPECT_NEAR(total, sphereVolume, 1e-9);
}

TEST(FractureShapes, SculpturePartsOnlyTouchAndSeedsCoverEveryPart) {
    for (const frac::Sculpture& s : frac::AllSculptures()) {
        SCOPED_TRACE(s.name);
        std::vector<Polytope> parts;
        std::vector<double> volumes;
        for (const frac::Part& p : s.parts) {
            parts.push_back(frac::FromPlanes(p.Planes()));
            ASSERT_FALSE(parts.back().Empty()) << p.name;
            volumes.push_back(frac::Volume(parts.back()));
        }
        // Two parts overlap iff clipping one by the other's planes leaves volume.
        for (size_t i = 0; i < parts.size(); ++i) {
            for (size_t j = i + 1; j < parts.size(); ++j) {
                // Parts that share a face leave a flat remainder of no volume, which passes; j
                // starts at i + 1 so that each pair is clipped once.
                const Polytope both = frac::ClipAll(parts[i], frac::FacePlanes(parts[j]));
                EXPECT_LT(frac::Volume(both), 1e-9) << s.parts[i].name << " / " << s.parts[j].name;
            }
        }
        const auto seeds = frac::AllocateSeeds(volumes, s.pieces);
        EXPECT_EQ(std::accumulate(seeds.begin(), seeds.end(), 0), s.pieces);
        for (int n : seeds) EXPECT_GE(n, 1);
        EXPECT_GE(s.pieces, 12);
        EXPECT_LE(s.pieces, 64);
    }
}

}  // namespace
