/*
 * Describes a set of stone figures and building blocks as data: each is made of convex parts, and
 * a part is a cloud of points plus optional cutting half-spaces. The point generators and
 * half-space helpers at the end feed the builder functions, which fill in a Sculpture or
 * BlockShape and return it by value, with no shared state. No solid is computed while building;
 * Part::Planes later takes the hull of the points and appends the cuts. Since a hull fills every
 * notch, hollow outlines are split into several parts that meet at common planes. Sculptures have
 * y pointing up and start at y = 0, whereas blocks are centred on the origin.
 */
#include "Shapes.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <utility>

namespace frac {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Point order and duplicates carry no meaning here, because the joined set is only used as input
// to a convex hull. A point that falls inside the hull of the others simply has no effect on the
// shape.
std::vector<Vec3> Join(std::initializer_list<std::vector<Vec3>> sets) {
    std::vector<Vec3> out;
    for (const auto& s : sets) out.insert(out.end(), s.begin(), s.end());
    return out;
}

// Mirroring points is enough to mirror a hull, as its planes are worked out afterwards from the
// moved points. Cuts are not touched by either overload, so a mirrored part needs its half-spaces
// written out with the x normal negated and the same d.
Vec3 MirrorX(const Vec3& v) {
    return Vec3(-v.x, v.y, v.z);
}

std::vector<Vec3> MirrorX(const std::vector<Vec3>& pts) {
    std::vector<Vec3> out;
    for (const Vec3& p : pts) out.push_back(MirrorX(p));
    return out;
}

// The cuts are stored next to the points and not applied here, so points may reach past a cut;
// Part::Planes combines the two.
Part MakePart(std::string name, std::vector<Vec3> points, std::vector<Plane> cuts = {}) {
    Part p;
    p.name = std::move(name);
    p.points = std::move(points);
    p.cuts = std::move(cuts);
    return p;
}

// A prism: the ring of a regular polygon swept from y0 to y1 (flat sides face the axes when
// phase is half a segment).
std::vector<Vec3> PolygonPrism(double y0, double y1, double r, int segments, double phase) {
    // With 8 segments and a phase of kPi / 8 the corners sit at 22.5, 67.5 degrees and so on,
    // which leaves a flat side facing +x at distance r * cos(kPi / 8) and not at r.
    return Join({RingPoints(y0, r, r, segments, phase), RingPoints(y1, r, r, segments, phase)});
}

// The body is the hull of both lobes and the tip, cut flat at lobeY; the upper halves of the lobes
// are separate parts because one hull would fill the notch between them. Each lobe reaches 0.52 -
// 0.42 = 0.10 past the middle, so the cuts at x = 0 keep the two from overlapping. The tip's
// lowest point is 0.28 - 0.09 = 0.19, below the plinth top at 0.22, so the cut gives it a flat
// foot.
Sculpture Heart() {
    Sculpture s;
    s.name = "Heart";
    s.level = 1;
    s.pieces = 12;
    s.seed = 0x4EA27;
    s.color = {0.86, 0.60, 0.52};  // rose sandstone
    const double plinthTop = 0.22, lobeY = 1.48;
    const auto left = EllipsoidPoints({-0.42, lobeY, 0.0}, {0.52, 0.52, 0.34});
    const auto tip = EllipsoidPoints({0.0, 0.28, 0.0}, {0.09, 0.09, 0.09}, 12, 8);
    s.parts.push_back(MakePart("plinth", BoxPoints({-0.55, 0.0, -0.38}, {0.55, plinthTop, 0.38})));
    s.parts.push_back(
        MakePart("body", Join({left, MirrorX(left), tip}), {Below(lobeY), Above(plinthTop)}));
    s.parts.push_back(MakePart("lobeLeft", left, {Above(lobeY), Halfspace({1, 0, 0}, 0.0)}));
    s.parts.push_back(
        MakePart("lobeRight", MirrorX(left), {Above(lobeY), Halfspace({-1, 0, 0}, 0.0)}));
    return s;
}

Sculpture Star() {
    Sculpture s;
    s.name = "Star";
    s.level = 4;
    s.pieces = 18;
    s.seed = 0x57A2;
    s.color = {0.60, 0.72, 0.92};  // sky-blue stone: clear of the golden core
    const double plinthTop = 0.25, outer = 0.97, inner = 0.42 * outer;
    // The two lower tips point to 234 and 306 degrees, whose sine is -sin(54), so they end at y =
    // 0.23. That is 0.02 below plinthTop, and the Above cut turns each into a small flat contact.
    // Changing 0.23 or plinthTop alone alters that overlap.
    const double cy = 0.23 + outer * std::sin(54.0 * kPi / 180.0);
    const double hCentre = 0.30, hInner = 0.12, hTip = 0.07;
    // Gives the front and back copy of one outline point, at z = h and z = -h. With r = 0 the
    // angle has no effect and both lie on the star's axis.
    auto at = [&](double deg, double r, double h) {
        const double a = deg * kPi / 180.0;
        return std::vector<Vec3>{{r * std::cos(a), cy + r * std::sin(a), h},
                                 {r * std::cos(a), cy + r * std::sin(a), -h}};
    };
    s.parts.push_back(MakePart("plinth", BoxPoints({-0.75, 0.0, -0.32}, {0.75, plinthTop, 0.32})));
    // Each part is a kite from the centre through an inner corner, the tip and the next inner
    // corner. Neighbours use the same inner corner, since 90 + 36 and 162 - 36 are both 126
    // degrees, so they share a whole face and the five kites close the full turn.
    for (int k = 0; k < 5; ++k) {
        const double tipDeg = 90.0 + 72.0 * k;
        auto pts = Join({at(0.0, 0.0, hCentre), at(tipDeg - 36.0, inner, hInner),
                         at(tipDeg, outer, hTip), at(tipDeg + 36.0, inner, hInner)});
        s.parts.push_back(MakePart("point" + std::to_string(k), pts, {Above(plinthTop)}));
    }
    return s;
}

// Neighbouring parts are cut at the same named heights, so that rounded shapes meet on flat faces.
// The shoulders, for example, rise to 0.80 + 0.20 = 1.00 and are cut at torsoTop = 0.96, where the
// neck begins. The head would reach down to 1.16 and is cut at neckTop = 1.22.
Sculpture Bust() {
    Sculpture s;
    s.name = "Bust";
    s.level = 9;
    s.pieces = 30;
    s.seed = 0xB057;
    s.color = {0.93, 0.88, 0.80};  // warm marble
    const double plinthTop = 0.28, torsoTop = 0.96, neckTop = 1.22, faceZ = 0.27, sideX = 0.25;
    const Vec3 headC(0.0, 1.56, 0.02), headR(0.27, 0.40, 0.31);
    const auto shoulder = EllipsoidPoints({0.36, 0.80, 0.0}, {0.20, 0.20, 0.20}, 16, 10);
    const auto ear = EllipsoidPoints({0.265, 1.55, 0.0}, {0.05, 0.09, 0.06}, 10, 8);
    s.parts.push_back(MakePart("plinth", BoxPoints({-0.42, 0.0, -0.36}, {0.42, plinthTop, 0.36})));
    s.parts.push_back(MakePart(
        "torso", Join({RingPoints(plinthTop, 0.40, 0.26, 24), shoulder, MirrorX(shoulder)}),
        {Above(plinthTop), Below(torsoTop)}));
    s.parts.push_back(MakePart(
        "neck", Join({RingPoints(torsoTop, 0.12, 0.12, 16), RingPoints(neckTop, 0.12, 0.12, 16)})));
    s.parts.push_back(MakePart("head", EllipsoidPoints(headC, headR, 24, 14),
                               {Above(neckTop), Halfspace({0, 0, 1}, faceZ),
                                Halfspace({1, 0, 0}, sideX), Halfspace({-1, 0, 0}, sideX)}));
    // A carved face: the head's front is cut flat and a wedge nose stands on it.
    s.parts.push_back(MakePart("nose", {{-0.05, 1.45, faceZ},
                                        {0.05, 1.45, faceZ},
                                        {0.0, 1.66, faceZ},
                                        {0.0, 1.45, faceZ + 0.09},
                                        {0.0, 1.63, faceZ + 0.02}}));
    // A negative normal with a negative d keeps the far side: -x <= -0.25 means x >= 0.25. The ear
    // spans x from 0.215 to 0.315, so its inner part is removed and the rest sits on the flat that
    // the head's own cut leaves at sideX.
    s.parts.push_back(MakePart("earRight", ear, {Halfspace({-1, 0, 0}, -sideX)}));
    s.parts.push_back(MakePart("earLeft", MirrorX(ear), {Halfspace({1, 0, 0}, -sideX)}));
    return s;
}

Sculpture Vase() {
    Sculpture s;
    s.name = "Vase";
    s.level = 13;
    s.pieces = 41;
    s.seed = 0x7A5E;
    s.color = {0.86, 0.58, 0.40};  // terracotta sandstone
    const int seg = 28;
    // One segment count and phase for the whole vase make rings of equal height and radius
    // identical polygons, so foot, belly and shoulder join without a step. Within one part the
    // radius must follow a convex profile as y rises; a ring lying inside the line between its
    // neighbours would vanish into the hull.
    auto ring = [&](double y, double r) { return RingPoints(y, r, r, seg); };
    s.parts.push_back(MakePart("foot", Join({ring(0.0, 0.30), ring(0.14, 0.26)})));
    s.parts.push_back(MakePart(
        "belly", Join({ring(0.14, 0.26), ring(0.40, 0.45), ring(0.70, 0.58), ring(0.95, 0.62)})));
    s.parts.push_back(MakePart("shoulder", Join({ring(0.95, 0.62), ring(1.20, 0.55),
                                                 ring(1.40, 0.38), ring(1.50, 0.24)})));
    s.parts.push_back(MakePart("neck", Join({ring(1.50, 0.19), ring(1.84, 0.17)})));
    s.parts.push_back(
        MakePart("lip", Join({ring(1.84, 0.22), ring(1.92, 0.285), ring(2.0, 0.27)})));
    // Handles: a post beside the shoulder and an arm back to the neck, clear of both.
    const auto post = BoxPoints({0.40, 1.38, -0.05}, {0.50, 1.72, 0.05});
    // The clearances are only about 0.003: the shoulder's radius at y = 1.38 is 0.397 against the
    // post's 0.40, and the neck's radius at y = 1.72 is about 0.177 against the arm's 0.18. Check
    // both when changing a ring radius, or the handles will cut into the body. The arm rests on
    // the post at y = 1.72 and stays under the lip at 1.84.
    const auto arm = BoxPoints({0.18, 1.72, -0.05}, {0.50, 1.82, 0.05});
    s.parts.push_back(MakePart("handlePostRight", post));
    s.parts.push_back(MakePart("handleArmRight", arm));
    s.parts.push_back(MakePart("handlePostLeft", MirrorX(post)));
    s.parts.push_back(MakePart("handleArmLeft", MirrorX(arm)));
    return s;
}

Sculpture Totem() {
    Sculpture s;
    s.name = "Totem";
    s.level = 20;
    s.pieces = 62;
    s.seed = 0x707E;
    s.color = {0.80, 0.62, 0.42};  // ochre sandstone
    const double half = kPi / 8.0;
    // Distance from the axis to a flat side of the chest, about 0.342. The wings start there and
    // not at r3, which is only reached at the corners; half a side is 0.37 * sin(kPi / 8), about
    // 0.14, so the wing root of half-depth 0.08 fits on the flat.
    const double r3 = 0.37, apothem3 = r3 * std::cos(half);
    s.parts.push_back(MakePart("base", BoxPoints({-0.5, 0.0, -0.5}, {0.5, 0.25, 0.5})));
    s.parts.push_back(MakePart("drum", PolygonPrism(0.25, 0.75, 0.40, 8, half)));
    s.parts.push_back(MakePart("face", BoxPoints({-0.34, 0.75, -0.34}, {0.34, 1.20, 0.34})));
    s.parts.push_back(MakePart("beak", {{-0.12, 0.90, 0.34},
                                        {0.12, 0.90, 0.34},
                                        {-0.12, 1.06, 0.34},
                                        {0.12, 1.06, 0.34},
                                        {0.0, 0.84, 0.62},
                                        {0.0, 0.90, 0.62}}));
    s.parts.push_back(MakePart("chest", PolygonPrism(1.20, 1.60, r3, 8, half)));
    const std::vector<Vec3> wing = {{apothem3, 1.28, 0.08}, {apothem3, 1.28, -0.08},
                                    {apothem3, 1.56, 0.08}, {apothem3, 1.56, -0.08},
                                    {0.95, 1.62, 0.05},     {0.95, 1.62, -0.05},
                                    {0.95, 1.76, 0.05},     {0.95, 1.76, -0.05}};
    s.parts.push_back(MakePart("wingRight", wing));
    s.parts.push_back(MakePart("wingLeft", MirrorX(wing)));
    s.parts.push_back(MakePart("head", BoxPoints({-0.30, 1.60, -0.30}, {0.30, 1.84, 0.30})));
    // A ring of 4 segments turned by 45 degrees is a square, and the factor sqrt(2) puts its
    // corners at x and z = +-0.30, exactly on the top corners of the head box. The single extra
    // point makes it a pyramid.
    s.parts.push_back(MakePart(
        "roof", Join({RingPoints(1.84, 0.30 * std::sqrt(2.0), 0.30 * std::sqrt(2.0), 4, kPi / 4.0),
                      {{0.0, 2.0, 0.0}}})));
    return s;
}

// A frustum between two rings (a cylinder when r0 == r1, a cone tip when r1 is tiny).
std::vector<Vec3> Frustum(double y0, double y1, double r0, double r1, int segments = 24,
                          double phase = 0.0) {
    return Join({RingPoints(y0, r0, r0, segments, phase), RingPoints(y1, r1, r1, segments, phase)});
}

// Fills the plain fields and leaves parts empty for the caller to append to.
Sculpture Start(std::string name, int level, int pieces, uint64_t seed, Vec3 color) {
    Sculpture s;
    s.name = std::move(name);
    s.level = level;
    s.pieces = pieces;
    s.seed = seed;
    s.color = color;
    return s;
}

// Takes half widths, so the slab is centred on the y axis, and its underside lies at y = 0.
Part Plinth(double top, double halfX, double halfZ) {
    return MakePart("plinth", BoxPoints({-halfX, 0.0, -halfZ}, {halfX, top, halfZ}));
}

// The cap is an ellipsoid centred on the stem's top and cut through that centre, which leaves a
// dome with a flat underside at capY, from 1.15 up to 1.15 + 0.62 = 1.77.
Sculpture Mushroom() {
    Sculpture s = Start("Mushroom", 2, 14, 0x3005, {0.78, 0.36, 0.34});  // red-capped stone
    const double top = 0.2, capY = 1.15;
    s.parts.push_back(Plinth(top, 0.45, 0.45));
    s.parts.push_back(MakePart("stem", Frustum(top, capY, 0.27, 0.21)));
    s.parts.push_back(
        MakePart("cap", EllipsoidPoints({0, capY, 0}, {0.8, 0.62, 0.8}), {Above(capY)}));
    return s;
}

Sculpture Apple() {
    Sculpture s = Start("Apple", 3, 16, 0xA991E, {0.66, 0.80, 0.40});  // green apple
    const double top = 0.36, stemY = 1.62;
    s.parts.push_back(Plinth(top, 0.42, 0.42));
    s.parts.push_back(MakePart("body", EllipsoidPoints({0, 1.0, 0}, {0.72, 0.66, 0.72}),
                               {Above(top), Below(stemY)}));
    s.parts.push_back(
        MakePart("stalk", BoxPoints({-0.05, stemY, -0.05}, {0.05, stemY + 0.3, 0.05})));
    s.parts.push_back(MakePart("leaf",
                               EllipsoidPoints({0.25, stemY + 0.14, 0}, {0.2, 0.06, 0.12}, 12, 6),
                               {Above(stemY), Halfspace({-1, 0, 0}, -0.05)}));
    return s;
}

// The outline steps out and in again at each joint, from 0.17 at the top of the waist to 0.33 at
// the collar, so each section has to be a part of its own. The head would reach down to 1.22 and
// is cut flat at the collar's top, 1.27.
Sculpture Pawn() {
    Sculpture s = Start("Pawn", 5, 20, 0x9A3, {0.42, 0.46, 0.62});  // slate
    s.parts.push_back(MakePart("base", Frustum(0.0, 0.22, 0.55, 0.5, 28)));
    s.parts.push_back(MakePart("waist", Frustum(0.22, 1.15, 0.44, 0.17, 28)));
    s.parts.push_back(MakePart("collar", Frustum(1.15, 1.27, 0.33, 0.3, 28)));
    s.parts.push_back(
        MakePart("head", EllipsoidPoints({0, 1.58, 0}, {0.36, 0.36, 0.36}), {Above(1.27)}));
    return s;
}

// The balls overlap as full ellipsoids: the belly rises to 1.12 while the chest begins at 0.88.
// Cutting both at 0.98, and chest and head both at 1.55, gives each pair one common face and no
// shared volume, so these numbers must be changed in pairs.
Sculpture Snowman() {
    Sculpture s = Start("Snowman", 6, 22, 0x5E0, {0.80, 0.86, 0.94});  // ice-blue marble
    const double top = 0.12;
    s.parts.push_back(Plinth(top, 0.5, 0.5));
    s.parts.push_back(MakePart("belly", EllipsoidPoints({0, 0.6, 0}, {0.52, 0.52, 0.52}),
                               {Above(top), Below(0.98)}));
    s.parts.push_back(MakePart("chest", EllipsoidPoints({0, 1.26, 0}, {0.38, 0.38, 0.38}),
                               {Above(0.98), Below(1.55)}));
    s.parts.push_back(MakePart("head", EllipsoidPoints({0, 1.75, 0}, {0.27, 0.27, 0.27}),
                               {Above(1.55), Below(1.98), Halfspace({0, 0, 1}, 0.22)}));
    s.parts.push_back(MakePart(
        "nose", {{-0.05, 1.72, 0.22}, {0.05, 1.72, 0.22}, {0.0, 1.8, 0.22}, {0.0, 1.76, 0.45}},
        {Halfspace({0, 0, -1}, -0.22)}));
    s.parts.push_back(MakePart("hat", Frustum(1.98, 2.3, 0.22, 0.2)));
    return s;
}

// An arc of a ring standing up in the x-y plane: segments between angles (degrees), each a
// convex part; neighbours share their end faces.
void AddArc(Sculpture& s, const std::string& name, Vec3 centre, double rIn, double rOut,
            double depth, double from, double to, int segments) {
    // The end angle of segment k and the start angle of segment k + 1 come from the same
    // expression, so their end faces match exactly. The hull of the eight corners has straight
    // chords for both arcs, so more segments give a rounder ring. Here depth is half the
    // thickness, and segments must be positive.
    for (int k = 0; k < segments; ++k) {
        const double a0 = (from + (to - from) * k / segments) * kPi / 180.0;
        const double a1 = (from + (to - from) * (k + 1) / segments) * kPi / 180.0;
        std::vector<Vec3> pts;
        for (double a : {a0, a1})
            for (double r : {rIn, rOut})
                for (double z : {-depth, depth})
                    pts.push_back(centre + Vec3(r * std::cos(a), r * std::sin(a), z));
        s.parts.push_back(MakePart(name + std::to_string(k), pts));
    }
}

Sculpture Ring() {
    Sculpture s = Start("Ring", 7, 25, 0x0D0, {0.55, 0.70, 0.78});  // blue-grey stone
    const double top = 0.25, rOut = 0.95, segs = 12;
    s.parts.push_back(Plinth(top, 0.6, 0.3));
    // One segment centred below the middle: its outer chord lies flat on the plinth.
    const double lift = rOut * std::cos(kPi / segs);
    AddArc(s, "ring", {0, top + lift, 0}, 0.55, rOut, 0.22, -90.0 - 180.0 / segs,
           270.0 - 180.0 / segs, int(segs));
    return s;
}

Sculpture Mug() {
    Sculpture s = Start("Mug", 8, 28, 0x3A6, {0.40, 0.62, 0.70});  // glazed teal
    // The phase of half a segment turns a flat side towards +x. That side lies at apothem, about
    // 0.539, and is about 0.107 wide to either side of the middle, so lugs of half-depth 0.08 sit
    // wholly on it. The handle needs three parts, as a single hull would close its opening.
    const double half = kPi / 16.0, r = 0.55, apothem = r * std::cos(half);
    s.parts.push_back(MakePart("foot", Frustum(0.0, 0.12, 0.5, r, 16, half)));
    s.parts.push_back(MakePart("body", Frustum(0.12, 1.35, r, r, 16, half)));
    s.parts.push_back(MakePart("rim", Frustum(1.35, 1.45, r, r * 0.96, 16, half)));
    // The handle: two lugs on the body's flat side and a grip between them.
    const auto lugLow = BoxPoints({apothem, 0.35, -0.08}, {apothem + 0.3, 0.5, 0.08});
    const auto lugHigh = BoxPoints({apothem, 1.0, -0.08}, {apothem + 0.3, 1.15, 0.08});
    const auto grip = BoxPoints({apothem + 0.3, 0.35, -0.08}, {apothem + 0.45, 1.15, 0.08});
    s.parts.push_back(MakePart("lugLow", lugLow));
    s.parts.push_back(MakePart("lugHigh", lugHigh));
    s.parts.push_back(MakePart("grip", grip));
    return s;
}

// Each tier starts wider than the one below ends, such as 0.65 on top of 0.3 at y = 1.1. Those
// steps are hollow in outline, so the tiers cannot be merged into one hull.
Sculpture Pine() {
    Sculpture s = Start("Pine", 10, 33, 0x914E, {0.32, 0.56, 0.40});  // jade
    s.parts.push_back(MakePart("base", Frustum(0.0, 0.18, 0.5, 0.45, 20)));
    s.parts.push_back(MakePart("trunk", Frustum(0.18, 0.5, 0.16, 0.15, 12)));
    s.parts.push_back(MakePart("low", Frustum(0.5, 1.1, 0.85, 0.3, 20)));
    s.parts.push_back(MakePart("mid", Frustum(1.1, 1.6, 0.65, 0.22, 20)));
    s.parts.push_back(MakePart("top", Join({RingPoints(1.6, 0.45, 0.45, 20), {{0, 2.2, 0}}})));
    return s;
}

Sculpture Duck() {
    Sculpture s = Start("Duck", 11, 36, 0xD0C, {0.86, 0.70, 0.52});  // buff sandstone
    const double top = 0.2, neckY = 1.02, beakX = 0.62;
    s.parts.push_back(Plinth(top, 0.75, 0.45));
    // The lone point pulls the hull out into a raised tail. It lies exactly at neckY, so the Below
    // cut does not remove it, while the ellipsoid's top at 1.10 is trimmed to the plane where the
    // head starts.
    s.parts.push_back(MakePart(
        "body", Join({EllipsoidPoints({-0.05, 0.64, 0}, {0.75, 0.46, 0.46}), {{-0.95, 1.02, 0}}}),
        {Above(top), Below(neckY)}));
    s.parts.push_back(MakePart("head", EllipsoidPoints({0.32, 1.32, 0}, {0.32, 0.32, 0.3}),
                               {Above(neckY), Halfspace({1, 0, 0}, beakX)}));
    s.parts.push_back(MakePart("beak", BoxPoints({beakX, 1.22, -0.1}, {beakX + 0.26, 1.32, 0.1})));
    return s;
}

Sculpture Bell() {
    Sculpture s = Start("Bell", 12, 38, 0xBE11, {0.72, 0.50, 0.36});  // bronze-coloured stone
    s.parts.push_back(MakePart("lip", Frustum(0.0, 0.16, 0.82, 0.8, 28)));
    s.parts.push_back(MakePart("flare", Frustum(0.16, 0.55, 0.8, 0.56, 28)));
    s.parts.push_back(MakePart("waist", Frustum(0.55, 1.3, 0.56, 0.46, 28)));
    // The crown is the upper half of an ellipsoid with the waist's top radius, 0.46. It peaks at
    // 1.3 + 0.3 = 1.6, which is the height the hanger starts from.
    s.parts.push_back(
        MakePart("crown", EllipsoidPoints({0, 1.3, 0}, {0.46, 0.3, 0.46}), {Above(1.3)}));
    s.parts.push_back(MakePart("hanger", BoxPoints({-0.1, 1.6, -0.07}, {0.1, 1.9, 0.07})));
    return s;
}

Sculpture Rocket() {
    Sculpture s = Start("Rocket", 14, 44, 0x20C, {0.86, 0.84, 0.88});  // white marble
    const double half = kPi / 8.0, r = 0.36, apothem = r * std::cos(half);
    s.parts.push_back(MakePart("base", Frustum(0.0, 0.2, 0.4, 0.38, 8, half)));
    s.parts.push_back(MakePart("body", Frustum(0.2, 1.6, r, r, 8, half)));
    s.parts.push_back(MakePart("nose", Join({RingPoints(1.6, r, r, 8, half), {{0, 2.3, 0}}})));
    // Four fins on the body's flat sides, standing on the ground.
    for (int k = 0; k < 4; ++k) {
        const double a = k * kPi / 2.0;
        // Turns a point about the y axis by a quarter turn per fin. The body's octagon has flat
        // sides facing +-x and +-z, so each turn brings the fin's root, drawn at x = apothem, onto
        // another flat side.
        auto rot = [&](double x, double y, double z) {
            return Vec3(x * std::cos(a) - z * std::sin(a), y, x * std::sin(a) + z * std::cos(a));
        };
        // The outline has to stay convex. Its third point, 0.22 out at y = 0.6, lies outside the
        // line from the lower outer corner to the upper root, which is about 0.15 out there; moved
        // inside that line it would drop out of the hull.
        std::vector<Vec3> fin;
        for (double z : {-0.05, 0.05}) {
            fin.push_back(rot(apothem, 0.2, z));
            fin.push_back(rot(apothem + 0.32, 0.2, z));
            fin.push_back(rot(apothem + 0.22, 0.6, z));
            fin.push_back(rot(apothem, 0.95, z));
        }
        s.parts.push_back(MakePart("fin" + std::to_string(k), fin));
    }
    return s;
}

Sculpture Cactus() {
    Sculpture s = Start("Cactus", 15, 46, 0xCAC, {0.44, 0.66, 0.38});  // green stone
    const double half = kPi / 8.0, r = 0.28, apothem = r * std::cos(half);
    s.parts.push_back(MakePart("pot", Frustum(0.0, 0.4, 0.4, 0.48, 8, half)));
    s.parts.push_back(MakePart("stem", Frustum(0.4, 1.9, r, r, 8, half)));
    s.parts.push_back(MakePart("cap", Join({RingPoints(1.9, r, r, 8, half), {{0, 2.1, 0}}})));
    // An arm to each side: out along x, then up.
    for (int side : {1, -1}) {
        // The arms sit at different heights: the right one tops out at 0.9 + 0.75 = 1.65 and the
        // left one at 1.90, level with the stem's top. Both are laid out on the +x side and the
        // left one is mirrored, with a gap of 0.1 between the upright and the stem's side.
        const double y0 = side > 0 ? 0.9 : 1.15;
        const auto out = BoxPoints({apothem, y0, -0.13}, {apothem + 0.35, y0 + 0.26, 0.13});
        const auto up =
            BoxPoints({apothem + 0.1, y0 + 0.26, -0.13}, {apothem + 0.36, y0 + 0.75, 0.13});
        s.parts.push_back(
            MakePart(side > 0 ? "armOutRight" : "armOutLeft", side > 0 ? out : MirrorX(out)));
        s.parts.push_back(
            MakePart(side > 0 ? "armUpRight" : "armUpLeft", side > 0 ? up : MirrorX(up)));
    }
    return s;
}

Sculpture Crown() {
    Sculpture s = Start("Crown", 16, 49, 0xC20, {0.62, 0.44, 0.72});  // amethyst
    const int points = 7;
    s.parts.push_back(MakePart("base", Frustum(0.0, 0.2, 0.6, 0.6, 28)));
    s.parts.push_back(MakePart("band", Frustum(0.2, 0.9, 0.62, 0.72, 28)));
    for (int k = 0; k < points; ++k) {
        const double a = 2.0 * kPi * k / points;
        // Half the angle a spike covers. Seven spikes are 51.4 degrees apart and each spans 80
        // percent of that, about 41.1 degrees, leaving about 10.3 degrees of open band between
        // neighbours. A factor above 1 would make them overlap.
        const double w = kPi / points * 0.8;
        std::vector<Vec3> pts;
        for (double d : {-w, w})
            for (double r : {0.5, 0.72})
                pts.push_back(Vec3(r * std::cos(a + d), 0.9, r * std::sin(a + d)));
        pts.push_back(Vec3(0.7 * std::cos(a), 1.55, 0.7 * std::sin(a)));
        pts.push_back(Vec3(0.62 * std::cos(a), 1.55, 0.62 * std::sin(a)));
        s.parts.push_back(MakePart("point" + std::to_string(k), pts, {Above(0.9)}));
    }
    return s;
}

Sculpture Penguin() {
    Sculpture s = Start("Penguin", 17, 52, 0x9E6, {0.36, 0.40, 0.50});  // dark slate
    const double top = 0.14, neckY = 1.45, sideX = 0.4;
    s.parts.push_back(MakePart("feet", BoxPoints({-0.36, 0.0, -0.2}, {0.36, top, 0.42})));
    s.parts.push_back(MakePart(
        "body", EllipsoidPoints({0, 0.85, 0}, {0.48, 0.78, 0.42}),
        {Above(top), Below(neckY), Halfspace({1, 0, 0}, sideX), Halfspace({-1, 0, 0}, sideX)}));
    s.parts.push_back(MakePart("head", EllipsoidPoints({0, 1.7, 0.02}, {0.3, 0.3, 0.3}),
                               {Above(neckY), Halfspace({0, 0, 1}, 0.26)}));
    s.parts.push_back(MakePart(
        "beak", {{-0.07, 1.66, 0.26}, {0.07, 1.66, 0.26}, {0.0, 1.76, 0.26}, {0.0, 1.68, 0.46}},
        {Halfspace({0, 0, -1}, -0.26)}));
    // The flipper is centred on the body's flat side at x = 0.4 and cut there, so only its outer
    // half remains, reaching 0.13 beyond the body.
    const auto flipper = EllipsoidPoints({0.4, 0.95, 0}, {0.13, 0.45, 0.2}, 12, 8);
    s.parts.push_back(MakePart("flipperRight", flipper, {Halfspace({-1, 0, 0}, -sideX)}));
    s.parts.push_back(MakePart("flipperLeft", MirrorX(flipper), {Halfspace({1, 0, 0}, -sideX)}));
    return s;
}

Sculpture Lighthouse() {
    Sculpture s = Start("Lighthouse", 18, 55, 0x119, {0.84, 0.52, 0.46});  // brick-red stone
    s.parts.push_back(MakePart("base", Frustum(0.0, 0.2, 0.6, 0.58, 20)));
    s.parts.push_back(MakePart("tower", Frustum(0.2, 1.4, 0.42, 0.3, 20)));
    s.parts.push_back(MakePart("gallery", Frustum(1.4, 1.5, 0.42, 0.42, 20)));
    s.parts.push_back(MakePart("lamp", Frustum(1.5, 1.85, 0.24, 0.24, 12)));
    s.parts.push_back(MakePart("roof", Join({RingPoints(1.85, 0.32, 0.32, 12), {{0, 2.2, 0}}})));
    return s;
}

Sculpture Castle() {
    Sculpture s = Start("Castle", 19, 58, 0xCA57, {0.70, 0.68, 0.62});  // grey limestone
    const double wall = 1.5;
    s.parts.push_back(MakePart("base", BoxPoints({-0.62, 0.0, -0.62}, {0.62, 0.2, 0.62})));
    s.parts.push_back(MakePart("keep", BoxPoints({-0.5, 0.2, -0.5}, {0.5, wall, 0.5})));
    s.parts.push_back(
        MakePart("parapet", BoxPoints({-0.56, wall, -0.56}, {0.56, wall + 0.14, 0.56})));
    // Merlons round the top: three along each side, the corners shared.
    const double y0 = wall + 0.14, y1 = wall + 0.42, t = 0.2;
    // Lower edges of the three merlons along one side: with t = 0.2 they cover -0.56 to -0.36,
    // -0.1 to 0.1 and 0.36 to 0.56, leaving gaps of 0.26. The sides 1 and 2 use the negated
    // values, so the row runs round the top in one direction.
    const double xs[3] = {-0.56, -0.1, 0.36};
    int n = 0;
    for (int side = 0; side < 4; ++side)
        for (double x : xs) {
            Vec3 lo, hi;
            switch (side) {
                case 0:
                    lo = {x, y0, 0.56 - t}, hi = {x + t, y1, 0.56};
                    break;
                case 1:
                    lo = {0.56 - t, y0, -x - t}, hi = {0.56, y1, -x};
                    break;
                case 2:
                    lo = {-x - t, y0, -0.56}, hi = {-x, y1, -0.56 + t};
                    break;
                default:
                    lo = {-0.56, y0, x}, hi = {-0.56 + t, y1, x + t};
                    break;
            }
            // a corner merlon belongs to the side that reaches it first
            bool taken = ((side == 1 || side == 2) && x == xs[0]) || (side == 3 && x != xs[1]);
            // Skipping before n++ keeps the part names consecutive, merlon0 to merlon7.
            if (taken) continue;
            s.parts.push_back(MakePart("merlon" + std::to_string(n++), BoxPoints(lo, hi)));
        }
    return s;
}

// Any shape other than "box" becomes the prism. The origin is the middle of the bounding box,
// which for a prism is not its centre of mass: with a height of 0.8 the base is at -0.4, the apex
// at 0.4 and the centroid at about -0.13.
BlockShape Block(std::string kind, std::string shape, Vec3 size, Vec3 color) {
    BlockShape b;
    b.kind = std::move(kind);
    b.shape = std::move(shape);
    b.size = size;
    b.color = color;
    const Vec3 h = size * 0.5;
    if (b.shape == "box") {
        b.part = MakePart(b.kind, BoxPoints(-h, h));
    } else {
        // Triangular cross-section: base on y = -h.y, apex centred on y = +h.y.
        b.part = MakePart(b.kind, {{-h.x, -h.y, -h.z},
                                   {h.x, -h.y, -h.z},
                                   {0.0, h.y, -h.z},
                                   {-h.x, -h.y, h.z},
                                   {h.x, -h.y, h.z},
                                   {0.0, h.y, h.z}});
    }
    return b;
}

}  // namespace

