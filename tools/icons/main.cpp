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
// The settings menu's round buttons go to assets/Resources/GameTexture/home/setting/, with a
// sprites.json of their own there: a coloured disc with a white glyph, 168 px (84 units).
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

// ---- the settings menu's buttons ----

constexpr int SETTING_PX = 168;

double SdRing(dvec2 p, double r, double w) {
    return std::fabs(SdCircle(p, r)) - w;
}

// A slash from top-left to bottom-right with a gap cut around it, for the "off" icons.
double WithSlash(const std::function<double(dvec2)>& glyph, dvec2 p) {
    const dvec2 a(-38, 38), b(38, -38);
    const double slash = SdSegment(p, a, b) - 6;
    const double gap = SdSegment(p, a, b) - 13;
    return std::min(std::max(glyph(p), -gap), slash);
}

double SdNote(dvec2 p) {
    // Two eighth notes joined by a beam.
    const double heads = std::min(SdCircle(p - dvec2(-20, -26), 13), SdCircle(p - dvec2(22, -18), 13));
    const double stems = std::min(SdRoundRect(p - dvec2(-10, 4), {4.5, 30}, 2),
                                  SdRoundRect(p - dvec2(32, 12), {4.5, 30}, 2));
    const double beam = SdConvex(p, {{-14.5, 26}, {36.5, 36}, {36.5, 48}, {-14.5, 38}});
    return std::min({heads, stems, beam});
}

double SdSpeaker(dvec2 p) {
    const double body = SdRoundRect(p - dvec2(-28, 0), {10, 13}, 3);
    const double cone = SdConvex(p, {{-22, -13}, {2, -32}, {2, 32}, {-22, 13}}) - 2;
    return std::min(body, cone);
}

double SdWaves(dvec2 p) {
    // Two arcs to the right of the speaker.
    auto arc = [&](double r) {
        const double a = std::atan2(p.y, p.x - 4);
        const double ring = std::fabs(glm::length(p - dvec2(4, 0)) - r) - 4.5;
        return std::fabs(a) < 0.85 ? ring : 1e9;
    };
    return std::min(arc(20), arc(36));
}

double SdSoundOn(dvec2 p) {
    return std::min(SdSpeaker(p - dvec2(-4, 0)), SdWaves(p - dvec2(-4, 0)));
}

double SdSoundOff(dvec2 p) {
    const dvec2 q = p - dvec2(22, 0);
    const double cross = std::min(SdSegment(q, {-11, -11}, {11, 11}), SdSegment(q, {-11, 11}, {11, -11})) - 5;
    return std::min(SdSpeaker(p - dvec2(-4, 0)), cross);
}

double SdShare(dvec2 p) {
    const dvec2 a(22, 26), b(-22, 0), c(22, -26);
    const double dots = std::min({SdCircle(p - a, 12), SdCircle(p - b, 12), SdCircle(p - c, 12)});
    const double lines = std::min(SdSegment(p, a, b), SdSegment(p, b, c)) - 4.5;
    return std::min(dots, lines);
}

double SdPhone(dvec2 p) {
    const double outer = SdRoundRect(p, {17, 30}, 7);
    const double screen = SdRoundRect(p - dvec2(0, 2), {10, 21}, 2);
    return std::max(outer, -screen);
}

double SdVibrate(dvec2 p) {
    auto side = [&](double sx) {
        double d = 1e9;
        for (double x : {27.0, 38.0}) {
            const dvec2 q(p.x * sx - x, p.y);
            // A short zig-zag.
            d = std::min({d, SdSegment(q, {0, -16}, {4, -5}), SdSegment(q, {4, -5}, {-4, 5}),
                          SdSegment(q, {-4, 5}, {0, 16})});
        }
        return d - 2.8;
    };
    return std::min({SdPhone(p), side(1), side(-1)});
}

double SdTrophy(dvec2 p) {
    const double cup = std::max(SdCircle(p - dvec2(0, 18), 26), p.y - 36);
    const double rim = SdRoundRect(p - dvec2(0, 36), {28, 4}, 2);
    const double handles =
        std::min(SdRing(p - dvec2(-25, 22), 10, 3.5), SdRing(p - dvec2(25, 22), 10, 3.5));
    const double stem = SdRoundRect(p - dvec2(0, -16), {5, 12}, 2);
    const double base = SdRoundRect(p - dvec2(0, -32), {20, 6}, 3);
    return std::min({cup, rim, handles, stem, base});
}

double SdShield(dvec2 p) {
    const double top = SdRoundRect(p - dvec2(0, 14), {28, 24}, 6);
    const double point = SdConvex(p, {{-28, 6}, {0, -40}, {28, 6}}) - 2;
    const double shield = std::min(top, point);
    const dvec2 q = p - dvec2(0, 4);
    const double check = std::min(SdSegment(q, {-13, 0}, {-3, -10}), SdSegment(q, {-3, -10}, {15, 10})) - 5;
    return std::max(shield, -check);
}

double SdDocument(dvec2 p) {
    const double page = SdRoundRect(p, {25, 33}, 5);
    double lines = 1e9;
    for (double y : {16.0, 3.0, -10.0}) lines = std::min(lines, SdRoundRect(p - dvec2(0, y), {14, 3}, 2));
    lines = std::min(lines, SdRoundRect(p - dvec2(-5, -23), {9, 3}, 2));
    return std::max(page, -lines);
}

