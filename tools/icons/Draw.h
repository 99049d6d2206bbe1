#pragma once
// The icon tool's drawing kit: signed-distance shapes (pixels, negative inside, y up about the
// picture's centre), an RGBA image painted from them with anti-aliased coverage, and the
// writers of sprite folders and atlases.

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace icons {

using glm::dvec2;
using glm::dvec4;

constexpr double kPi = 3.14159265358979323846;

// ---- signed distances (pixels; negative inside), coordinates y up about the centre ----

// A disc of radius r about the origin.
double SdCircle(dvec2 p, double r);
// A rectangle of half-size `half` about the origin, its corners rounded by r.
double SdRoundRect(dvec2 p, dvec2 half, double r);
// Distance to the segment from a to b (thicken it by subtracting a half-width).
double SdSegment(dvec2 p, dvec2 a, dvec2 b);
// Convex polygon (counter-clockwise), exact both ways: inside, the largest of the distances
// to the edges' lines; outside, the distance to the nearest edge, so rounding by subtracting
// a few pixels gives round corners.
double SdConvex(dvec2 p, const std::vector<dvec2>& poly);
// Exact star with five points (outer radius r, inner/outer ratio rf), by its symmetry.
double SdStar5(dvec2 p, double r, double rf);
// Pixel coverage (0..1) of a shape at distance d: a one-pixel anti-aliased edge.
double Cover(double d);
// The settings gear: eight teeth round a ring, about 112 px across.
double SdGear(dvec2 p);

// ---- images ----

struct Image {
    int w, h;
    std::vector<dvec4> px;  // straight RGBA, 0..1
    Image(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_, dvec4(1.0, 1.0, 1.0, 0.0)) {}

    // Paints colour(p) with coverage from the distance field, "over" what is there.
    void Paint(const std::function<double(dvec2)>& sd, const std::function<dvec4(dvec2)>& color,
               double soft = 0.0) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const dvec2 p(x + 0.5 - w * 0.5, h * 0.5 - (y + 0.5));
                const double d = sd(p);
                double a = Cover(d);
                if (soft > 0.0) {
                    const double t = std::clamp(0.5 - d / soft, 0.0, 1.0);
                    a = t * t * (3.0 - 2.0 * t);  // smooth falloff for shadows
                }
                if (a <= 0.0) continue;
                const dvec4 c = color(p);
                const double sa = c.a * a;
                dvec4& dst = px[size_t(y) * w + x];
                const double oa = sa + dst.a * (1.0 - sa);
                if (oa <= 0.0) continue;
                const glm::dvec3 rgb =
                    (glm::dvec3(c) * sa + glm::dvec3(dst) * dst.a * (1.0 - sa)) / oa;
                dst = dvec4(rgb, oa);
            }
        }
    }
    void Paint(const std::function<double(dvec2)>& sd, dvec4 c, double soft = 0.0) {
        Paint(
            sd, [c](dvec2) { return c; }, soft);
    }
};

// A colour from straight (not premultiplied) components, 0..1.
dvec4 Rgba(double r, double g, double b, double a = 1.0);

// Vertical gradient from top colour to bottom colour across half-height hh.
std::function<dvec4(dvec2)> Vertical(dvec4 top, dvec4 bottom, double hh);

// A named picture with its 9-slice border [left, bottom, right, top] in pixels and whether
// the image's tint colours it.
struct Sprite {
    std::string name;
    Image image;
    std::array<int, 4> border{0, 0, 0, 0};
    bool tint = true;
};

// Writes the sprites as PNGs into the resource folder `folder` below `root`, with its
// sprites.json; false (and a line on stderr) when a file cannot be written.
bool WriteSet(const std::filesystem::path& root, const std::string& folder,
              const std::vector<Sprite>& sprites);
// Packs the sprites side by side into one picture with 2 px gaps and writes
// assets/Resources/UI/<name>.png and <name>.atlas.json below `root`; false on a write failure.
bool WriteAtlas(const std::filesystem::path& root, const std::string& name,
                const std::vector<Sprite>& sprites);

}  // namespace icons
