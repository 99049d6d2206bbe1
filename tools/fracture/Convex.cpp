/*
 * Cuts and measures convex solids kept as a shared vertex list with faces as index loops. Loops
 * run counter-clockwise seen from outside, and planes point outward with the kept side negative;
 * volumes, normals and caps rely on both. MakeBox gives a starting solid, ClipAll narrows it plane
 * by plane through Clip, and ToMesh turns the result into triangles. HullPlanes goes the other
 * way, from a point cloud to planes that ClipAll or Inside can take. An empty polytope stands for
 * nothing left.
 */
#include "Convex.h"

#include <LinearMath/btConvexHullComputer.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace frac {

// Negative behind the plane, positive on the side n points to. It is a true distance when n has
// unit length: n = (0, 0, 1) and d = 2 give 3 for a point at z = 5.
double Plane::Distance(const Vec3& p) const {
    return glm::dot(n, p) - d;
}

Polytope MakeBox(const Vec3& lo, const Vec3& hi) {
    Polytope p;
    for (int i = 0; i < 8; ++i) {
        p.verts.push_back(
            Vec3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z));
    }
    // Bit 0 = x, bit 1 = y, bit 2 = z; loops counter-clockwise seen from outside.
    p.faces = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    return p;
}

namespace {

// Sums over all edges, so collinear corners or a slightly bent loop do no harm. The direction
// follows the winding and the length is twice the area: a counter-clockwise unit square in the xy
// plane gives (0, 0, 2).
Vec3 NewellNormal(const std::vector<Vec3>& verts, const std::vector<int>& f) {
    Vec3 n(0.0);
    for (size_t i = 0; i < f.size(); ++i) {
        const Vec3& a = verts[f[i]];
        const Vec3& b = verts[f[(i + 1) % f.size()]];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Lies within a convex solid, which makes it a handy reference point, but it is not the centre of
// mass.
Vec3 VertexMean(const Polytope& p) {
    Vec3 c(0.0);
    for (const Vec3& v : p.verts) c += v;
    return p.verts.empty() ? c : c / double(p.verts.size());
}

}  // namespace

// Keeps the part behind the plane. Vertices within eps count as lying on it, crossed edges get a
// new vertex, and a cap closes the hole. What is left comes back empty if it has no volume.
Polytope Clip(const Polytope& p, const Plane& plane, double eps) {
    if (p.Empty()) return {};
    const size_t n = p.verts.size();
    std::vector<double> s(n);
    int inside = 0, outside = 0;
    for (size_t i = 0; i < n; ++i) {
        s[i] = plane.Distance(p.verts[i]);
        if (s[i] < -eps) ++inside;
        if (s[i] > eps) ++outside;
    }
    // Nothing sticks out, so the solid is returned unchanged. Testing this first means that a
    // solid wholly within eps of the plane is kept, not emptied.
    if (outside == 0) return p;
    if (inside == 0) return {};

    Polytope r;
    std::vector<int> remap(n, -1);
    std::vector<char> onPlane;
    for (size_t i = 0; i < n; ++i) {
        if (s[i] <= eps) {
            remap[i] = int(r.verts.size());
            r.verts.push_back(p.verts[i]);
            onPlane.push_back(s[i] >= -eps);
        }
    }
    // Two faces share an edge and walk it in opposite directions. The sorted index pair lets both
    // find the same cut vertex, so the solid stays closed.
    std::map<std::pair<int, int>, int> cuts;
    auto cutVertex = [&](int a, int b) {
        const auto key = std::minmax(a, b);
        auto it = cuts.find(key);
        if (it != cuts.end()) return it->second;
        // Distances of -1 at a and 3 at b give t = 0.25, a quarter of the way to b. The signs
        // differ, so the divisor is not zero.
        const double t = s[a] / (s[a] - s[b]);
        r.verts.push_back(p.verts[a] + t * (p.verts[b] - p.verts[a]));
        onPlane.push_back(1);
        const int id = int(r.verts.size()) - 1;
        cuts.emplace(key, id);
        return id;
    };

    std::vector<char> used;
    for (const auto& f : p.faces) {
        std::vector<int> loop;
        const size_t m = f.size();
        for (size_t k = 0; k < m; ++k) {
            const int a = f[k], b = f[(k + 1) % m];
            if (s[a] <= eps) loop.push_back(remap[a]);
            // Both ends must be clear of the eps band. An end inside the band is kept as a vertex
            // itself, and a cut beside it would nearly duplicate it.
            if ((s[a] < -eps && s[b] > eps) || (s[a] > eps && s[b] < -eps)) {
                loop.push_back(cutVertex(a, b));
            }
        }
        loop.erase(std::unique(loop.begin(), loop.end()), loop.end());
        while (loop.size() > 1 && loop.front() == loop.back()) loop.pop_back();
        if (loop.size() < 3) continue;
        bool allOn = true;
        for (int v : loop) allOn = allOn && onPlane[v];
        if (allOn) continue;  // a face lying in the plane is replaced by the cap below
        r.faces.push_back(std::move(loop));
    }

    // The cap: every retained vertex on the plane, in angular order about the plane normal.
    used.assign(r.verts.size(), 0);
    // Vertices that belonged just to dropped faces must stay out of the cap.
    for (const auto& f : r.faces) {
        for (int v : f) used[v] = 1;
    }
    std::vector<int> cap;
    Vec3 centre(0.0);
    for (size_t i = 0; i < r.verts.size(); ++i) {
        if (used[i] && onPlane[i]) {
            cap.push_back(int(i));
            centre += r.verts[i];
        }
    }
    if (cap.size() >= 3) {
        centre /= double(cap.size());
        // The helper axis must not be parallel to the normal, or the cross product vanishes: a
        // normal along x picks y instead.
        const Vec3 axis = std::fabs(plane.n.x) < 0.9 ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 u = glm::normalize(glm::cross(axis, plane.n));
        // u, v and the normal form a right-handed frame, so rising angles run counter-clockwise
        // seen from the side the normal points to, which is outside the kept part.
        const Vec3 v = glm::cross(plane.n, u);
        std::vector<std::pair<double, int>> order;
        for (int i : cap) {
            const Vec3 q = r.verts[i] - centre;
            order.emplace_back(std::atan2(glm::dot(q, v), glm::dot(q, u)), i);
        }
        std::sort(order.begin(), order.end());
        std::vector<int> loop;
        for (const auto& o : order) loop.push_back(o.second);
        r.faces.push_back(std::move(loop));
    }
    // A closed solid needs at least four faces, as a tetrahedron has.
    if (r.faces.size() < 4 || Volume(r) <= 0.0) return {};
    return r;
}

Polytope ClipAll(Polytope p, const std::vector<Plane>& planes, double eps) {
    for (const Plane& pl : planes) {
        p = Clip(p, pl, eps);
        if (p.Empty()) break;
    }
    return p;
}

// Fans each face into triangles and adds up the signed tetrahedra they form with the vertex mean.
// For a unit cube, 12 triangles at 0.5 make 6, and dividing by 6 gives 1.
double Volume(const Polytope& p) {
    if (p.Empty()) return 0.0;
    const Vec3 c = VertexMean(p);
    double vol = 0.0;
    for (const auto& f : p.faces) {
        for (size_t i = 1; i + 1 < f.size(); ++i) {
            vol +=
                glm::dot(p.verts[f[0]] - c, glm::cross(p.verts[f[i]] - c, p.verts[f[i + 1]] - c));
        }
    }
    return vol / 6.0;
}

// Averages the centres of the same tetrahedra as in Volume, weighted by signed volume; the missing
// factor of 6 cancels out. Without positive volume the vertex mean is returned.
Vec3 Centroid(const Polytope& p) {
    const Vec3 c = VertexMean(p);
    double vol = 0.0;
    Vec3 acc(0.0);
    for (const auto& f : p.faces) {
        for (size_t i = 1; i + 1 < f.size(); ++i) {
            const Vec3& a = p.verts[f[0]];
            const Vec3& b = p.verts[f[i]];
            const Vec3& d = p.verts[f[i + 1]];
            const double t = glm::dot(a - c, glm::cross(b - c, d - c));
            vol += t;
            acc += t * (a + b + d + c) * 0.25;
        }
    }
    return vol > 0.0 ? acc / vol : c;
}

// With no vertices lo stays above hi, which a caller can test for.
void Bounds(const Polytope& p, Vec3& lo, Vec3& hi) {
    lo = Vec3(1e30);
    hi = Vec3(-1e30);
    for (const Vec3& v : p.verts) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
}

// Faces without area are skipped, so plane indices need not match face indices. The offset is
// averaged over the corners to spread rounding errors.
std::vector<Plane> FacePlanes(const Polytope& p) {
    std::vector<Plane> planes;
    for (const auto& f : p.faces) {
        const Vec3 n = NewellNormal(p.verts, f);
        const double len = glm::length(n);
        if (len <= 0.0) continue;
        Plane pl;
        pl.n = n / len;
        double d = 0.0;
        for (int v : f) d += glm::dot(pl.n, p.verts[v]);
        pl.d = d / double(f.size());
        planes.push_back(pl);
    }
    return planes;
}

std::vector<Plane> HullPlanes(const std::vector<Vec3>& points) {
    std::vector<double> coords;
    coords.reserve(points.size() * 3);
    for (const Vec3& v : points) {
        coords.insert(coords.end(), {v.x, v.y, v.z});
    }
    btConvexHullComputer hull;
    // The stride is in bytes, and the two zeros turn shrinking off.
    hull.compute(coords.data(), int(3 * sizeof(double)), int(points.size()), 0, 0);
    Polytope p;
    // The hull computer works in single precision; take its topology but the exact input
    // points, so that parts sharing a face get the very same plane.
    for (int i = 0; i < hull.vertices.size(); ++i) {
        const btVector3& hv = hull.vertices[i];
        const Vec3 v(hv.x(), hv.y(), hv.z());
        Vec3 best = v;
        double bestDist = 1e30;
        for (const Vec3& q : points) {
            const double dist = glm::length(q - v);
            if (dist < bestDist) {
                bestDist = dist;
                best = q;
            }
        }
        p.verts.push_back(best);
    }
    for (int i = 0; i < hull.faces.size(); ++i) {
        std::vector<int> loop;
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[i]];
        const btConvexHullComputer::Edge* e = first;
        do {
            loop.push_back(e->getSourceVertex());
            // The size check ends the walk even if the edges never lead back to the first one.
            e = e->getNextEdgeOfFace();
        } while (e != first && loop.size() <= p.verts.size());
        p.faces.push_back(std::move(loop));
    }
    // Orient every plane away from the hull's middle whatever order the hull gave.
    const Vec3 mid = VertexMean(p);
    std::vector<Plane> planes = FacePlanes(p);
    for (Plane& pl : planes) {
        // Negating both n and d describes the same plane facing the other way.
        if (pl.Distance(mid) > 0.0) {
            pl.n = -pl.n;
            pl.d = -pl.d;
        }
    }
    return planes;
}

// Points up to eps outside still count as inside, and an empty plane list accepts every point.
bool Inside(const std::vector<Plane>& planes, const Vec3& p, double eps) {
    for (const Plane& pl : planes) {
        if (pl.Distance(p) > eps) return false;
    }
    return true;
}

// The distance from the centroid to the nearest face plane: 0.5 for a unit cube. Distances are
// negated because the inside is negative.
double CentroidDepth(const Polytope& p) {
    if (p.Empty()) return 0.0;
    const Vec3 c = Centroid(p);
    double depth = 1e30;
    for (const Plane& pl : FacePlanes(p)) depth = std::min(depth, -pl.Distance(c));
    return depth;
}

// Shifts the vertices by -offset, merges those closer than the weld distance, and fans each face
// into triangles that share one flat normal.
TriMesh ToMesh(const Polytope& p, const Vec3& offset) {
    TriMesh mesh;
    const double weld = 1e-7;
    std::vector<int> remap(p.verts.size(), -1);
    for (size_t i = 0; i < p.verts.size(); ++i) {
        for (size_t j = 0; j < mesh.verts.size(); ++j) {
            if (glm::length(mesh.verts[j] - (p.verts[i] - offset)) < weld) {
                remap[i] = int(j);
                break;
            }
        }
        if (remap[i] < 0) {
            remap[i] = int(mesh.verts.size());
            mesh.verts.push_back(p.verts[i] - offset);
        }
    }
    for (const auto& f : p.faces) {
        std::vector<int> loop;
        for (int v : f) loop.push_back(remap[v]);
        // Welding can make neighbours in a loop equal, so repeats are removed, also across its
        // end, and a face left with fewer than three corners is dropped.
        loop.erase(std::unique(loop.begin(), loop.end()), loop.end());
        while (loop.size() > 1 && loop.front() == loop.back()) loop.pop_back();
        if (loop.size() < 3) continue;
        const Vec3 n = NewellNormal(mesh.verts, loop);
        const double area2 = glm::length(n);
        if (area2 < 1e-12) continue;
        mesh.normals.push_back(n / area2);
        const int ni = int(mesh.normals.size()) - 1;
        for (size_t i = 1; i + 1 < loop.size(); ++i) {
            const Vec3& a = mesh.verts[loop[0]];
            const Vec3 t = glm::cross(mesh.verts[loop[i]] - a, mesh.verts[loop[i + 1]] - a);
            if (glm::length(t) < 1e-14) continue;  // collinear run along an edge
            mesh.tris.push_back({{loop[0], loop[i], loop[i + 1]}, ni});
        }
    }
    // Drop vertices no triangle uses.
    std::vector<int> keep(mesh.verts.size(), -1);
    std::vector<Vec3> verts;
    // Numbers vertices in order of first use and rewrites the triangle indices in place, so verts
    // and tris must be replaced together.
    for (auto& t : mesh.tris) {
        for (int& v : t.v) {
            if (keep[v] < 0) {
                keep[v] = int(verts.size());
                verts.push_back(mesh.verts[v]);
            }
            v = keep[v];
        }
    }
    mesh.verts = std::move(verts);
    return mesh;
}

}  // namespace frac
