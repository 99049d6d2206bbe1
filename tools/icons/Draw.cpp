/*
 * Defines icon shapes as distance formulas and saves finished pictures with JSON descriptions. A
 * shape function takes a point and returns its distance, so shapes combine arithmetically: min
 * joins two, and max with a negated distance cuts one out. Image::Paint turns the distances into
 * opacity through Cover and fills with a fixed colour or a function such as the one from Vertical.
 * WriteSet and WriteAtlas then take the painted sprites, and both convert the pixels to bytes
 * through WritePng.
 */
#include "Draw.h"

#include <stb_image_write.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace icons {

// ---- signed distances (pixels; negative inside), coordinates y up about the centre ----

double SdCircle(dvec2 p, double r) {
    return glm::length(p) - r;
}

// Shrinks the box by r, measures to that core, then takes r off again, so r must not exceed either
// half-size. With half (12, 12), r 4 and p (12, 0), q is (4, -8) and the result is 4 + 0 - 4 = 0,
// exactly on the edge.
double SdRoundRect(dvec2 p, dvec2 half, double r) {
    const dvec2 q = glm::abs(p) - half + dvec2(r);
    return glm::length(glm::max(q, dvec2(0.0))) + std::min(std::max(q.x, q.y), 0.0) - r;
}

// Projects p onto the line and clamps to the ends, which gives round caps. The points a and b must
// differ, or the division is by zero.
double SdSegment(dvec2 p, dvec2 a, dvec2 b) {
    const dvec2 pa = p - a, ba = b - a;
    const double h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0, 1.0);
    return glm::length(pa - ba * h);
}

double SdConvex(dvec2 p, const std::vector<dvec2>& poly) {
    double d = -1e30;
    for (size_t i = 0; i < poly.size(); ++i) {
        const dvec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        // Neighbouring points must be distinct, since a zero-length edge has no direction to
        // normalize.
        const dvec2 e = glm::normalize(b - a);
        const dvec2 n(e.y, -e.x);  // outward for counter-clockwise order
        d = std::max(d, glm::dot(p - a, n));
    }
    // Outside, the true distance is to the nearest edge (a corner's vertex included).
    if (d > 0.0) {
        double edge = 1e30;
        for (size_t i = 0; i < poly.size(); ++i) {
            edge = std::min(edge, SdSegment(p, poly[i], poly[(i + 1) % poly.size()]));
        }
        return edge;
    }
    return d;
}

// Exact star with five points (outer radius r, inner/outer ratio rf), by its symmetry.
double SdStar5(dvec2 p, double r, double rf) {
    const dvec2 k1(0.809016994375, -0.587785252292);
    const dvec2 k2(-k1.x, k1.y);
    // These four steps mirror the point into one sector holding half of the top spike, so a single
    // edge stands for all ten. The second fabs is needed because the reflections can land left of
    // the axis.
    p.x = std::fabs(p.x);
    p -= 2.0 * std::max(glm::dot(k1, p), 0.0) * k1;
    p -= 2.0 * std::max(glm::dot(k2, p), 0.0) * k2;
    p.x = std::fabs(p.x);
    p.y -= r;
    // With the tip now at the origin, ba times r leads to the inner corner, which is why h runs up
    // to r and not 1.
    const dvec2 ba = rf * dvec2(-k1.y, k1.x) - dvec2(0, 1);
    const double h = std::clamp(glm::dot(p, ba) / glm::dot(ba, ba), 0.0, r);
    return glm::length(p - ba * h) * ((p.y * ba.x - p.x * ba.y) < 0.0 ? -1.0 : 1.0);
}

// A distance of -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0, so the edge is one pixel wide only if
// distances are in pixels.
double Cover(double d) {
    return std::clamp(0.5 - d, 0.0, 1.0);
}

double SdGear(dvec2 p) {
    double d = SdCircle(p, 38);
    for (int i = 0; i < 8; ++i) {
        const double a = kPi * i / 4.0;
        // Turns the point back by the tooth's angle, so one tooth on the x axis serves all eight.
        // It spans x 32 to 56 and so overlaps the disc of radius 38.
        const dvec2 q(std::cos(a) * p.x + std::sin(a) * p.y,
                      -std::sin(a) * p.x + std::cos(a) * p.y);
        d = std::min(d, SdRoundRect(q - dvec2(44, 0), {12, 12}, 4));
    }
    return std::max(d, -SdCircle(p, 17));
}

dvec4 Rgba(double r, double g, double b, double a) {
    return {r, g, b, a};
}

