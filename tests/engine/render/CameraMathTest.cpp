// Camera conversions under the null renderer (no GL): rays, projections and the main camera.
#include "RenderFixture.h"

using namespace eng;
using namespace rendertest;

namespace {

class CameraMathTest : public ::testing::Test {
protected:
    // No GL context is needed here. The size of 540 by 960 puts the screen centre at (270, 480),
    // which the tests below use.
    CameraMathTest() : engine(Config(RenderMode::Null, 540, 960)) {}
    Engine engine;
};

TEST_F(CameraMathTest, WorldToScreenAndBackRoundTrip) {
    Camera* cam = MakeCamera({1, 3, -8}, {0, 1, 0});
    cam->fieldOfView = 55;
    const glm::vec3 points[] = {{0, 1, 0}, {2, 0, 1}, {-3, 2.5f, 4}, {0.5f, -1, -2}};
    for (auto p : points) {
        glm::vec3 s = cam->WorldToScreenPoint(p);
        EXPECT_GT(s.z, 0) << "in front";
        // Works because z of the screen point carries the depth; x and y alone would fix just a
        // ray.
        glm::vec3 back = cam->ScreenToWorldPoint(s);
        EXPECT_NEAR(glm::distance(back, p), 0, 1e-3f);
        Ray ray = cam->ScreenPointToRay(glm::vec2(s));
        glm::vec3 toP = p - ray.origin;
        // Projects the vector to the point onto the ray; what remains after subtracting that part
        // is the distance from the ray. This needs a direction of length 1, checked below.
        float along = glm::dot(toP, ray.direction);
        EXPECT_NEAR(glm::length(toP - ray.direction * along), 0, 1e-3f)
            << "the ray passes through the point";
        EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f);
    }
}

TEST_F(CameraMathTest, ScreenAxesMatchThePointer) {
    Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
    glm::vec3 c = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(c.x, 270, 1e-3f);
    EXPECT_NEAR(c.y, 480, 1e-3f);
    // z is the depth in world units, here the 10 units between camera and origin, and not a
    // normalised 0 to 1 value.
    EXPECT_NEAR(c.z, 10, 1e-4f);
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 0}).x, 270)
        << "world +X is screen right for a camera looking +Z";
    EXPECT_LT(cam->WorldToScreenPoint({0, 1, 0}).y, 480) << "up is towards the top (smaller y)";
    Ray centre = cam->ScreenPointToRay({270, 480});
    EXPECT_NEAR(glm::distance(centre.direction, glm::vec3(0, 0, 1)), 0, 1e-4f);
    // The same upward move lowers y on screen but raises it in the viewport, so the two
    // conversions cannot be swapped without a flip.
    glm::vec3 v = cam->WorldToViewportPoint({0, 1, 0});
    EXPECT_GT(v.y, 0.5f) << "viewport y grows upwards";
}

TEST_F(CameraMathTest, OrthographicRaysAreParallel) {
    Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
    cam->orthographic = true;
    cam->orthographicSize = 4;
    // Opposite corners of the screen; under perspective these two directions would differ clearly.
    Ray a = cam->ScreenPointToRay({0, 0}), b = cam->ScreenPointToRay({540, 960});
    EXPECT_NEAR(glm::distance(a.direction, b.direction), 0, 1e-4f);
    // The size is half the visible height: 4 means 8 units over 960 pixels, so the top row y = 0
    // lies 4 above the centre.
    EXPECT_NEAR(cam->ScreenToWorldPoint({270, 0, 5}).y, 4, 1e-3f);
}

TEST_F(CameraMathTest, MainCameraPrefersTheTaggedEnabledOne) {
    Camera* plain = MakeCamera({0, 0, 0}, {0, 0, 1}, "Plain");
    // Removes the tag that makes a camera preferred, so the next line tests the fallback to an
    // untagged one.
    plain->Owner()->SetTag("Untagged");
    EXPECT_EQ(Camera::Main(), plain);
    Camera* tagged = MakeCamera({0, 0, 0}, {0, 0, 1}, "Tagged");
    EXPECT_EQ(Camera::Main(), tagged);
    // Disabling the component is enough to lose the role, and the untagged camera takes over
    // again.
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), plain);
    // Deactivating the owner rules a camera out as well. With none left the result is null, which
    // callers must expect.
    plain->Owner()->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

}  // namespace
