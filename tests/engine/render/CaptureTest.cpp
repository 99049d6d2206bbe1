// Screen captures share one target and one texture; both render modes keep the contract.
#include "RenderFixture.h"

using namespace eng;
using namespace rendertest;

namespace {

// The parameter is the render mode, so each test runs once without GL and once offscreen.
class CaptureTest : public ::testing::TestWithParam<RenderMode> {};

TEST_P(CaptureTest, CapturesReuseOneTextureUntilTheScreenSizeChanges) {
    Engine engine(Config(GetParam(), 64, 96));
    auto* r = engine.GetSystem<Renderer>();
    ASSERT_NE(r, nullptr);
    // The null renderer has to pass everywhere, while the offscreen mode is skipped where no
    // context could be created.
    if (GetParam() != RenderMode::Null && !r->HasGL()) GTEST_SKIP() << "no GL context here";
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    // With nothing in the scene, a solid clear colour makes each pixel's expected value known.
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {1, 0, 0, 1};
    engine.Step(1.0 / 60);

    auto first = r->CaptureScreen(cam);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Width(), 64);
    EXPECT_EQ(first->Height(), 96);
    EXPECT_EQ(first->Format(), TextureFormat::RGB8);
    EXPECT_GT(first->GetPixel(10, 10).r, 0.95f);

    cam->backgroundColor = {0, 1, 0, 1};
    auto second = r->CaptureScreen(cam, /*transparent=*/true);
    // The size is unchanged, so the texture is reused and stays RGB8 although transparency was
    // asked for; the argument takes effect when a texture is created.
    EXPECT_EQ(second.get(), first.get()) << "the same texture, its format kept";
    EXPECT_EQ(second->Format(), TextureFormat::RGB8);
    // Both pointers name one texture, so a caller who needs an older picture must copy it before
    // capturing again.
    EXPECT_GT(first->GetPixel(10, 10).g, 0.95f) << "the second capture overwrote the first";

    // The new size forces a new texture, and the old one is destroyed even though this test still
    // holds a pointer to it.
    Screen::SetSize(80, 40);
    engine.Step(1.0 / 60);
    auto third = r->CaptureScreen(cam, true);
    ASSERT_TRUE(third);
    EXPECT_NE(third.get(), first.get());
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_EQ(third->Width(), 80);
    EXPECT_EQ(third->Height(), 40);
    EXPECT_EQ(third->Format(), TextureFormat::RGBA8);
    // Counts matching pixels over the whole 80 by 40 image, because a stale viewport of 64 by 96
    // would leave the right-hand columns unfilled.
    int green = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) green += third->GetPixel(x, y).g > 0.95f;
    EXPECT_EQ(green, 80 * 40) << "filled completely";
}

TEST_P(CaptureTest, CullingMaskArgumentAppliesToOneCaptureOnly) {
    Engine engine(Config(GetParam(), 32, 32));
    auto* r = engine.GetSystem<Renderer>();
    if (GetParam() != RenderMode::Null && !r->HasGL()) GTEST_SKIP() << "no GL context here";
    Camera* cam = MakeCamera({0, 0, -4}, {0, 0, 0});
    cam->cullingMask = LayerMask{0b1011};
    // The third argument is a mask for this capture. Afterwards the camera must still hold its own
    // 0b1011, so the override must not leak into normal frames.
    EXPECT_TRUE(r->CaptureScreen(cam, false, 1));
    EXPECT_EQ(cam->cullingMask.bits, 0b1011u);
    // A null camera gives a null texture, so callers have to check the result.
    EXPECT_EQ(r->CaptureScreen(nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modes, CaptureTest,
                         ::testing::Values(RenderMode::Null, RenderMode::Offscreen),
                         [](const auto& info) {
                             return info.param == RenderMode::Null ? "Null" : "Offscreen";
                         });

}  // namespace
