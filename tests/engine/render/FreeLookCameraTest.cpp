// The orbit rig turns the game's axis values into a steady circle and orbit changes.
#include <cmath>

#include "RenderFixture.h"
#include "engine/render/FreeLookCamera.h"

using namespace eng;
using namespace rendertest;

namespace {

class FreeLookCameraTest : public ::testing::Test {
protected:
    FreeLookCameraTest() : engine(Config(RenderMode::Null)) {
        center = SceneObject::Create("Center");
        center->SetPosition({2, 0, 1});
        auto* camObj = SceneObject::Create("FreeLookCam");
        rig = camObj->AddComponent<FreeLookCamera>();
        rig->target = center;
        camObj->AddComponent<Camera>();
        engine.Step(kDt);
    }
    // Angle of the camera around the target, degrees, counter-clockwise seen from above.
    float Angle() const {
        glm::vec3 d = rig->Owner()->Position() - center->Position();
        return glm::degrees(std::atan2(d.z, d.x));
    }
    static float Wrap(float a) { return std::remainder(a, 360.f); }
    float TurnOver(double seconds) {
        float total = 0, last = Angle();
        for (int i = 0; i < int(seconds / kDt + 0.5); ++i) {
            engine.Step(kDt);
            float now = Angle();
            total += Wrap(now - last);
            last = now;
        }
        return total;
    }
    static constexpr double kDt = 1.0 / 60;
    Engine engine;
    SceneObject* center = nullptr;
    FreeLookCamera* rig = nullptr;
};

TEST_F(FreeLookCameraTest, SlowInputCirclesAtAConstantPleasantRate) {
    rig->SetXAxisValue(-0.1f);
    TurnOver(1.5);  // let the smoothing settle
    float a = TurnOver(2.0), b = TurnOver(2.0);
    EXPECT_NEAR(a, b, 0.05f) << "constant rate";
    float rate = std::abs(a) / 2.f;
    EXPECT_GT(rate, 8.f);
    EXPECT_LT(rate, 16.f);
    // Negative input moves the camera to its right around the target: seen from above
    // (x right, z up the page) that is counter-clockwise for a camera looking +Z at heading 0.
    float sign = a > 0 ? 1.f : -1.f;
    rig->SetXAxisValue(0.1f);
    TurnOver(1.5);
    float c = TurnOver(2.0);
    EXPECT_NEAR(c, -sign * std::abs(a), 0.05f) << "opposite input, opposite way, same speed";
}

TEST_F(FreeLookCameraTest, ZeroInputStopsTheOrbit) {
    rig->SetXAxisValue(-0.1f);
    TurnOver(1.0);
    rig->SetXAxisValue(0.f);
    TurnOver(2.0);
    EXPECT_NEAR(TurnOver(1.0), 0.f, 1e-3f);
    EXPECT_NEAR(rig->OrbitSpeed(), 0.f, 1e-3f);
}

TEST_F(FreeLookCameraTest, KeepsLookingAtTheTargetAtTheOrbitDistance) {
    rig->SetXAxisValue(0.1f);
    for (int i = 0; i < 90; ++i) {
        engine.Step(kDt);
        glm::vec3 p = rig->Owner()->Position();
        glm::vec3 look = glm::normalize(center->Position() + rig->targetOffset - p);
        EXPECT_NEAR(glm::dot(rig->Owner()->Forward(), look), 1.f, 1e-4f);
        glm::vec2 flat(p.x - center->Position().x, p.z - center->Position().z);
        EXPECT_NEAR(glm::length(flat), rig->middleRadius, 1e-3f);
        EXPECT_NEAR(p.y - center->Position().y, rig->middleHeight, 1e-3f);
    }
}

TEST_F(FreeLookCameraTest, VerticalInputMovesBetweenOrbitsAndClamps) {
    auto height = [&] { return rig->Owner()->Position().y - center->Position().y; };
    EXPECT_NEAR(height(), rig->middleHeight, 1e-3f);
    rig->SetAxisInput(-0.1f, 0.1f);  // the stone win: keep circling, drift upwards
    engine.Advance(1.0, kDt);
    float partway = height();
    EXPECT_GT(partway, rig->middleHeight + 0.1f);
    EXPECT_LT(partway, rig->topHeight);
    engine.Advance(10.0, kDt);
    EXPECT_NEAR(height(), rig->topHeight, 1e-3f) << "clamped at the top orbit";
    EXPECT_NEAR(rig->orbitPosition, 1.f, 1e-6f);
    rig->SetYAxisValue(-0.1f);
    engine.Advance(20.0, kDt);
    EXPECT_NEAR(height(), rig->bottomHeight, 1e-3f) << "clamped at the bottom orbit";
    glm::vec3 d = rig->Owner()->Position() - center->Position();
    EXPECT_NEAR(glm::length(glm::vec2(d.x, d.z)), rig->bottomRadius, 1e-3f);
}

TEST_F(FreeLookCameraTest, FollowsAMovingTarget) {
    center->SetPosition({5, 0, 5});
    engine.Step(kDt);
    glm::vec3 d = rig->Owner()->Position() - center->Position();
    EXPECT_NEAR(glm::length(glm::vec2(d.x, d.z)), rig->middleRadius, 1e-3f);
}

}  // namespace

TEST_F(FreeLookCameraTest, AFingersFlickTurnsAboutHalfATurnInTwoSecondsThenCirclesSlowly) {
    rig->xAccelTime = 0.35f;  // as the level scenes set it
    rig->SetXAxisValue(-0.1f);
    TurnOver(1.5);
    float cruise = std::abs(TurnOver(1.0));
    // The flick: three frames of a fast finger, then it lifts at full value.
    for (int i = 0; i < 3; ++i) {
        rig->SetXAxisFromFinger(0.1f);
        engine.Step(kDt);
    }
    float flick = std::abs(TurnOver(2.0));
    EXPECT_GT(flick, 150.f) << "about half a turn";
    EXPECT_LT(flick, 220.f);
    TurnOver(6.0);
    EXPECT_NEAR(std::abs(TurnOver(1.0)), cruise, 1.0f) << "back to the slow circle";
    // A value set by the game (the start-up value) gets no flick speed.
    rig->SetXAxisValue(0.1f);
    TurnOver(1.5);
    EXPECT_NEAR(std::abs(TurnOver(1.0)), cruise, 0.5f);
}