// Vertical gradient from top colour to bottom colour across half-height hh.
std::function<dvec4(dvec2)> Vertical(dvec4 top, dvec4 bottom, double hh) {
    // Captures by value, because the returned function outlives these parameters. Heights beyond
    // hh either way keep the end colour.
    return
        [=](dvec2 p) { return glm::mix(bottom, top, std::clamp(0.5 + 0.5 * p.y / hh, 0.0, 1.0)); };
}

namespace {

bool WritePng(const fs::path& path, const Image& img) {
    std::vector<unsigned char> rgba(size_t(img.w) * img.h * 4);
    for (size_t i = 0; i < img.px.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            rgba[i * 4 + k] =
                (unsigned char)std::lround(std::clamp(img.px[i][k], 0.0, 1.0) * 255.0);
        }
        // Fully transparent pixels become white, so texture filtering does not pull a dark fringe
        // into the edges.
        if (rgba[i * 4 + 3] == 0) rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
    }
    return stbi_write_png(path.string().c_str(), img.w, img.h, 4, rgba.data(), img.w * 4) != 0;
}

}  // namespace

// Writes the sprites as PNGs into the resource folder `folder` with its sprites.json.
bool WriteSet(const fs::path& root, const std::string& folder, const std::vector<Sprite>& sprites) {
    const fs::path dir = root / "assets/Resources" / folder;
    fs::create_directories(dir);
    bool ok = true;
    Json list = Json::array();
    for (const Sprite& s : sprites) {
        const fs::path path = dir / (s.name + ".png");
        if (!WritePng(path, s.image)) {
            std::fprintf(stderr, "icons: cannot write %s\n", path.string().c_str());
            ok = false;
            // A failed sprite is left out of the manifest, while the remaining ones are still
            // written.
            continue;
        }
        std::printf("%s/%-16s %4d x %-4d %6ju bytes\n", folder.c_str(), s.name.c_str(), s.image.w,
                    s.image.h, fs::file_size(path));
        list.push_back({{"name", s.name},
                        {"path", folder + "/" + s.name},
                        {"size", {s.image.w, s.image.h}},
                        {"border", s.border},
                        {"tint", s.tint}});
    }
    Json manifest = {{"canvas", {1080, 1920}}, {"pixelsPerUnit", 2}, {"sprites", list}};
    std::ofstream out(dir / "sprites.json");
    out << manifest.dump(1) << "\n";
    if (!out) {
        std::fprintf(stderr, "icons: cannot write %s/sprites.json\n", folder.c_str());
        ok = false;
    }
    return ok;
}

// Packs the sprites side by side into one picture with 2 px gaps and writes
// assets/Resources/UI/<name>.png and <name>.atlas.json (the sprite lookups by name read it).
bool WriteAtlas(const fs::path& root, const std::string& name, const std::vector<Sprite>& sprites) {
    int w = 0, h = 0;
    for (const Sprite& s : sprites) {
        // The gap also follows the last sprite: widths 56 and 100 give a sheet 160 wide, with
        // sprites at x 0 and 58.
        w += s.image.w + 2;
        h = std::max(h, s.image.h);
    }
    // An empty list still gives a valid picture of one pixel.
    Image sheet(std::max(1, w), std::max(1, h));
    Json entries = Json::object();
    int x = 0;
    for (const Sprite& s : sprites) {
        // Sprites are aligned to row 0, the top row. Gaps and the space under shorter sprites keep
        // the transparent white of a new Image.
        for (int yy = 0; yy < s.image.h; ++yy)
            for (int xx = 0; xx < s.image.w; ++xx)
                sheet.px[size_t(yy) * sheet.w + x + xx] = s.image.px[size_t(yy) * s.image.w + xx];
        entries[s.name] = {{"rect", {x, 0, s.image.w, s.image.h}}, {"border", s.border}};
        x += s.image.w + 2;
    }
    const fs::path dir = root / "assets/Resources/UI";
    fs::create_directories(dir);
    // Stops before the JSON, so no new atlas description is written for a picture that failed.
    if (!WritePng(dir / (name + ".png"), sheet)) {
        std::fprintf(stderr, "icons: cannot write UI/%s.png\n", name.c_str());
        return false;
    }
    Json atlas = {{"image", name + ".png"}, {"pixelsPerUnit", 2}, {"sprites", entries}};
    std::ofstream out(dir / (name + ".atlas.json"));
    out << atlas.dump(1) << "\n";
    std::printf("UI/%-16s atlas of %zu sprites, %d x %d\n", name.c_str(), sprites.size(), sheet.w,
                sheet.h);
    return bool(out);
}

}  // namespace icons
