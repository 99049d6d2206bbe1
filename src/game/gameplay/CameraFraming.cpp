/*
 * Finds how far away and how high an orbiting camera must sit so that a layout fits the part of
 * the screen its panels leave free, whatever the heading. LayoutPieces reduces the layout to
 * world-space boxes, and FitBandToPanels narrows the view's vertical band, so it has to run before
 * FitOrbit reads that view. FitOrbit searches for the closest distance that fits, and ApplyFraming
 * spreads its result over the rig's three orbits. Screen positions in the band are normalised,
 * from -1 at the bottom to 1 at the top.
 */
#include "game/gameplay/CameraFraming.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/FreeLookCamera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace crumble {

namespace {
// One sample every 360 / 24 = 15 degrees.
constexpr int HEADINGS = 24;
// The 76 units between the limits take 13 halvings to shrink below the precision: 76 / 8192 is
// about 0.009.
constexpr float MIN_DISTANCE = 4.f, MAX_DISTANCE = 80.f, DISTANCE_PRECISION = 0.01f;

// Bounds after the perspective divide. When behind is set, at least one corner was left out, so
// the bounds are incomplete and must not be used.
struct Extent {
    float xMin, xMax, yMin, yMax;
    bool behind;
};

// Projected extent of the box corners over all headings, camera `distance` from the look-at
// point at `pitch`.
Extent Project(const std::vector<glm::vec3>& corners, const glm::vec3& look, float distance,
               float pitch, const glm::mat4& proj) {
    // The bounds start inside out, so the first projected corner sets all four.
    Extent e{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
             std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), false};
    for (int h = 0; h < HEADINGS; ++h) {
        float a = 2.f * float(M_PI) * float(h) / HEADINGS;
        glm::vec3 back(-std::sin(a), 0, -std::cos(a));
        glm::vec3 eye =
            look + distance * (back * std::cos(pitch) + glm::vec3(0, std::sin(pitch), 0));
        // The up vector must not be parallel to the line of sight, so the pitch has to stay short
        // of 90 degrees.
        glm::mat4 vp = proj * glm::lookAt(eye, look, glm::vec3(0, 1, 0));
        for (const glm::vec3& p : corners) {
            glm::vec4 clip = vp * glm::vec4(p, 1);
            // For a perspective projection w is the depth in front of the camera. Near zero the
            // divide below blows up, and a negative w would mirror the point to the wrong side of
            // the screen.
            if (clip.w <= 0.05f) {
                e.behind = true;
                continue;
            }
            float x = clip.x / clip.w, y = clip.y / clip.w;
            e.xMin = std::min(e.xMin, x), e.xMax = std::max(e.xMax, x);
            e.yMin = std::min(e.yMin, y), e.yMax = std::max(e.yMax, y);
        }
    }
    return e;
}
}  // namespace

std::vector<FramingPiece> LayoutPieces(eng::SceneObject& layout) {
    std::vector<FramingPiece> out;
    // What rides a turntable's spinning disc ("rotateX") sweeps round the disc's axis: it
    // counts as the square around that axis that holds its circle.
    eng::SceneObject* disc = nullptr;
    layout.VisitHierarchy([&](eng::SceneObject& o) {
        if (!disc && o.Name() == "rotateX") disc = &o;
    });
    auto onDisc = [&](eng::SceneObject& o) {
        for (eng::SceneObject* p = &o; p; p = p->Parent())
            if (p == disc) return true;
        return false;
    };
    layout.VisitHierarchy([&](eng::SceneObject& o) {
        if (!o.ActiveInHierarchy()) return;
        for (auto* r : o.GetComponents<eng::MeshRendererBase>()) {
            if (!r->Enabled()) continue;
            eng::Bounds b = r->WorldBounds();
            FramingPiece piece{b.Center(), b.Extents()};
            if (disc && onDisc(o)) {
                glm::vec3 axis = disc->Position();
                glm::vec2 off(piece.center.x - axis.x, piece.center.z - axis.z);
                // Distance of the box's centre from the axis plus its half diagonal, which no
                // corner can exceed: offset (3, 4) and half sizes 3 and 4 give 5 + 5 = 10.
                float reach =
                    glm::length(off) + glm::length(glm::vec2(piece.extents.x, piece.extents.z));
                piece.center = glm::vec3(axis.x, piece.center.y, axis.z);
                piece.extents = glm::vec3(reach, piece.extents.y, reach);
            }
            out.push_back(piece);
        }
    });
    return out;
}

