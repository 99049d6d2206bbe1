/*
 * Stateless helpers that parse colours, convert points between spaces, and build angles and
 * outlines. GetScreenPos projects a world object and hands the result to PositionConvert;
 * GetVerticalDir builds on V3RotateAround; both angle functions share CornerAngle. Degenerate
 * input such as null pointers, zero-length vectors or too few points gives a fixed fallback
 * result, not an error.
 */
#include "game/ui/toolkit/GuiTools.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace crumble {

namespace {
constexpr float kPi = 3.14159265358979f;

// Value of one hex digit in either case, or -1 for any other character.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Expects a non-empty string whose first character is the '#', which it drops unchecked. On false,
// `out` is left untouched.
bool ParseHex(const std::string& s, glm::vec4& out) {
    std::string h = s.substr(1);
    if (h.size() != 3 && h.size() != 4 && h.size() != 6 && h.size() != 8) return false;
    std::vector<int> v;
    for (char c : h) {
        int d = Hex(c);
        if (d < 0) return false;
        v.push_back(d);
    }
    // Alpha starts at 1, so the forms without alpha digits come out opaque.
    float ch[4] = {0, 0, 0, 1};
    if (h.size() <= 4) {
        // Times 17 doubles the digit, as in HTML short colours: F gives 255 and 8 gives 136
        // (0x88), so "#F80" equals "#FF8800". Four digits carry alpha as the fourth.
        for (size_t i = 0; i < h.size(); ++i) ch[i] = float(v[i] * 17) / 255.0f;
    } else {
        // Two digits per channel, high one first: "80" gives 8 * 16 + 0 = 128, about 0.502.
        for (size_t i = 0; i < h.size() / 2; ++i)
            ch[i] = float(v[2 * i] * 16 + v[2 * i + 1]) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}
}  // namespace

glm::vec4 GuiTools::colorHx16toRGB(const std::string& strHxColor) {
    static const std::map<std::string, glm::vec4> names = {
        {"red", {1, 0, 0, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"blue", {0, 0, 1, 1}},
        {"darkblue", {0, 0, 160 / 255.f, 1}},
        {"lightblue", {173 / 255.f, 216 / 255.f, 230 / 255.f, 1}},
        {"purple", {128 / 255.f, 0, 128 / 255.f, 1}},
        {"yellow", {1, 1, 0, 1}},
        {"lime", {0, 1, 0, 1}},
        {"fuchsia", {1, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},
        {"silver", {192 / 255.f, 192 / 255.f, 192 / 255.f, 1}},
        {"grey", {128 / 255.f, 128 / 255.f, 128 / 255.f, 1}},
        {"gray", {128 / 255.f, 128 / 255.f, 128 / 255.f, 1}},
        {"black", {0, 0, 0, 1}},
        {"orange", {1, 165 / 255.f, 0, 1}},
        {"brown", {165 / 255.f, 42 / 255.f, 42 / 255.f, 1}},
        {"maroon", {128 / 255.f, 0, 0, 1}},
        {"green", {0, 128 / 255.f, 0, 1}},
        {"olive", {128 / 255.f, 128 / 255.f, 0, 1}},
        {"navy", {0, 0, 128 / 255.f, 1}},
        {"teal", {0, 128 / 255.f, 128 / 255.f, 1}},
        {"aqua", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
    };
    glm::vec4 c;
    // Malformed hex text falls through to the name lookup, matches nothing there and ends up blue.
    if (!strHxColor.empty() && strHxColor[0] == '#' && ParseHex(strHxColor, c)) return c;
    std::string lower = strHxColor;
    // Names match in any case. The unsigned char parameter matters because tolower is undefined
    // for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return char(std::tolower(ch)); });
    if (auto it = names.find(lower); it != names.end()) return it->second;
    return {0, 0, 1, 1};
}

glm::vec2 GuiTools::PositionConvert(eng::UiRect* tran, glm::vec2 pos, eng::Canvas* theCanvas) {
    if (!tran) return glm::vec2(0);
    // Uses the parent's space because anchored positions of `tran` are moved within it; a rect
    // without a parent rect falls back to its own.
    eng::UiRect* space = tran->ParentRect() ? tran->ParentRect() : tran;
    (void)theCanvas;  // our canvases are screen-space: their camera is the screen itself
    glm::vec2 local(0);
    space->ScreenToLocal(pos, local);
    return local;
}

glm::vec2 GuiTools::GetScreenPos(eng::SceneObject* worldObj, eng::UiRect* uiObj,
                                 eng::Canvas* theCanvas) {
    eng::Camera* cam = eng::Camera::Main();
    if (!worldObj || !cam) return glm::vec2(0);
    // Only x and y of the projection are used; the depth in z is dropped.
    glm::vec3 s = cam->WorldToScreenPoint(worldObj->Position());
    return PositionConvert(uiObj, {s.x, s.y}, theCanvas);
}

glm::vec3 GuiTools::V3RotateAround(const glm::vec3& source, float angle, const glm::vec3& axis) {
    // Normalising an axis of almost no length would divide by zero, so the vector comes back
    // unturned.
    if (glm::length(axis) < 1e-6f) return source;
    return glm::angleAxis(glm::radians(angle), glm::normalize(axis)) * source;
}

glm::vec3 GuiTools::GetVerticalDir(const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 d = a - b;
    if (glm::length(d) < 1e-6f) return glm::vec3(0);
    // Seen with z towards the viewer this is a clockwise quarter turn: a straight above b gives
    // (0, 1, 0), which becomes (1, 0, 0).
    return V3RotateAround(glm::normalize(d), -90, {0, 0, 1});
}

std::vector<glm::vec2> GuiTools::GetDrawCircleCollider(float radius, int pointCount) {
    std::vector<glm::vec2> pts;
    if (pointCount <= 0) return pts;
    for (int i = 0; i < pointCount; ++i) {
        // Sine in x and cosine in y start the circle at the top and run clockwise with y up: four
        // points of radius 1 are (0, 1), (1, 0), (0, -1), (-1, 0).
        float t = float(i) * 2 * kPi / float(pointCount);
        pts.emplace_back(radius * std::sin(t), radius * std::cos(t));
    }
    // The modulo keeps the index in range when there are fewer than three points.
    for (int i = 0; i < 3; ++i) pts.push_back(pts[size_t(i % pointCount)]);
    return pts;
}

namespace {
// Signed angle from ray b->a to ray b->c, degrees in (-180, 180].
float CornerAngle(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    glm::vec2 u = a - b, v = c - b;
    // atan2 of cross and dot product gives sign and size in one step; counter-clockwise from a to
    // c is positive with y up.
    return glm::degrees(std::atan2(u.x * v.y - u.y * v.x, glm::dot(u, v)));
}
}  // namespace

float GuiTools::GetAngleMin(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return CornerAngle(a, b, c);
}

float GuiTools::GetAngleMax(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    float ang = CornerAngle(a, b, c);
    // Goes round the other way by a full turn: 90 becomes -270 and -90 becomes 270. An angle of 0
    // becomes -360.
    return ang >= 0 ? ang - 360 : ang + 360;
}

std::vector<glm::vec2> GuiTools::TrajectoryCreatePolygonCollider(
    const std::vector<glm::vec2>& points, float line_width, int density, bool isLoop) {
    std::vector<glm::vec2> left, right;
    size_t n = points.size();
    if (n < 2) return {};
    density = std::max(1, density);
    float half = line_width * 0.5f;
    // Unit normal at point i, taken across the line from its previous to its next neighbour so
    // that corners are averaged. At an open end the point stands in for its missing neighbour,
    // leaving the direction of the single end segment.
    auto normalAt = [&](size_t i) {
        glm::vec2 prev = i > 0 ? points[i - 1] : (isLoop ? points[n - 1] : points[i]);
        glm::vec2 next = i + 1 < n ? points[i + 1] : (isLoop ? points[0] : points[i]);
        glm::vec2 d = next - prev;
        // Neighbours that coincide give no direction to normalise, so a fixed upward normal is
        // used.
        if (glm::length(d) < 1e-6f) return glm::vec2(0, 1);
        d = glm::normalize(d);
        return glm::vec2(-d.y, d.x);
    };
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 nrm = normalAt(i);
        glm::vec2 next = i + 1 < n ? points[i + 1] : points[i];
        // The last point has no segment after it and adds one sample. Each side thus gets (n - 1)
        // * density + 1 points: 3 points at density 2 give 5 per side.
        int steps = i + 1 < n ? density : 1;
        for (int s = 0; s < steps; ++s) {
            float t = float(s) / float(steps);
            glm::vec2 p = glm::mix(points[i], next, t);
            left.push_back(p + nrm * half);
            right.push_back(p - nrm * half);
        }
    }
    std::vector<glm::vec2> outline = left;
    // The right side goes in backwards so the outline doesn't cross itself. For (0, 0) to (10, 0)
    // at width 2 it runs (0, 1), (10, 1), (10, -1), (0, -1).
    outline.insert(outline.end(), right.rbegin(), right.rend());
    return outline;
}

}  // namespace crumble