double SdBubble(dvec2 p) {
    const double body = SdRoundRect(p - dvec2(0, 6), {34, 24}, 14);
    const double tail = SdConvex(p, {{-18, -14}, {-6, -14}, {-22, -34}}) - 1;
    double dots = 1e9;
    for (double x : {-14.0, 0.0, 14.0}) dots = std::min(dots, SdCircle(p - dvec2(x, 6), 5));
    return std::max(std::min(body, tail), -dots);
}

double SdGrid(dvec2 p) {
    double d = 1e9;
    for (double x : {-17.0, 17.0})
        for (double y : {-17.0, 17.0}) d = std::min(d, SdRoundRect(p - dvec2(x, y), {13, 13}, 5));
    return d;
}

double SdStarGlyph(dvec2 p) {
    return SdStar5(p - dvec2(0, -2), 34, 0.48) - 4;
}

double SdGearGlyph(dvec2 p) {
    return SdGear(p * (128.0 / 112.0));
}

// A round button of the settings menu: a disc in `base` colour on a darker lip, a gloss band
// and the glyph in white with a soft drop.
Sprite SettingIcon(const std::string& name, dvec4 base, const std::function<double(dvec2)>& glyph) {
    Sprite s{name, Image(SETTING_PX, SETTING_PX), {0, 0, 0, 0}, false};
    const double R = 76;
    const dvec4 lip(base.r * 0.70, base.g * 0.70, base.b * 0.70, 1);
    const dvec4 top(std::min(1.0, base.r * 1.12 + 0.06), std::min(1.0, base.g * 1.12 + 0.06),
                    std::min(1.0, base.b * 1.12 + 0.06), 1);
    s.image.Paint([&](dvec2 p) { return SdCircle(p - dvec2(0, -5), R); }, lip);
    s.image.Paint([&](dvec2 p) { return SdCircle(p - dvec2(0, 3), R - 1); }, Vertical(top, base, R));
    s.image.Paint([&](dvec2 p) { return SdRoundRect(p - dvec2(0, 44), {38, 14}, 14); },
                  Rgba(1, 1, 1, 0.28));
    s.image.Paint([&](dvec2 p) { return glyph(p - dvec2(0, 0)) + 0.5; }, Rgba(0, 0, 0, 0.18), 6.0);
    s.image.Paint([&](dvec2 p) { return glyph(p - dvec2(0, 4)); }, Rgba(1, 1, 1));
    return s;
}

std::vector<Sprite> SettingIcons() {
    const dvec4 orange = Rgba(0.98, 0.62, 0.16), violet = Rgba(0.58, 0.42, 0.90),
                blue = Rgba(0.22, 0.60, 0.95), green = Rgba(0.28, 0.76, 0.36),
                pink = Rgba(0.95, 0.40, 0.56), teal = Rgba(0.16, 0.72, 0.70),
                grey = Rgba(0.55, 0.57, 0.64), gold = Rgba(0.95, 0.72, 0.12),
                slate = Rgba(0.36, 0.45, 0.62);
    auto off = [](std::function<double(dvec2)> g) {
        return [g](dvec2 p) { return WithSlash(g, p); };
    };
    return {
        SettingIcon("setting", slate, SdGearGlyph),
        SettingIcon("rate", orange, SdStarGlyph),
        SettingIcon("music_on", violet, SdNote),
        SettingIcon("music_off", grey, off(SdNote)),
        SettingIcon("sound_on", blue, SdSoundOn),
        SettingIcon("sound_off", grey, SdSoundOff),
        SettingIcon("share", green, SdShare),
        SettingIcon("vibrate_on", pink, SdVibrate),
        SettingIcon("vibrate_off", grey, off(SdVibrate)),
        SettingIcon("gamecenter", gold, SdTrophy),
        SettingIcon("btn_privacy", teal, SdShield),
        SettingIcon("btn_rules", slate, SdDocument),
        SettingIcon("btn_feedback", blue, SdBubble),
        SettingIcon("btn_more", Rgba(0.96, 0.45, 0.30), SdGrid),
    };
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
        w += s.image.w + 2;
        h = std::max(h, s.image.h);
    }
    Image sheet(std::max(1, w), std::max(1, h));
    Json entries = Json::object();
    int x = 0;
    for (const Sprite& s : sprites) {
        for (int yy = 0; yy < s.image.h; ++yy)
            for (int xx = 0; xx < s.image.w; ++xx)
                sheet.px[size_t(yy) * sheet.w + x + xx] = s.image.px[size_t(yy) * s.image.w + xx];
        entries[s.name] = {{"rect", {x, 0, s.image.w, s.image.h}}, {"border", s.border}};
        x += s.image.w + 2;
    }
    const fs::path dir = root / "assets/Resources/UI";
    fs::create_directories(dir);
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

    bool ok = WriteSet(root, "GameTexture/ui", sprites);
    ok = WriteSet(root, "GameTexture/home/setting", SettingIcons()) && ok;
    // The three sprite atlases looked up by name: the game's icons, panel backgrounds and the
    // round shapes drawn over physics objects.
    ok = WriteAtlas(root, "Game", SettingIcons()) && ok;
    ok = WriteAtlas(root, "Background", {Panel(), PanelShadow(), RoundedButton()}) && ok;
    ok = WriteAtlas(root, "PhysicsObject", {Circle(), Coin(), RoundShadow()}) && ok;
    return ok ? 0 : 1;
}