void FitBandToPanels(const std::vector<eng::SceneObject*>& panels, float margin,
                     FramingView& view) {
    float w = float(eng::Screen::Width()), h = float(eng::Screen::Height());
    if (w <= 0 || h <= 0) return;
    float topCover = 0, bottomCover = h;  // pixels from the top
    std::function<void(eng::SceneObject&, bool)> visit = [&](eng::SceneObject& o, bool root) {
        if (!root && !o.ActiveSelf()) return;  // stays hidden when its panel shows
        if (o.Name() == "Dim") return;         // a panel's backdrop
        auto* rt = o.GetComponent<eng::UiRect>();
        eng::Canvas* canvas = rt && rt->GetCanvas() ? rt->GetCanvas()->RootCanvas() : nullptr;
        // Only objects with something to show cover the screen. Plain containers are not measured,
        // but their children are still visited.
        bool shows = o.GetComponent<eng::Text>() || o.GetComponent<eng::Button>() ||
                     o.GetComponent<eng::Image>();
        if (rt && canvas && shows) {
            glm::vec2 c[4];
            rt->CanvasCorners(c);
            glm::vec2 lo(1e9f), hi(-1e9f);
            for (auto p : c) {
                glm::vec2 s = canvas->CanvasToScreen(p);
                lo = glm::min(lo, s), hi = glm::max(hi, s);
            }
            // On a 1000 x 2000 screen, a rect wider than 900 and taller than 1000 pixels counts as
            // a backdrop; counting it as cover would leave hardly any band.
            bool backdrop = hi.x - lo.x > 0.9f * w && hi.y - lo.y > 0.5f * h;
            if (!backdrop && hi.y > lo.y) {
                // The half that holds the rect's middle decides which edge it covers: on a 2000
                // pixel screen, a rect from 100 to 300 pushes topCover to 300.
                if ((lo.y + hi.y) * 0.5f < h * 0.5f)
                    topCover = std::max(topCover, hi.y);
                else
                    bottomCover = std::min(bottomCover, lo.y);
            }
        }
        for (size_t i = 0; i < o.ChildCount(); ++i) visit(*o.Child(i), false);
    };
    // Rects are laid out on active trees only: a hidden panel shows for the measurement.
    std::vector<eng::SceneObject*> shown;
    // Only panels that were hidden are remembered, so the ones already showing stay on afterwards.
    // A panel listed twice is remembered once, as it is active by the second look.
    for (eng::SceneObject* panel : panels)
        if (panel && !panel->ActiveSelf()) panel->SetActive(true), shown.push_back(panel);
    // Has to run after the panels are switched on and before their corners are read.
    if (auto* ui = eng::Engine::Current().GetSystem<eng::UiSystem>()) ui->UpdateLayout();
    for (eng::SceneObject* panel : panels)
        if (panel) visit(*panel, true);
    for (eng::SceneObject* panel : shown) panel->SetActive(false);
    // From pixels to the -1 to 1 range: 300 of 2000 pixels covered and a margin of 0.05 give 1 - 2
    // * (0.15 + 0.05) = 0.6.
    float top = 1.f - 2.f * (topCover / h + margin);
    float bottom = -1.f + 2.f * ((h - bottomCover) / h + margin);
    // The full height is 2, so a band under a third of the screen is rejected and the view keeps
    // the band it came with.
    if (top - bottom < 2.f / 3.f) return;
    view.top = top;
    view.bottom = bottom;
}

