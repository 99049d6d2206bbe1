// The media half of TolvaUtils: snapshots, image and XML files, haptics, localized labels,
// angles and UI points.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/render/Texture.h"
#include "game/core/GameStatics.h"
#include "game/core/TolvaUtils.h"
#include "game_core/GameTest.h"
#include "render/RenderFixture.h"

using crumble::TolvaUtils;

namespace {

// A real GL context with no display, so that the snapshot is a rendered picture.
struct SnapshotWorld {
    SnapshotWorld() : engine(rendertest::Config(eng::RenderMode::Offscreen, 64, 96)) { crumble::ResetGameStatics(); }
    // The destructor body runs before the members are destroyed, so the game statics are released
    // while the engine is still alive.
    ~SnapshotWorld() { crumble::ResetGameStatics(); }
    eng::Engine engine;
};

// Gives the largest red, green or blue difference on a 0 to 255 scale, leaving alpha out. It walks
// the size of a, so b must be at least as large.
int MaxChannelDiff(const eng::Texture2D& a, const eng::Texture2D& b) {
    int worst = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            glm::vec4 d = glm::abs(a.GetPixel(x, y) - b.GetPixel(x, y)) * 255.f;
            // The cast cuts off decimals, so 0.5 is added to round: a difference of two levels
            // that comes out as 1.9999 counts as 2, not 1.
            worst = std::max(worst, int(std::max({d.r, d.g, d.b}) + 0.5f));
        }
    return worst;
}

}  // namespace

TEST(MediaSnapshot, DoSnapshotIsAPictureOfTheLastFrame) {
    SnapshotWorld w;
    auto* r = w.engine.GetSystem<eng::Renderer>();
    if (!r->HasGL()) GTEST_SKIP() << "no GL context here";
    eng::Camera* cam = rendertest::MakeCamera({0, 0, -5}, {0, 0, 0});
    cam->clearFlags = eng::CameraClear::SolidColor;
    cam->backgroundColor = {0.1f, 0.2f, 0.9f, 1};
    rendertest::MakeSun({0.3f, -1, 0.5f}, false);
    eng::MeshRenderer* box = rendertest::MakeBox({0, 0, 0}, glm::vec3(1.5f), {0.9f, 0.2f, 0.1f, 1});
    // A frame has to be drawn first, as both the reference read from the screen and the snapshot
    // are compared as pictures of it.
    w.engine.Step(1.0 / 60);

    eng::Texture2D frame;
    ASSERT_TRUE(r->ReadScreen(frame));
    auto snap = TolvaUtils::DoSnapshot();
    ASSERT_TRUE(snap);
    ASSERT_EQ(snap->Width(), 64);
    ASSERT_EQ(snap->Height(), 96);
    EXPECT_EQ(snap->Format(), eng::TextureFormat::RGB8) << "opaque";
    // Two levels out of 255 are allowed for rounding, so the comparison does not demand identical
    // bytes.
    EXPECT_LE(MaxChannelDiff(*snap, frame), 2) << "the same picture as the frame on screen";
    // (32, 48) is the middle of the 64 x 96 picture, where the box stands, and (2, 2) lies near a
    // corner that shows the clear colour.
    glm::vec4 centre = snap->GetPixel(32, 48), corner = snap->GetPixel(2, 2);
    EXPECT_GT(centre.r, centre.b) << "the red box in the middle";
    EXPECT_GT(corner.b, corner.r) << "the blue background at the edge";

    // The second snapshot reuses the texture and overwrites the first one's pixels.
    box->Owner()->SetActive(false);
    w.engine.Step(1.0 / 60);
    auto again = TolvaUtils::DoSnapshot();
    // The same object is returned, so code that wants to keep an earlier snapshot has to copy its
    // pixels before the next call.
    EXPECT_EQ(again.get(), snap.get());
    EXPECT_GT(snap->GetPixel(32, 48).b, snap->GetPixel(32, 48).r) << "the box is gone from the shared texture";

    // A new screen size gives a texture of that size, filled completely.
    eng::Screen::SetSize(40, 50);
    w.engine.Step(1.0 / 60);
    auto resized = TolvaUtils::DoSnapshot();
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->Width(), 40);
    EXPECT_EQ(resized->Height(), 50);
    // The box is hidden and the clear colour has a blue of 0.9, so all 40 x 50 = 2000 pixels must
    // pass the 0.8 limit. A strip left unfilled or holding other colours would lower the count.
    int background = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 40; ++x) background += resized->GetPixel(x, y).b > 0.8f;
    EXPECT_EQ(background, 40 * 50);
}

TEST(MediaSnapshot, WithoutACameraThereIsNoSnapshot) {
    SnapshotWorld w;
    EXPECT_EQ(TolvaUtils::DoSnapshot(), nullptr);
}
