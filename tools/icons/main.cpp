// crumble-icons: draws the UI sprites as anti-aliased signed-distance shapes into
// assets/Resources/GameTexture/ui/<name>.png and lists them in sprites.json there.
//
// Usage: crumble-icons [--root DIR]   (default: the source tree this was built from)
// Deterministic; the output is committed and the build never runs this.
//
// Sprites are drawn at 2 pixels per unit of the 1080 x 1920 reference canvas
// ("pixelsPerUnit": 2 in sprites.json): show a 256 px star as 128 canvas units. White
// sprites ("tint": true) are meant to be coloured by the image's tint; their shading (a
// darker lip, a highlight) is in grey so that tinting keeps it. "border" is the 9-slice
// border in pixels [left, bottom, right, top] (zero when the sprite does not stretch).
//
// sprites.json: { "canvas": [1080, 1920], "pixelsPerUnit": 2, "sprites": [ { "name": ...,
//   "path": "GameTexture/ui/<name>" (resource path), "size": [w, h], "border": [l, b, r, t],
//   "tint": bool } ] }

#include <stb_image_write.h>

#include <nlohmann/json.hpp>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using glm::dvec2;
using glm::dvec4;
using Json = nlohmann::ordered_json;

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- signed distances (pixels; negative inside), coordinates y up about the centre ----

double SdCircle(dvec2 p, double r) {
    return glm::length(p) - r;
}

double SdRoundRect(dvec2 p, dvec2 half, double r) {
    const dvec2 q = glm::abs(p) - half + dvec2(r);
    return glm::length(glm::max(q, dvec2(0.0))) + std::min(std::max(q.x, q.y), 0.0) - r;
}

double SdSegment(dvec2 p, dvec2 a, dvec2 b) {
    const dvec2 pa = p - a, ba = b - a;
    const double h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0, 1.0);
    return glm::length(pa - ba * h);
}

