// The orbit camera is fitted to each layout: whatever it shows stays on screen below the
// panel badges at every heading of the orbit, and the camera comes as close as that allows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "game/gameplay/CameraFraming.h"

using crumble::FramingPiece;

namespace {
struct Screen {
    float xMin = 1e9f, xMax = -1e9f, yMin = 1e9f, yMax = -1e9f;
};

// Where the pieces land over a full orbit, from the fitted values alone.
Screen Orbit(const std::vector<FramingPiece>& pieces, const crumble::OrbitFraming& f,
             const crumble::FramingView& view) {
    Screen s;
    glm::mat4 proj = glm::perspective(glm::radians(view.fovY), view.aspect, 0.1f, 500.f);
    for (int deg = 0; deg < 360; deg += 5) {
        float h = glm::radians(float(deg));
        glm::vec3 eye(-std::sin(h) * f.radius, f.height, -std::cos(h) * f.radius);
        glm::mat4 vp = proj * glm::lookAt(eye, glm::vec3(0, f.lookHeight, 0), glm::vec3(0, 1, 0));
        for (auto& p : pieces)
            for (int c = 0; c < 8; ++c) {
                glm::vec3 sign((c & 1) ? 1.f : -1.f, (c & 2) ? 1.f : -1.f, (c & 4) ? 1.f : -1.f);
                glm::vec4 clip = vp * glm::vec4(p.center + sign * p.extents, 1);
                EXPECT_GT(clip.w, 0.f);
                s.xMin = std::min(s.xMin, clip.x / clip.w),
                s.xMax = std::max(s.xMax, clip.x / clip.w);
                s.yMin = std::min(s.yMin, clip.y / clip.w),
                s.yMax = std::max(s.yMax, clip.y / clip.w);
            }
    }
    return s;
}
}  // namespace

TEST(CameraFraming, EveryShapeFitsBelowThePanelAndFillsWhatItCan) {
    struct Case {
        const char* what;
        std::vector<FramingPiece> pieces;
    };
    std::vector<Case> cases = {
        {"tall tower", {{{0, 4.5f, 0}, {1.2f, 4.5f, 0.4f}}}},
        {"low wide table", {{{0, 1.0f, 0}, {4.5f, 1.0f, 0.5f}}}},
        {"small crate off centre",
         {{{0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}}, {{3.0f, 0.5f, 1}, {0.5f, 0.5f, 0.5f}}}},
        {"raised on a stage", {{{0, 12.f, 0}, {1, 2, 1}}}},
    };
    crumble::FramingView view;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        crumble::OrbitFraming f = crumble::FitOrbit(c.pieces, glm::vec3(0), view);
        Screen s = Orbit(c.pieces, f, view);
        const float slack = 0.03f;  // headings between the fit's samples
        EXPECT_GE(s.xMin, -view.halfWidth - slack);
        EXPECT_LE(s.xMax, view.halfWidth + slack);
        EXPECT_LE(s.yMax, view.top + slack);
        EXPECT_GE(s.yMin, view.bottom - slack);
        // As close as it may come: the width or the height is (nearly) used up.
        bool wide = s.xMax - s.xMin > 2 * view.halfWidth * 0.9f;
        bool tall = s.yMax - s.yMin > (view.top - view.bottom) * 0.9f;
        EXPECT_TRUE(wide || tall) << "x " << s.xMin << ".." << s.xMax << " y " << s.yMin << ".."
                                  << s.yMax;
    }
}
