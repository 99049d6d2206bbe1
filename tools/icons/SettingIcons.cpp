/*
 * Draws the settings menu's round buttons from signed-distance functions. Each glyph function
 * takes a point in pixels about the picture's centre and returns a distance that is negative
 * inside, joining shapes with min, cutting holes with max of a negated distance, and thickening
 * lines by subtracting a half-width. SettingIcon paints one such glyph over a disc in
 * back-to-front layers, and SettingIcons pairs the glyphs with names and colours.
 */
#include "SettingIcons.h"

#include <cmath>
#include <functional>
#include <string>

namespace icons {

namespace {

// ---- the settings menu's buttons ----

constexpr int SETTING_PX = 168;

// w is half the stroke: r = 10 and w = 3.5 fill the radii from 6.5 to 13.5.
double SdRing(dvec2 p, double r, double w) {
    return std::fabs(SdCircle(p, r)) - w;
}

// A slash from top-left to bottom-right with a gap cut around it, for the "off" icons.
double WithSlash(const std::function<double(dvec2)>& glyph, dvec2 p) {
    const dvec2 a(-38, 38), b(38, -38);
    const double slash = SdSegment(p, a, b) - 6;
    const double gap = SdSegment(p, a, b) - 13;
    // The gap is cut before the slash is joined; the other way round it would erase the slash too.
    // Half-widths 13 and 6 leave 7 clear pixels on either side.
    return std::min(std::max(glyph(p), -gap), slash);
}

double SdNote(dvec2 p) {
    // Two eighth notes joined by a beam.
    const double heads =
        std::min(SdCircle(p - dvec2(-20, -26), 13), SdCircle(p - dvec2(22, -18), 13));
    const double stems = std::min(SdRoundRect(p - dvec2(-10, 4), {4.5, 30}, 2),
                                  SdRoundRect(p - dvec2(32, 12), {4.5, 30}, 2));
    // The ends line up with the stems' outer edges (-10 - 4.5 = -14.5 and 32 + 4.5 = 36.5), and
    // the stems' tops at 34 and 42 end inside the beam.
    const double beam = SdConvex(p, {{-14.5, 26}, {36.5, 36}, {36.5, 48}, {-14.5, 38}});
    return std::min({heads, stems, beam});
}

double SdSpeaker(dvec2 p) {
    const double body = SdRoundRect(p - dvec2(-28, 0), {10, 13}, 3);
    // Corners run counter-clockwise, as SdConvex needs. Subtracting 2 grows the cone by 2 px and
    // rounds its corners.
    const double cone = SdConvex(p, {{-22, -13}, {2, -32}, {2, 32}, {-22, 13}}) - 2;
    return std::min(body, cone);
}

double SdWaves(dvec2 p) {
    // Two arcs to the right of the speaker.
    auto arc = [&](double r) {
        const double a = std::atan2(p.y, p.x - 4);
        const double ring = std::fabs(glm::length(p - dvec2(4, 0)) - r) - 4.5;
        // Beyond about 49 degrees from the x axis the huge distance makes min ignore the ring, so
        // the arc's ends are cut along rays from (4, 0).
        return std::fabs(a) < 0.85 ? ring : 1e9;
    };
    return std::min(arc(20), arc(36));
}

double SdSoundOn(dvec2 p) {
    return std::min(SdSpeaker(p - dvec2(-4, 0)), SdWaves(p - dvec2(-4, 0)));
}

double SdSoundOff(dvec2 p) {
    // The cross takes the place of the waves, while the speaker keeps the offset it has in
    // SdSoundOn, so both icons show it in the same spot.
    const dvec2 q = p - dvec2(22, 0);
    const double cross =
        std::min(SdSegment(q, {-11, -11}, {11, 11}), SdSegment(q, {-11, 11}, {11, -11})) - 5;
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
    // The screen sits 2 px above the middle, leaving a 7 px frame at the top and 11 px at the
    // bottom.
    return std::max(outer, -screen);
}

double SdVibrate(dvec2 p) {
    auto side = [&](double sx) {
        double d = 1e9;
        for (double x : {27.0, 38.0}) {
            // sx = -1 mirrors the point, so one zig-zag serves both sides. The inner one reaches
            // in to 27 - 4 - 2.8 = 20.2, just clear of the phone's edge at 17.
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
    // The disc would reach y = 44; the half-plane cuts it flat at 36, where the rim covers the
    // cut.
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
    const double check =
        std::min(SdSegment(q, {-13, 0}, {-3, -10}), SdSegment(q, {-3, -10}, {15, 10})) - 5;
    // The tick is a hole, so the button's own colour shows through it.
    return std::max(shield, -check);
}

double SdDocument(dvec2 p) {
    const double page = SdRoundRect(p, {25, 33}, 5);
    double lines = 1e9;
    for (double y : {16.0, 3.0, -10.0})
        lines = std::min(lines, SdRoundRect(p - dvec2(0, y), {14, 3}, 2));
    // The shorter last line keeps the others' left edge: -5 - 9 = -14.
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
    // Starts far outside every square so the first min replaces it. Half-size 13 at offset 17
    // leaves an 8 px gap between squares.
    double d = 1e9;
    for (double x : {-17.0, 17.0})
        for (double y : {-17.0, 17.0}) d = std::min(d, SdRoundRect(p - dvec2(x, y), {13, 13}, 5));
    return d;
}

double SdStarGlyph(dvec2 p) {
    return SdStar5(p - dvec2(0, -2), 34, 0.48) - 4;
}

double SdGearGlyph(dvec2 p) {
    // Scaling the point up shrinks the shape: 112 px across becomes 98. The returned distance
    // stays in the gear's own pixels.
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
    // The lip reaches down to -81, inside the picture's edge at -84. The face above ends at -72,
    // so 9 px of lip show at the bottom.
    s.image.Paint([&](dvec2 p) { return SdCircle(p - dvec2(0, -5), R); }, lip);
    s.image.Paint([&](dvec2 p) { return SdCircle(p - dvec2(0, 3), R - 1); },
                  Vertical(top, base, R));
    s.image.Paint(
        [&](dvec2 p) {
            return SdRoundRect(p - dvec2(0, 44), {38, 14}, 14);
        },
        Rgba(1, 1, 1, 0.28));
    // With soft = 6 the shadow fades over 3 px either side of its edge, which the 0.5 pulls
    // slightly inwards. It stays centred while the white glyph is painted 4 px higher, so it shows
    // below.
    s.image.Paint([&](dvec2 p) { return glyph(p - dvec2(0, 0)) + 0.5; }, Rgba(0, 0, 0, 0.18), 6.0);
    s.image.Paint([&](dvec2 p) { return glyph(p - dvec2(0, 4)); }, Rgba(1, 1, 1));
    return s;
}

}  // namespace

std::vector<Sprite> SettingIcons() {
    const dvec4 orange = Rgba(0.98, 0.62, 0.16), violet = Rgba(0.58, 0.42, 0.90),
                blue = Rgba(0.22, 0.60, 0.95), green = Rgba(0.28, 0.76, 0.36),
                pink = Rgba(0.95, 0.40, 0.56), teal = Rgba(0.16, 0.72, 0.70),
                grey = Rgba(0.55, 0.57, 0.64), gold = Rgba(0.95, 0.72, 0.12),
                slate = Rgba(0.36, 0.45, 0.62);
    // The glyph is captured by value because the returned function outlives this call's parameter.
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

}  // namespace icons