// Convex polygon (counter-clockwise): exact outside distance is not needed, a max of edge
// distances is enough for 1-pixel anti-aliasing and for rounding by a few pixels.
double SdConvex(dvec2 p, const std::vector<dvec2>& poly) {
    double d = -1e30;
    for (size_t i = 0; i < poly.size(); ++i) {
        const dvec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const dvec2 e = glm::normalize(b - a);
        const dvec2 n(e.y, -e.x);  // outward for counter-clockwise order
        d = std::max(d, glm::dot(p - a, n));
    }
    // Outside a corner the true distance is to the vertex.
    double corner = 1e30;
    bool outsideAll = d > 0.0;
    if (outsideAll) {
        for (const dvec2& v : poly) corner = std::min(corner, glm::length(p - v));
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
    p.x = std::fabs(p.x);
    p -= 2.0 * std::max(glm::dot(k1, p), 0.0) * k1;
    p -= 2.0 * std::max(glm::dot(k2, p), 0.0) * k2;
    p.x = std::fabs(p.x);
    p.y -= r;
    const dvec2 ba = rf * dvec2(-k1.y, k1.x) - dvec2(0, 1);
    const double h = std::clamp(glm::dot(p, ba) / glm::dot(ba, ba), 0.0, r);
    return glm::length(p - ba * h) * ((p.y * ba.x - p.x * ba.y) < 0.0 ? -1.0 : 1.0);
}

double Cover(double d) {
    return std::clamp(0.5 - d, 0.0, 1.0);
}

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

dvec4 Rgba(double r, double g, double b, double a = 1.0) {
    return {r, g, b, a};
}

// Vertical gradient from top colour to bottom colour across half-height hh.
std::function<dvec4(dvec2)> Vertical(dvec4 top, dvec4 bottom, double hh) {
    return
        [=](dvec2 p) { return glm::mix(bottom, top, std::clamp(0.5 + 0.5 * p.y / hh, 0.0, 1.0)); };
}

struct Sprite {
    std::string name;
    Image image;
    std::array<int, 4> border{0, 0, 0, 0};
    bool tint = true;
};

// ---- the sprites ----

Sprite RoundedButton() {
    // White body on a grey lip: tinted, it reads as a chunky pressable button.
    Sprite s{"button_rounded", Image(192, 192), {64, 72, 64, 64}, true};
    const double r = 56;
    s.image.Paint(
        [&](dvec2 p) {
            return SdRoundRect(p - dvec2(0, -6), {92, 88}, r);
        },
        Rgba(0.62, 0.62, 0.66));
    s.image.Paint(
        [&](dvec2 p) {
            return SdRoundRect(p - dvec2(0, 4), {92, 86}, r);
        },
        Vertical(Rgba(1, 1, 1), Rgba(0.90, 0.90, 0.92), 86));
    // Soft top highlight band.
    s.image.Paint(
        [&](dvec2 p) {
            return SdRoundRect(p - dvec2(0, 52), {72, 22}, 22);
        },
        Rgba(1, 1, 1, 0.55));
    return s;
}

Sprite RoundButton() {
    Sprite s{"button_round", Image(256, 256), {0, 0, 0, 0}, true};
    s.image.Paint([](dvec2 p) { return SdCircle(p - dvec2(0, -7), 118); }, Rgba(0.62, 0.62, 0.66));
    s.image.Paint([](dvec2 p) { return SdCircle(p - dvec2(0, 5), 116); },
                  Vertical(Rgba(1, 1, 1), Rgba(0.88, 0.88, 0.91), 116));
    s.image.Paint(
        [](dvec2 p) {
            return SdRoundRect(p - dvec2(0, 62), {62, 26}, 26);
        },
        Rgba(1, 1, 1, 0.5));
    return s;
}

Sprite Star(bool filled) {
    Sprite s{filled ? "star_filled" : "star_empty", Image(256, 256), {0, 0, 0, 0}, false};
    const double R = 118, rf = 0.5, round = 10;
    auto star = [=](double grow) {
        return [=](dvec2 p) { return SdStar5(p - dvec2(0, -6), R - round, rf) - round - grow; };
    };
    if (filled) {
        s.image.Paint(star(0), Rgba(0.86, 0.47, 0.05));  // orange rim
        s.image.Paint(star(-8), Vertical(Rgba(1.0, 0.90, 0.36), Rgba(0.99, 0.66, 0.10), 110));
        // Gloss on the upper half.
        s.image.Paint([=](dvec2 p) { return std::max(star(-20)(p), -(p.y - 8)); },
                      Rgba(1.0, 0.97, 0.75, 0.55));
    } else {
        s.image.Paint(star(0), Rgba(0.36, 0.37, 0.43, 0.9));
        s.image.Paint(star(-8),
                      Vertical(Rgba(0.62, 0.63, 0.69, 0.9), Rgba(0.50, 0.51, 0.57, 0.9), 110));
    }
    return s;
}

Sprite ProgressBackground() {
    Sprite s{"progress_bg", Image(128, 72), {36, 36, 36, 36}, false};
    s.image.Paint(
        [](dvec2 p) {
            return SdRoundRect(p, {62, 34}, 34);
        },
        Rgba(0.12, 0.14, 0.22, 0.55));
    s.image.Paint(
        [](dvec2 p) {
            return SdRoundRect(p - dvec2(0, -2), {56, 28}, 28);
        },
        Rgba(0.05, 0.06, 0.12, 0.35));
    return s;
}

Sprite ProgressFill() {
    Sprite s{"progress_fill", Image(112, 56), {28, 28, 28, 28}, true};
    s.image.Paint(
        [](dvec2 p) {
            return SdRoundRect(p, {54, 26}, 26);
        },
        Vertical(Rgba(1, 1, 1), Rgba(0.82, 0.82, 0.86), 26));
    s.image.Paint(
        [](dvec2 p) {
            return SdRoundRect(p - dvec2(0, 12), {40, 6}, 6);
        },
        Rgba(1, 1, 1, 0.7));
    return s;
}

Sprite Circle() {
    Sprite s{"circle_white", Image(128, 128), {0, 0, 0, 0}, true};
    s.image.Paint([](dvec2 p) { return SdCircle(p, 62); }, Rgba(1, 1, 1));
    return s;
}

Sprite Coin() {
    Sprite s{"coin", Image(128, 128), {0, 0, 0, 0}, false};
    s.image.Paint([](dvec2 p) { return SdCircle(p - dvec2(0, -3), 60); }, Rgba(0.78, 0.45, 0.05));
    s.image.Paint([](dvec2 p) { return SdCircle(p - dvec2(0, 2), 58); },
                  Vertical(Rgba(1.0, 0.88, 0.35), Rgba(0.97, 0.62, 0.10), 58));
    s.image.Paint([](dvec2 p) { return std::fabs(SdCircle(p - dvec2(0, 2), 44)) - 3; },
                  Rgba(0.88, 0.55, 0.08, 0.9));
    s.image.Paint([](dvec2 p) { return SdStar5(p - dvec2(0, 1), 26, 0.5) - 3; },
                  Rgba(0.86, 0.52, 0.06));
    s.image.Paint([](dvec2 p) { return SdStar5(p - dvec2(0, 3), 24, 0.5) - 3; },
                  Rgba(1.0, 0.93, 0.55));
    return s;
}

double SdGear(dvec2 p) {
    double d = SdCircle(p, 38);
    for (int i = 0; i < 8; ++i) {
        const double a = kPi * i / 4.0;
        const dvec2 q(std::cos(a) * p.x + std::sin(a) * p.y,
                      -std::sin(a) * p.x + std::cos(a) * p.y);
        d = std::min(d, SdRoundRect(q - dvec2(44, 0), {12, 12}, 4));
    }
    return std::max(d, -SdCircle(p, 17));
}

Sprite Icon(const std::string& name, const std::function<double(dvec2)>& sd) {
    Sprite s{name, Image(128, 128), {0, 0, 0, 0}, true};
    s.image.Paint(sd, Rgba(1, 1, 1));
    return s;
}

double SdPlay(dvec2 p) {
    return SdConvex(p, {{-26, -40}, {44, 0}, {-26, 40}}) - 8;
}

double SdRetry(dvec2 p) {
    // A ring open between 40 and 100 degrees, turning clockwise, with its arrow head at the
    // 100-degree end pointing into the gap.
    const double R = 34, w = 9;
    const double lo = 40.0 * kPi / 180.0, hi = 100.0 * kPi / 180.0;
    const double a = std::atan2(p.y, p.x);
    const dvec2 e0 = R * dvec2(std::cos(lo), std::sin(lo));
    const dvec2 e1 = R * dvec2(std::cos(hi), std::sin(hi));
    double d = (a > lo && a < hi) ? std::min(SdCircle(p - e0, w), SdCircle(p - e1, w))
                                  : std::fabs(SdCircle(p, R)) - w;
    const dvec2 t(std::sin(hi), -std::cos(hi));  // clockwise tangent at the end
    const dvec2 radial = e1 / R;
    const dvec2 base = e1 - 4.0 * t;
    const double head =
        SdConvex(p, {base - radial * 24.0, base + t * 30.0, base + radial * 24.0}) - 3;
    return std::min(d, head);
}

double SdNext(dvec2 p) {
    const double shaft = SdRoundRect(p - dvec2(-14, 0), {26, 13}, 8);
    const double head = SdConvex(p, {{2, -34}, {40, 0}, {2, 34}}) - 6;
    return std::min(shaft, head);
}

double SdPause(dvec2 p) {
    return std::min(SdRoundRect(p - dvec2(-20, 0), {12, 40}, 8),
                    SdRoundRect(p - dvec2(20, 0), {12, 40}, 8));
}

Sprite RoundShadow() {
    Sprite s{"shadow_round", Image(128, 128), {0, 0, 0, 0}, false};
    s.image.Paint([](dvec2 p) { return SdCircle(p, 34); }, Rgba(0, 0, 0, 0.45), 56.0);
    return s;
}

Sprite PanelShadow() {
    Sprite s{"shadow_panel", Image(192, 192), {80, 80, 80, 80}, false};
    s.image.Paint([](dvec2 p) { return SdRoundRect(p, {64, 64}, 40); }, Rgba(0, 0, 0, 0.4), 56.0);
    return s;
}

Sprite Panel() {
    Sprite s{"panel_bg", Image(192, 192), {64, 64, 64, 64}, true};
    s.image.Paint([](dvec2 p) { return SdRoundRect(p, {94, 94}, 56); }, Rgba(0.84, 0.84, 0.88));
    s.image.Paint(
        [](dvec2 p) {
            return SdRoundRect(p - dvec2(0, 2), {88, 88}, 50);
        },
        Vertical(Rgba(1, 1, 1), Rgba(0.95, 0.95, 0.97), 88));
    return s;
}

bool WritePng(const fs::path& path, const Image& img) {
    std::vector<unsigned char> rgba(size_t(img.w) * img.h * 4);
    for (size_t i = 0; i < img.px.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            rgba[i * 4 + k] =
                (unsigned char)std::lround(std::clamp(img.px[i][k], 0.0, 1.0) * 255.0);
        }
        if (rgba[i * 4 + 3] == 0) rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
    }
    return stbi_write_png(path.string().c_str(), img.w, img.h, 4, rgba.data(), img.w * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path root = CRUMBLE_SOURCE_DIR;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--root") && i + 1 < argc) {
            root = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--root DIR]\n", argv[0]);
            return 2;
        }
    }
    std::vector<Sprite> sprites;
    sprites.push_back(RoundedButton());
    sprites.push_back(RoundButton());
    sprites.push_back(Star(true));
    sprites.push_back(Star(false));
    sprites.push_back(ProgressBackground());
    sprites.push_back(ProgressFill());
    sprites.push_back(Circle());
    sprites.push_back(Coin());
    sprites.push_back(Icon("icon_settings", SdGear));
    sprites.push_back(Icon("icon_play", SdPlay));
    sprites.push_back(Icon("icon_retry", SdRetry));
    sprites.push_back(Icon("icon_next", SdNext));
    sprites.push_back(Icon("icon_pause", SdPause));
    sprites.push_back(RoundShadow());
    sprites.push_back(PanelShadow());
    sprites.push_back(Panel());

    const fs::path dir = root / "assets/Resources/GameTexture/ui";
    fs::create_directories(dir);
    bool ok = true;
    Json list = Json::array();
    for (const Sprite& s : sprites) {
        const fs::path path = dir / (s.name + ".png");
        if (!WritePng(path, s.image)) {
            std::fprintf(stderr, "icons: cannot write %s\n", path.string().c_str());
            ok = false;
            continue;
        }
        std::printf("GameTexture/ui/%-16s %4d x %-4d %6ju bytes\n", s.name.c_str(), s.image.w,
                    s.image.h, fs::file_size(path));
        list.push_back({{"name", s.name},
                        {"path", "GameTexture/ui/" + s.name},
                        {"size", {s.image.w, s.image.h}},
                        {"border", s.border},
                        {"tint", s.tint}});
    }
    Json manifest = {{"canvas", {1080, 1920}}, {"pixelsPerUnit", 2}, {"sprites", list}};
    std::ofstream out(dir / "sprites.json");
    out << manifest.dump(1) << "\n";
    if (!out) {
        std::fprintf(stderr, "icons: cannot write sprites.json\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