OrbitFraming FitOrbit(const std::vector<FramingPiece>& pieces, const glm::vec3& pivot,
                      const FramingView& view) {
    float pitch = glm::radians(view.pitch);
    glm::mat4 proj = glm::perspective(glm::radians(view.fovY), view.aspect, 0.1f, 500.f);
    float wantCenter = (view.top + view.bottom) * 0.5f;
    float wantSpan = view.top - view.bottom;
    float lowest = std::numeric_limits<float>::max(), highest = -lowest;
    for (const FramingPiece& p : pieces)
        lowest = std::min(lowest, p.center.y - p.extents.y),
        highest = std::max(highest, p.center.y + p.extents.y);
    std::vector<glm::vec3> corners;
    corners.reserve(pieces.size() * 8);
    for (const FramingPiece& piece : pieces)
        for (int c = 0; c < 8; ++c) {
            // The three low bits of c pick the signs of x, y and z: c = 5 gives (+, -, +).
            glm::vec3 sign((c & 1) ? 1.f : -1.f, (c & 2) ? 1.f : -1.f, (c & 4) ? 1.f : -1.f);
            corners.push_back(piece.center + sign * piece.extents);
        }
    // Whether the layout fits at `distance`, with the look-at height that centres it there.
    auto fits = [&](float distance, float& lookY) {
        // Slide the look-at point up or down until the layout sits in the middle of its band
        // (the screen height of a metre hardly changes over such a shift).
        glm::vec3 look(pivot.x, (lowest + highest) * 0.5f, pivot.z);
        Extent e{};
        for (int i = 0; i < 4; ++i) {
            e = Project(corners, look, distance, pitch, proj);
            if (e.behind) break;
            float center = (e.yMin + e.yMax) * 0.5f;
            // Half the screen height shows distance * tan(fovY / 2) metres at the look-at point.
            // At distance 10 and 60 degrees that is 5.77, so a layout 0.2 too high moves the
            // look-at point up by about 1.15. This ignores pitch and depth, hence the repeated
            // rounds.
            float perMetre = 1.f / (distance * std::tan(glm::radians(view.fovY) * 0.5f));
            float shift = (center - wantCenter) / perMetre;
            look.y += std::clamp(shift, -(highest - lowest), highest - lowest);
        }
        lookY = look.y;
        if (e.behind) return false;
        // The last round moved the look-at point after measuring, so the extent is stale and must
        // be taken again.
        e = Project(corners, look, distance, pitch, proj);
        // Height is compared as a span, not edge by edge, because the rounds above have already
        // centred the layout in its band.
        return !e.behind && e.xMin >= -view.halfWidth && e.xMax <= view.halfWidth &&
               e.yMax - e.yMin <= wantSpan;
    };
    // The layout only shrinks on screen as the camera backs off, so the closest distance
    // that fits is found by halving the interval: a dozen tries, not hundreds of steps.
    float lookY = 0, distance = MIN_DISTANCE;
    if (!fits(MIN_DISTANCE, lookY)) {
        float nearD = MIN_DISTANCE, farD = MAX_DISTANCE;
        // If even the farthest distance fails, the search is skipped and that distance is used
        // anyway.
        if (fits(farD, lookY)) {
            while (farD - nearD > DISTANCE_PRECISION) {
                float mid = (nearD + farD) * 0.5f, y = 0;
                // Throughout the search farD fits and nearD does not, so ending on farD gives a
                // distance that passed the test.
                if (fits(mid, y))
                    farD = mid;
                else
                    nearD = mid;
            }
        }
        distance = farD;
        // The tries wrote their look-at heights to a local, so this call fetches the height that
        // belongs to the final distance.
        fits(distance, lookY);
    }
    glm::vec3 look(pivot.x, lookY, pivot.z);
    OrbitFraming f;
    f.lookHeight = look.y - pivot.y;
    // Heights are relative to the pivot: distance 10 at 30 degrees with lookHeight 1 gives height
    // 6 and radius 8.66.
    f.height = f.lookHeight + distance * std::sin(pitch);
    f.radius = distance * std::cos(pitch);
    return f;
}

void ApplyFraming(eng::FreeLookCamera& rig, const OrbitFraming& f, float pitchDeg) {
    // Recovers the camera distance from the framing: height 6, lookHeight 1 and radius 8.66 give
    // 10 again.
    float distance = std::hypot(f.height - f.lookHeight, f.radius);
    auto orbit = [&](float deg, float& height, float& radius) {
        height = f.lookHeight + distance * std::sin(glm::radians(deg));
        radius = distance * std::cos(glm::radians(deg));
    };
    rig.targetOffset = glm::vec3(0, f.lookHeight, 0);
    rig.middleHeight = f.height, rig.middleRadius = f.radius;
    // The outer orbits keep the same distance from the look-at point, 12 degrees lower and 20
    // degrees higher. For the middle orbit to lie on the same arc between them, pitchDeg must be
    // the pitch given to FitOrbit.
    orbit(pitchDeg - 12.f, rig.bottomHeight, rig.bottomRadius);
    orbit(pitchDeg + 20.f, rig.topHeight, rig.topRadius);
    rig.orbitPosition = 0.5f;
}

}  // namespace crumble
