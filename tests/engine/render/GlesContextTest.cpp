// --gles asks for the phone's API and gets it, with the same frame on screen.
#include "RenderFixture.h"

using namespace eng;
using namespace rendertest;

TEST(GlesContextTest, AnEsContextIsMadeWhenAskedFor) {
    EngineConfig cfg = Config(RenderMode::Offscreen, 64, 96);
    cfg.gles = true;
    Engine engine(cfg);
    auto* r = engine.GetSystem<Renderer>();
    ASSERT_NE(r, nullptr);
    // The skip comes before any drawing, so a machine without such a context reports a skip, not a
    // failure.
    if (!r->HasGL()) GTEST_SKIP() << "no GLES context here";
    // `rfind` with start 0 can match only at the front, so this is a prefix test that leaves the
    // minor version open.
    EXPECT_EQ(r->ApiDescription().rfind("GLES OpenGL ES 3.", 0), 0u) << r->ApiDescription();

    Camera* cam = MakeCamera({0, 2, -6}, {0, 0, 0});
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0.2f, 0.4f, 0.8f, 1};
    MakeSun({0.3f, -1, 0.4f}, /*shadows=*/true);
    MakeBox({0, 0, 0}, {2, 2, 2}, {1, 0.5f, 0.2f, 1});
    engine.Step(1.0 / 60);
    auto shot = r->CaptureScreen(cam);
    ASSERT_TRUE(shot);
    EXPECT_NEAR(shot->GetPixel(2, 2).b, 0.8f, 0.02f) << "the clear colour";
    // Halfway across and down the 64 by 96 picture, where the camera aims.
    glm::vec4 mid = shot->GetPixel(32, 48);
    EXPECT_GT(mid.r, mid.b) << "the lit orange box in the middle";
}
