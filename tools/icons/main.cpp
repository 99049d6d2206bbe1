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

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Draw.h"
#include "SettingIcons.h"

namespace fs = std::filesystem;
using namespace icons;

namespace {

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
