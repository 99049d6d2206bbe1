/*
 * Describes the sculptures and blocks as lists of convex parts, each given as a point cloud plus
 * optional cutting planes. The point helpers produce the clouds, MakePart bundles them with cuts,
 * and Part::Planes later turns both into one list of half-spaces. Coordinates are in metres with y
 * up; sculptures stand on y = 0 while blocks are centred on the origin. Neighbouring parts are
 * kept apart by sharing the same constant, as a cut in one and a cut or end face in the other, so
 * such values must change together. The order of parts matters too, since one random generator
 * runs through them in turn when they are fractured.
 */
#include "Shapes.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <utility>

namespace frac {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<Vec3> Join(std::initializer_list<std::vector<Vec3>> sets) {
    std::vector<Vec3> out;
    for (const auto& s : sets) out.insert(out.end(), s.begin(), s.end());
    return out;
}

Vec3 MirrorX(const Vec3& v) {
    return Vec3(-v.x, v.y, v.z);
}

// Only points are mirrored. Cuts that belong to a mirrored part must be flipped by the caller, as
// the lobes and ears do with opposite normals.
std::vector<Vec3> MirrorX(const std::vector<Vec3>& pts) {
    std::vector<Vec3> out;
    for (const Vec3& p : pts) out.push_back(MirrorX(p));
    return out;
}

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
    // Here r reaches the corners, not the flats. With 8 segments and a phase of pi / 8 the corners
    // sit at 22.5, 67.5 degrees and so on, and the flats lie r * cos(pi / 8) from the axis.
    return Join({RingPoints(y0, r, r, segments, phase), RingPoints(y1, r, r, segments, phase)});
}

// A single hull over both lobes would fill the notch between them, so the heart is split at lobeY:
// one body below, two separate lobes above. Each lobe ellipsoid reaches 0.10 past x = 0 (-0.42 +
// 0.52), so the lobes are also cut at x = 0 to keep them from overlapping. The small tip ellipsoid
// dips to 0.19, under the plinth top at 0.22, so the cut there gives the body a flat foot.
Sculpture Heart() {
    Sculpture s;
    s.name = "Heart";
    s.level = 1;
    s.pieces = 20;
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
    s.level = 2;
    s.pieces = 28;
    s.seed = 0x57A2;
    s.color = {0.90, 0.73, 0.45};  // golden sandstone
    const double plinthTop = 0.25, outer = 0.97, inner = 0.42 * outer;
    // The two lower tips sit at 234 and 306 degrees, outer * sin(54) below the centre, which puts
    // them at y = 0.23. That is just under the plinth top of 0.25, so the cut leaves them standing
    // on flat feet.
    const double cy = 0.23 + outer * std::sin(54.0 * kPi / 180.0);
    const double hCentre = 0.30, hInner = 0.12, hTip = 0.07;
    // Gives a front and a back point at the same place in the star's plane, h on either side of z
    // = 0.
    auto at = [&](double deg, double r, double h) {
        const double a = deg * kPi / 180.0;
        return std::vector<Vec3>{{r * std::cos(a), cy + r * std::sin(a), h},
                                 {r * std::cos(a), cy + r * std::sin(a), -h}};
    };
    s.parts.push_back(MakePart("plinth", BoxPoints({-0.75, 0.0, -0.32}, {0.75, plinthTop, 0.32})));
    for (int k = 0; k < 5; ++k) {
        const double tipDeg = 90.0 + 72.0 * k;
        // Neighbouring points share the centre pair and one inner pair, so they meet in a common
        // face through the centre and need no cut between them.
        auto pts = Join({at(0.0, 0.0, hCentre), at(tipDeg - 36.0, inner, hInner),
                         at(tipDeg, outer, hTip), at(tipDeg + 36.0, inner, hInner)});
        s.parts.push_back(MakePart("point" + std::to_string(k), pts, {Above(plinthTop)}));
    }
    return s;
}

Sculpture Bust() {
    Sculpture s;
    s.name = "Bust";
    s.level = 3;
    s.pieces = 36;
    s.seed = 0xB057;
    s.color = {0.93, 0.88, 0.80};  // warm marble
    const double plinthTop = 0.28, torsoTop = 0.96, neckTop = 1.22, faceZ = 0.27, sideX = 0.25;
    // The head reaches down to 1.16, forward to z = 0.33 and sideways to 0.27. The cuts at
    // neckTop, faceZ and sideX therefore each slice off a cap, leaving flats for the neck, nose
    // and ears to touch.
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
    // The normal (-1, 0, 0) with -sideX means -x <= -0.25, or x >= 0.25, which removes the part of
    // the ear that lies inside the head.
    s.parts.push_back(MakePart("earRight", ear, {Halfspace({-1, 0, 0}, -sideX)}));
    s.parts.push_back(MakePart("earLeft", MirrorX(ear), {Halfspace({1, 0, 0}, -sideX)}));
    return s;
}