// The solid is the intersection of all returned half-spaces, so appending the cuts trims the hull
// and the order does not affect the shape. The points must span a volume; otherwise HullPlanes
// returns nothing and only the cuts are left to bound the part.
std::vector<Plane> Part::Planes() const {
    std::vector<Plane> planes = HullPlanes(points);
    planes.insert(planes.end(), cuts.begin(), cuts.end());
    return planes;
}

// Gives lon * (lat - 1) + 2 points, for example 86 for 12 by 8. They lie on the surface, so the
// hull is slightly smaller than the true ellipsoid. The poles are added once by hand and the loop
// leaves them out, as each would otherwise appear lon times.
std::vector<Vec3> EllipsoidPoints(const Vec3& centre, const Vec3& radii, int lon, int lat) {
    std::vector<Vec3> pts;
    pts.push_back(centre + Vec3(0.0, radii.y, 0.0));
    pts.push_back(centre - Vec3(0.0, radii.y, 0.0));
    for (int i = 1; i < lat; ++i) {
        const double th = kPi * i / lat;
        for (int j = 0; j < lon; ++j) {
            // Alternate rows are offset by half a step: rounder silhouette for the same count.
            const double ph = 2.0 * kPi * (j + 0.5 * (i & 1)) / lon;
            pts.push_back(centre + radii * Vec3(std::sin(th) * std::cos(ph), std::cos(th),
                                                std::sin(th) * std::sin(ph)));
        }
    }
    return pts;
}

