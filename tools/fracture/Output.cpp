/*
 * Turns triangle meshes into files: WriteObj prints them as text into one OBJ, and WritePreview
 * draws them in software into one PNG. The preview handles each panel on its own, fitting a camera
 * to the panel's contents and then projecting, shading and depth-testing its triangles. All panels
 * share one colour buffer and one depth buffer, laid side by side. Meshes are read through the
 * pointers in the items, which must be set and stay alive during the call.
 */
#include "Output.h"

#include <stb_image_write.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace frac {

bool WriteObj(const std::filesystem::path& path, const std::vector<TriMesh>& meshes,
              const std::string& comment) {
    std::filesystem::create_directories(path.parent_path());
    FILE* f = std::fopen(path.string().c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "fracture: cannot write %s\n", path.string().c_str());
        return false;
    }
    std::fprintf(f, "# %s\n", comment.c_str());
    // OBJ indices start at 1 and run on through the whole file, with separate counts for vertices
    // and normals. If the first mesh has 8 vertices and 6 normals, index 0 of the second is
    // written as 9 for a vertex and 7 for a normal.
    int vBase = 1, nBase = 1;
    auto num = [](double x) { return std::fabs(x) < 5e-6 ? 0.0 : x; };  // no "-0.00000"
    for (const TriMesh& m : meshes) {
        for (const Vec3& v : m.verts) {
            std::fprintf(f, "v %.5f %.5f %.5f\n", num(v.x), num(v.y), num(v.z));
        }
        for (const Vec3& n : m.normals) {
            std::fprintf(f, "vn %.4f %.4f %.4f\n", num(n.x), num(n.y), num(n.z));
        }
        for (const TriMesh::Tri& t : m.tris) {
            std::fprintf(f, "f %d//%d %d//%d %d//%d\n", t.v[0] + vBase, t.n + nBase, t.v[1] + vBase,
                         t.n + nBase, t.v[2] + vBase, t.n + nBase);
        }
        vBase += int(m.verts.size());
        nBase += int(m.normals.size());
    }
    // Output is buffered, so a failure such as a full disk may only show when fclose flushes it.
    const bool ok = std::fclose(f) == 0;
    if (!ok) std::fprintf(stderr, "fracture: error writing %s\n", path.string().c_str());
    return ok;
}

namespace {

struct Camera {
    Vec3 eye, right, up, forward;
    double focal;
    // Returns pixel x and y in x and y, and the distance along forward in z for the depth test. It
    // divides by that distance, so p must lie in front of the eye.
    Vec3 Project(const Vec3& p, int size) const {
        const Vec3 q = p - eye;
        const double z = glm::dot(q, forward);
        const double s = focal * size / z;
        return Vec3(size * 0.5 + glm::dot(q, right) * s, size * 0.5 - glm::dot(q, up) * s, z);
    }
};

}  // namespace