Sculpture Vase() {
    Sculpture s;
    s.name = "Vase";
    s.level = 4;
    s.pieces = 46;
    s.seed = 0x7A5E;
    s.color = {0.86, 0.58, 0.40};  // terracotta sandstone
    const int seg = 28;
    auto ring = [&](double y, double r) { return RingPoints(y, r, r, seg); };
    s.parts.push_back(MakePart("foot", Join({ring(0.0, 0.30), ring(0.14, 0.26)})));
    // Within a part the radius must grow ever more slowly, or shrink ever faster, going up; a ring
    // breaking this would vanish inside the hull. The belly's slopes are about 0.73, 0.43 and
    // 0.16. The foot narrows upwards before the belly widens, so the two cannot be one part.
    s.parts.push_back(MakePart(
        "belly", Join({ring(0.14, 0.26), ring(0.40, 0.45), ring(0.70, 0.58), ring(0.95, 0.62)})));
    s.parts.push_back(MakePart("shoulder", Join({ring(0.95, 0.62), ring(1.20, 0.55),
                                                 ring(1.40, 0.38), ring(1.50, 0.24)})));
    s.parts.push_back(MakePart("neck", Join({ring(1.50, 0.19), ring(1.84, 0.17)})));
    s.parts.push_back(
        MakePart("lip", Join({ring(1.84, 0.22), ring(1.92, 0.285), ring(2.0, 0.27)})));
    // Handles: a post beside the shoulder and an arm back to the neck, clear of both.
    const auto post = BoxPoints({0.40, 1.38, -0.05}, {0.50, 1.72, 0.05});
    // Clearances are only about 0.003: the neck's radius is about 0.177 at y = 1.72 where the arm
    // starts at x = 0.18, and the shoulder's is about 0.397 at y = 1.38 where the post starts at x
    // = 0.40. Recheck both when changing a ring or a box. The arm rests on the post's top at 1.72.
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
    s.level = 5;
    s.pieces = 58;
    s.seed = 0x707E;
    s.color = {0.80, 0.62, 0.42};  // ochre sandstone
    const double half = kPi / 8.0;
    // Distance from the axis to the chest's flat sides, about 0.342. The wings start at this x, so
    // they touch the chest without entering it.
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
    // Four points at 45 degrees with radius 0.30 * sqrt(2) land on (+-0.30, +-0.30), the corners
    // of the head box below; the single point at y = 2 is the apex.
    s.parts.push_back(MakePart(
        "roof", Join({RingPoints(1.84, 0.30 * std::sqrt(2.0), 0.30 * std::sqrt(2.0), 4, kPi / 4.0),
                      {{0.0, 2.0, 0.0}}})));
    return s;
}

// Any shape other than "box" becomes a prism. The origin is the centre of the bounding box, not
// the centre of mass: a prism 0.8 high has its centroid at y = -0.4 + 0.8 / 3, about -0.133.
BlockShape Block(std::string kind, std::string shape, Vec3 size, Vec3 color) {
    BlockShape b;
    b.kind = std::move(kind);
    b.shape = std::move(shape);
    b.size = size;
    b.color = color;
    const Vec3 h = size * 0.5;
    // Test b.shape, not the parameter, which has been moved from by now.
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

// The points must span a volume, because HullPlanes returns nothing otherwise and the cuts alone
// would not close the part. The hull is computed anew on each call.
std::vector<Plane> Part::Planes() const {
    std::vector<Plane> planes = HullPlanes(points);
    planes.insert(planes.end(), cuts.begin(), cuts.end());
    return planes;
}

// Two poles plus lat - 1 rows of lon points, 2 + 11 * 20 = 222 by default. The poles are added
// once because a full row there would collapse to a single point. The points lie on the surface,
// so their hull stays inside the true ellipsoid.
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
        // Each bit of i picks lo or hi for one axis: i = 5 gives (hi.x, lo.y, hi.z).
        pts.push_back(Vec3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z));
    }
    return pts;
}

// Scales d along with n so that the plane stays put: n = (0, 2, 0) with d = 3 becomes y <= 1.5. n
// must not be zero.
Plane Halfspace(const Vec3& n, double d) {
    const double len = glm::length(n);
    return Plane{n / len, d / len};
}

Plane Below(double y) {
    return Halfspace({0, 1, 0}, y);
}
// The inequality is negated to fit n.x <= d: Above(0.22) stores -y <= -0.22.
Plane Above(double y) {
    return Halfspace({0, -1, 0}, -y);
}

// Levels must be unique, since each names an output folder that is emptied before writing.
std::vector<Sculpture> AllSculptures() {
    return {Heart(), Star(), Bust(), Vase(), Totem()};
}

// The order feeds the chips: the seed advances twice per block, so inserting or moving a kind
// changes the chips of those after it.
std::vector<BlockShape> AllBlocks() {
    // Sizes in metres; colours are painted-wood suggestions for the block materials.
    return {Block("Pillar", "box", {0.5, 2.0, 0.5}, {0.78, 0.56, 0.34}),
            Block("Platform", "box", {3.0, 0.4, 1.2}, {0.66, 0.45, 0.28}),
            Block("Roof", "prism", {2.4, 0.8, 1.2}, {0.84, 0.34, 0.28}),
            Block("Square", "box", {1.0, 1.0, 1.0}, {0.95, 0.76, 0.30}),
            Block("Triangle", "prism", {1.0, 0.9, 1.0}, {0.45, 0.72, 0.44})};
}

}  // namespace frac