// The phase is in radians and the first point is not repeated at the end. The radii are those of
// the corners, so for a circle the flat sides lie nearer the axis, at r * cos(kPi / segments).
std::vector<Vec3> RingPoints(double y, double rx, double rz, int segments, double phase) {
    std::vector<Vec3> pts;
    for (int j = 0; j < segments; ++j) {
        const double ph = phase + 2.0 * kPi * j / segments;
        pts.push_back(Vec3(rx * std::cos(ph), y, rz * std::sin(ph)));
    }
    return pts;
}

std::vector<Vec3> BoxPoints(const Vec3& lo, const Vec3& hi) {
    std::vector<Vec3> pts;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose lo or hi for x, y and z, which visits each corner once; i
        // = 5 gives hi.x, lo.y, hi.z.
        pts.push_back(Vec3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z));
    }
    return pts;
}

// Plane needs a unit normal, and d is divided by the same length so that the boundary stays in
// place: n = (0, 0, 2) with d = 1 becomes (0, 0, 1) with d = 0.5. A zero normal has no direction
// and must not be passed.
Plane Halfspace(const Vec3& n, double d) {
    const double len = glm::length(n);
    return Plane{n / len, d / len};
}

Plane Below(double y) {
    return Halfspace({0, 1, 0}, y);
}
// Both signs are flipped because a Plane keeps n.x <= d: -y <= -0.25 is the same as y >= 0.25.
Plane Above(double y) {
    return Halfspace({0, -1, 0}, -y);
}