bool WritePreview(const std::filesystem::path& path,
                  const std::vector<std::vector<PreviewItem>>& panels, int panelSize) {
    const int w = panelSize * int(panels.size()), h = panelSize;
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    std::vector<double> depth(size_t(w) * h, std::numeric_limits<double>::max());
    // Pastel sky gradient behind everything.
    for (int y = 0; y < h; ++y) {
        const double t = double(y) / h;
        const Vec3 c = glm::mix(Vec3(0.72, 0.84, 0.97), Vec3(0.99, 0.92, 0.86), t);
        for (int x = 0; x < w; ++x) {
            for (int k = 0; k < 3; ++k)
                rgb[(size_t(y) * w + x) * 3 + k] = (unsigned char)(c[k] * 255);
        }
    }
    const Vec3 key = glm::normalize(Vec3(0.5, 0.8, 0.6)),
               fill = glm::normalize(Vec3(-0.7, 0.2, 0.3));
    for (size_t pi = 0; pi < panels.size(); ++pi) {
        // Frame the panel's contents.
        Vec3 lo(1e30), hi(-1e30);
        for (const PreviewItem& it : panels[pi]) {
            for (const Vec3& v : it.mesh->verts) {
                lo = glm::min(lo, v + it.offset);
                hi = glm::max(hi, v + it.offset);
            }
        }
        const Vec3 centre = 0.5 * (lo + hi);
        const double radius = 0.5 * glm::length(hi - lo);
        Camera cam;
        cam.forward = glm::normalize(Vec3(-0.45, -0.3, -1.0));
        // All vertices lie within radius of centre, so from 3.2 radii away their depths run from
        // 2.2 to 4.2 radii and stay positive. With focal 1.45 a radius at the centre's depth spans
        // 1.45 / 3.2, about 0.45 of the panel, which leaves a small margin.
        cam.eye = centre - cam.forward * (radius * 3.2);
        cam.right = glm::normalize(glm::cross(cam.forward, Vec3(0, 1, 0)));
        cam.up = glm::cross(cam.right, cam.forward);
        cam.focal = 1.45;
        const int x0 = int(pi) * panelSize;
        for (const PreviewItem& it : panels[pi]) {
            const TriMesh& m = *it.mesh;
            for (const TriMesh::Tri& t : m.tris) {
                const Vec3 n = m.normals[t.n];
                // The constant 0.32 keeps faces turned from both lights visible. A normal equal to
                // key gets 0.32 + 0.62 = 0.94, as fill points slightly away from it.
                const double light = 0.32 + 0.62 * std::max(0.0, glm::dot(n, key)) +
                                     0.18 * std::max(0.0, glm::dot(n, fill));
                const Vec3 col = glm::clamp(it.color * light, Vec3(0.0), Vec3(1.0));
                Vec3 p[3];
                for (int k = 0; k < 3; ++k)
                    p[k] = cam.Project(m.verts[t.v[k]] + it.offset, panelSize);
                const double area =
                    (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
                // Outward faces run counter-clockwise, which turns negative once y is flipped.
                // Dropping zero as well keeps edge-on triangles out of the divisions by area
                // below.
                if (area >= 0.0) continue;  // back face (screen y points down)
                // Clamping to the panel's own pixels keeps a triangle from spilling into the
                // neighbouring panel.
                const int minX = std::max(0, int(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
                const int maxX =
                    std::min(panelSize - 1, int(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
                const int minY = std::max(0, int(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
                const int maxY =
                    std::min(h - 1, int(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
                for (int y = minY; y <= maxY; ++y) {
                    for (int x = minX; x <= maxX; ++x) {
                        const double px = x + 0.5, py = y + 0.5;
                        // Weights of the three corners at the pixel centre. Dividing by the signed
                        // area makes them positive inside, although area itself is negative here.
                        const double w0 =
                            ((p[1].x - px) * (p[2].y - py) - (p[2].x - px) * (p[1].y - py)) / area;
                        const double w1 =
                            ((p[2].x - px) * (p[0].y - py) - (p[0].x - px) * (p[2].y - py)) / area;
                        const double w2 = 1.0 - w0 - w1;
                        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                        const double z = w0 * p[0].z + w1 * p[1].z + w2 * p[2].z;
                        // Rows span all panels, so x0 shifts to this one: with two panels of 360,
                        // pixel (5, 2) of the second is 2 * 720 + 360 + 5 = 1805.
                        const size_t idx = size_t(y) * w + x0 + x;
                        if (z >= depth[idx]) continue;
                        depth[idx] = z;
                        for (int k = 0; k < 3; ++k)
                            rgb[idx * 3 + k] = (unsigned char)(col[k] * 255);
                    }
                }
            }
        }
    }
    std::filesystem::create_directories(path.parent_path());
    return stbi_write_png(path.string().c_str(), w, h, 3, rgb.data(), w * 3) != 0;
}

}  // namespace frac