// The list position agrees with the level set in each builder, 1 to 20, but the two are written
// separately, so moving an entry means changing its level too.
std::vector<Sculpture> AllSculptures() {
    // Ordered by stage: the piece count grows from 12 to 62.
    return {Heart(),  Mushroom(), Apple(),   Star(),       Pawn(),   Snowman(), Ring(),
            Mug(),    Bust(),     Pine(),    Duck(),       Bell(),   Vase(),    Rocket(),
            Cactus(), Crown(),    Penguin(), Lighthouse(), Castle(), Totem()};
}

// The sizes are full extents, so the Platform runs from -1.5 to 1.5 in x.
std::vector<BlockShape> AllBlocks() {
    // Sizes in metres; colours are painted-wood suggestions for the block materials.
    return {Block("Pillar", "box", {0.5, 2.0, 0.5}, {0.78, 0.56, 0.34}),
            Block("Platform", "box", {3.0, 0.4, 1.2}, {0.66, 0.45, 0.28}),
            Block("Roof", "prism", {2.4, 0.8, 1.2}, {0.84, 0.34, 0.28}),
            Block("Square", "box", {1.0, 1.0, 1.0}, {0.95, 0.76, 0.30}),
            Block("Triangle", "prism", {1.0, 0.9, 1.0}, {0.45, 0.72, 0.44})};
}

}  // namespace frac
