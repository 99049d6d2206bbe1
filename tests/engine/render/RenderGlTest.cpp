// Pictures from a real GL context (SDL's offscreen driver); skipped where none can be made.
#include <filesystem>
#include <fstream>

#include "RenderFixture.h"
#include "engine/render/RenderTexture.h"
#include "support/VariantTemp.h"

using namespace eng;
using namespace rendertest;

namespace {

// Each test gets its own engine, so objects, hooks and camera settings do not carry over to the
// next. A skip or a failed assertion in `SetUp` keeps the test body from running, so the bodies
// use `renderer` without checking it again.
class RenderGlTest : public ::testing::Test {
protected:
    RenderGlTest() : engine(Config(RenderMode::Offscreen)) {}
    void SetUp() override {
        renderer = engine.GetSystem<Renderer>();
        ASSERT_NE(renderer, nullptr);
        if (!renderer->HasGL()) GTEST_SKIP() << "no GL context here";
    }
    // Draws `cam` into a fresh target and reads it back.
    std::shared_ptr<Texture2D> Shoot(Camera& cam, int w, int h) {
        // The caller's target is cleared and the picture goes to `rt`, which lives only for this
        // call; the pixels outlast it in `out`. The checks are `EXPECT_` ones because the
        // `ASSERT_` macros cannot be used in a function that returns a value.
        RenderTexture rt(w, h);
        cam.SetTargetTexture(nullptr);
        auto out = std::make_shared<Texture2D>(w, h, TextureFormat::RGBA8);
        EXPECT_TRUE(renderer->RenderCamera(cam, rt));
        EXPECT_TRUE(renderer->ReadPixels(rt, *out));
        return out;
    }
    Engine engine;
    Renderer* renderer = nullptr;
};

TEST_F(RenderGlTest, LitRedCubeIsRedWhereTheCameraProjectsIt) {
    Camera* cam = MakeCamera({0, 1.5f, -5}, {0, 0.5f, 0});
    MakeSun({0.3f, -1, 0.5f}, true);
    MakeBox({0, -0.05f, 0}, {8, 0.1f, 8}, {0.95f, 0.95f, 0.92f, 1});  // floor
    MeshRenderer* cube = MakeBox({1, 0.5f, 0}, {1, 1, 1}, {0.9f, 0.1f, 0.1f, 1});
    engine.Step(1.0 / 60);

    const int W = 128, H = 192;
    // `WorldToScreenPoint` answers in pixels of the camera's current target. A target of the size
    // `Shoot` will use is set for the projection, as the 160 by 240 screen would give coordinates
    // that miss the cube in a 128 by 192 picture.
    cam->SetTargetTexture(std::make_shared<RenderTexture>(W, H));
    glm::vec3 s = cam->WorldToScreenPoint(cube->Owner()->Position());
    cam->SetTargetTexture(nullptr);
    auto img = Shoot(*cam, W, H);

    glm::vec4 c = img->GetPixel(int(s.x), int(s.y));
    EXPECT_GT(c.r, 0.45f) << "cube centre at " << s.x << "," << s.y;
    // Green and blue are bounded relative to red, so the check is on the hue and holds at
    // different brightness: with red at 0.6 they must stay below 0.23.
    EXPECT_LT(c.g, 0.3f * c.r + 0.05f);
    EXPECT_LT(c.b, 0.3f * c.r + 0.05f);
    // The cube sits right of the screen centre (world +X is screen right).
    EXPECT_GT(s.x, W / 2.f);
    // The same row reflected about the middle column: x = 90 becomes 128 - 1 - 90 = 37. A picture
    // flipped left to right would show its red here.
    glm::vec4 mirror = img->GetPixel(W - 1 - int(s.x), int(s.y));
    EXPECT_LT(mirror.r - mirror.g, 0.15f) << "no red on the mirrored side";

    // Above the horizon: sky, bluer at the top than at the horizon.
    glm::vec4 top = img->GetPixel(2, 2);
    EXPECT_GT(top.b, top.r);
    // Not a blank picture: the floor differs from the sky and from the cube.
    glm::vec4 floorPx = img->GetPixel(W / 2, H - 4);
    EXPECT_GT(glm::length(glm::vec3(floorPx) - glm::vec3(top)), 0.05f);
}

TEST_F(RenderGlTest, ShadowDarkensTheFloorUnderACube) {
    Camera* cam = MakeCamera({0, 6, -6}, {0, 0, 0});
    // The light falls almost straight down: from the cube's height of 1.5 the shadow shifts by
    // only about 0.0015, so it lies around the world origin.
    Light* sun = MakeSun({0.001f, -1, 0.001f}, true);
    MakeBox({0, -0.05f, 0}, {10, 0.1f, 10}, {0.9f, 0.9f, 0.9f, 1});
    MakeBox({0, 1.5f, 0}, {0.8f, 0.8f, 0.8f}, {0.2f, 0.4f, 0.9f, 1});
    engine.Step(1.0 / 60);
    const int W = 160, H = 160;
    cam->SetTargetTexture(std::make_shared<RenderTexture>(W, H));
    // The camera sees this floor point past the cube. Its line of sight rises towards (0, 6, -6),
    // so at the cube's underside, height 1.1, it is already at z = -1.1, outside the cube's half
    // width of 0.4.
    glm::vec3 under = cam->WorldToScreenPoint({0, 0, 0});
    // Well outside the shadow, which reaches about 0.4 from the origin, and still on the floor,
    // which reaches 5.
    glm::vec3 open = cam->WorldToScreenPoint({2.2f, 0, 0});
    cam->SetTargetTexture(nullptr);
    auto img = Shoot(*cam, W, H);
    float shaded = Luma(img->GetPixel(int(under.x), int(under.y)));
    float lit = Luma(img->GetPixel(int(open.x), int(open.y)));
    EXPECT_LT(shaded, lit * 0.8f) << "shaded " << shaded << " lit " << lit;

    // With shadows off, the pixel that was dark must come up to the brightness of the open floor.
    // This shows that the shadow darkened it, not the angle or the floor's own colour.
    sun->shadows = false;
    auto flat = Shoot(*cam, W, H);
    EXPECT_NEAR(Luma(flat->GetPixel(int(under.x), int(under.y))), lit, 0.06f);
}

TEST_F(RenderGlTest, CameraCullingMaskHidesLayers) {
    Camera* cam = MakeCamera({0, 0, -4}, {0, 0, 0});
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    MeshRenderer* box = MakeBox({0, 0, 0}, {2, 2, 2}, {1, 1, 1, 1});
    box->Owner()->SetLayer(5);
    engine.Step(1.0 / 60);
    // The scene has no sun, so the white box only has to stand out clearly from the black
    // background.
    EXPECT_GT(Luma(Shoot(*cam, 32, 32)->GetPixel(16, 16)), 0.3f);
    // Clears bit 5 and leaves the other 31 layers visible, so the box is the only thing that can
    // vanish between the two pictures.
    cam->cullingMask = LayerMask{~(1u << 5)};
    EXPECT_LT(Luma(Shoot(*cam, 32, 32)->GetPixel(16, 16)), 0.02f);
}

TEST_F(RenderGlTest, TransparentSurfacesBlendBackToFront) {
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    // Sets the flag on a clone and hands that to the renderer. Without lighting, the colours below
    // depend on blending alone.
    auto unlit = [](MeshRenderer* r) {
        auto m = r->GetMaterial()->Clone();
        m->unlit = true;
        r->SetMaterial(m);
    };
    // Near green half-transparent quad in front of a far red one: the near colour dominates.
    MeshRenderer* farQ = MakeBox({0, 0, 1}, {3, 3, 0.01f}, {1, 0, 0, 0.5f});
    MeshRenderer* nearQ = MakeBox({0, 0, -1}, {3, 3, 0.01f}, {0, 1, 0, 0.5f});
    unlit(farQ);
    unlit(nearQ);
    engine.Step(1.0 / 60);
    // Back to front over black, the far quad gives red 0.5, then the near one gives green 0.5 and
    // halves the red to 0.25. The other order would give red 0.5 and green 0.25, which fails the
    // first check.
    glm::vec4 c = Shoot(*cam, 32, 32)->GetPixel(16, 16);
    EXPECT_GT(c.g, c.r + 0.1f) << c.r << " " << c.g;
    EXPECT_GT(c.r, 0.2f) << "the far quad shows through";
}

TEST_F(RenderGlTest, DrawHooksReachTheirPasses) {
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    auto cube = Mesh::Find("Builtin/Cube");
    Material chip;
    chip.unlit = true;
    int opaqueCalls = 0, transparentDraws = 0;
    renderer->AddDrawCallback(RenderPass::Opaque, [&](Painter& p) {
        ++opaqueCalls;
        // Matrices and colours pair up by index: the left cube is red and the right one blue, so a
        // mix-up of the two arrays shows in the pixels read below.
        glm::mat4 m[2] = {glm::translate(glm::mat4(1), glm::vec3(-1.2f, 0, 0)),
                          glm::translate(glm::mat4(1), glm::vec3(1.2f, 0, 0))};
        Color colors[2] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
        p.DrawMeshInstanced(*cube, chip, m, 2, colors);
    });
    renderer->AddDrawCallback(RenderPass::Transparent, [&](Painter& p) {
        // The queued lambda draws through the painter it is handed and otherwise touches only the
        // test's counter. It uses nothing local to the outer hook, so it does not depend on that
        // hook still running.
        p.Queue({0, 0, 0}, [&](Painter& q) {
            ++transparentDraws;
            Billboard b;
            b.center = {0, 1.5f, 0};
            b.size = {1, 1};
            b.color = {0, 1, 0, 1};
            q.DrawBillboards(&b, 1, nullptr);
        });
    });
    int ui = renderer->AddDrawCallback(RenderPass::Screen, [&](Painter& p) {
        EXPECT_TRUE(p.View().screenSpace);
        p.DrawRect({0, 0, 20, 10}, {1, 1, 0, 1});  // bottom-left corner
    });
    engine.Step(1.0 / 60);
    EXPECT_EQ(opaqueCalls, 1);
    EXPECT_EQ(transparentDraws, 1);

    // Starts as a single pixel; the reads below rely on `ReadScreen` giving it the size of the
    // screen.
    Texture2D screen(1, 1, TextureFormat::RGB8);
    ASSERT_TRUE(renderer->ReadScreen(screen));
    // No target is set on the camera, so these points are in screen pixels and fit the picture
    // from `ReadScreen`.
    glm::vec3 left = cam->WorldToScreenPoint({-1.2f, 0, 0}),
              right = cam->WorldToScreenPoint({1.2f, 0, 0});
    glm::vec3 top = cam->WorldToScreenPoint({0, 1.5f, 0});
    EXPECT_GT(screen.GetPixel(int(left.x), int(left.y)).r, 0.8f);
    EXPECT_GT(screen.GetPixel(int(right.x), int(right.y)).b, 0.8f);
    EXPECT_GT(screen.GetPixel(int(top.x), int(top.y)).g, 0.8f);
    // The rectangle is placed from the bottom up but picture rows run down: of 240 rows, row 235
    // is about five from the bottom, inside the rectangle's height of 10.
    glm::vec4 corner = screen.GetPixel(5, screen.Height() - 5);  // top-left rows first
    EXPECT_GT(corner.r, 0.9f);
    EXPECT_GT(corner.g, 0.9f);
    EXPECT_LT(corner.b, 0.1f);

    // A camera capture holds no screen-pass drawing.
    auto cap = renderer->CaptureScreen(cam);
    ASSERT_TRUE(cap);
    // The same corner that was yellow on the screen must show the black background here.
    EXPECT_LT(cap->GetPixel(5, cap->Height() - 5).r, 0.1f);
    renderer->RemoveDrawCallback(ui);
}

TEST_F(RenderGlTest, SkinnedMeshFollowsItsBone) {
    Camera* cam = MakeCamera({0, 0, -6}, {0, 0, 0});
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    auto mat = std::make_shared<Material>();
    mat->unlit = true;
    // The figure itself stays at the origin and only its bone stands at x = 1.5, so the cube can
    // get there only through skinning.
    MakeOneBoneCube({1.5f, 0, 0}, mat);
    engine.Step(1.0 / 60);
    cam->SetTargetTexture(std::make_shared<RenderTexture>(64, 64));
    glm::vec3 at = cam->WorldToScreenPoint({1.5f, 0, 0}),
              origin = cam->WorldToScreenPoint({0, 0, 0});
    cam->SetTargetTexture(nullptr);
    auto img = Shoot(*cam, 64, 64);
    EXPECT_GT(Luma(img->GetPixel(int(at.x), int(at.y))), 0.8f);
    // The cube covers x from 1 to 2, so a point just left of the origin has to be background.
    EXPECT_LT(Luma(img->GetPixel(int(origin.x) - 6, int(origin.y))), 0.05f);
}

// One bone with the whole weight takes the one-matrix path; weights split between two bones
// still blend them: the cube then sits halfway between its bones.
TEST_F(RenderGlTest, RigidAndBlendedSkinsLandWhereTheirBonesPutThem) {
    Camera* cam = MakeCamera({0, 0, -6}, {0, 0, 0});
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    auto* body = SceneObject::Create("Figure");
    auto* left = SceneObject::Create("Left");
    auto* right = SceneObject::Create("Right");
    left->SetParent(body);
    right->SetParent(body);
    left->SetPosition({-1.5f, 0, 0});
    right->SetPosition({1.5f, 0, 0});
    auto* smr = body->AddComponent<SkinnedMeshRenderer>();
    auto mat = std::make_shared<Material>();
    mat->unlit = true;
    smr->SetMaterial(mat);
    // Bone index 0 is the right bone and index 1 the left, so a full first weight puts the cube at
    // x = 1.5.
    smr->bones = {Ref<SceneObject>(right), Ref<SceneObject>(left)};
    smr->rootBone = right;
    smr->boundsCenter = {0, 0, 0};
    // Wide enough to hold the cube both at x = 1.5 and at 0, with its half unit to either side.
    smr->boundsSize = {4, 1, 1};
    struct Case {
        glm::vec4 weights;
        bool rigid;
        glm::vec3 expectAt;
    };
    for (Case c :
         {Case{{1, 0, 0, 0}, true, {1.5f, 0, 0}}, Case{{0.5f, 0.5f, 0, 0}, false, {0, 0, 0}}}) {
        auto mesh = Mesh::CreateCube();
        // Both cases name bones 0 and 1 at every vertex and differ only in the weights, so a
        // second bone with weight 0 must still count as rigid. With equal weights the cube lands
        // at 0.5 * 1.5 + 0.5 * -1.5 = 0.
        mesh->boneIndices.assign(mesh->positions.size(), {0, 1, 0, 0});
        mesh->boneWeights.assign(mesh->positions.size(), c.weights);
        mesh->bindPoses = {glm::mat4(1), glm::mat4(1)};
        mesh->MarkChanged();
        EXPECT_EQ(mesh->RigidSkin(), c.rigid);
        smr->SetSharedMesh(mesh);
        engine.Step(1.0 / 60);
        cam->SetTargetTexture(std::make_shared<RenderTexture>(64, 64));
        // `away` is x = -3 in the rigid case and -1.5 in the blended one. The latter is where the
        // left bone stands, so a cube that followed that bone alone would be caught there.
        glm::vec3 at = cam->WorldToScreenPoint(c.expectAt),
                  away = cam->WorldToScreenPoint(-c.expectAt + glm::vec3(-1.5f, 0, 0));
        cam->SetTargetTexture(nullptr);
        auto img = Shoot(*cam, 64, 64);
        EXPECT_GT(Luma(img->GetPixel(int(at.x), int(at.y))), 0.8f) << "rigid " << c.rigid;
        EXPECT_LT(Luma(img->GetPixel(int(away.x), int(away.y))), 0.05f) << "rigid " << c.rigid;
    }
}

TEST_F(RenderGlTest, ScreenshotOfTheLastFrameHasTheScreenSize) {
    MakeCamera({0, 2, -6}, {0, 0.5f, 0});
    MakeSun({0.4f, -1, 0.3f}, true);
    MakeBox({0, 0.5f, 0}, {1, 1, 1}, {0.9f, 0.6f, 0.2f, 1});
    auto file = test::VariantTempPath("crumble_render_shot", ".png");
    // A file left by an earlier run would satisfy the existence check without anything being
    // written.
    std::filesystem::remove(file);
    renderer->SaveScreenshot(file);  // during the frame: written once it is drawn
    engine.Step(1.0 / 60);
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream f(file, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                               std::istreambuf_iterator<char>());
    auto img = Texture2D::Decode(bytes);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Width(), Screen::Width());
    EXPECT_EQ(img->Height(), Screen::Height());
    std::filesystem::remove(file);
    // The file was just removed and no new frame is run, so its return proves that the last frame
    // can still be saved after it has ended.
    EXPECT_TRUE(renderer->SaveLastFrame(file));
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);
}

// A texture that drops its CPU pixels after upload still answers every read with the
// pixels it was given, in each format, and edits after the drop keep the rest of it.
TEST_F(RenderGlTest, TextureWithoutCpuPixelsReadsBackWhatWasUploaded) {
    for (TextureFormat f : {TextureFormat::RGBA8, TextureFormat::RGB8, TextureFormat::R8}) {
        // A row takes 21 bytes in RGB8 and 7 in R8, neither a multiple of GL's default row
        // alignment of 4, which would pad them to 24 and 8.
        const int W = 7, H = 5;  // odd row sizes: no row padding may slip in
        Texture2D t(W, H, f);
        t.keepPixels = false;
        std::vector<uint8_t> src(size_t(W) * H * size_t(t.Channels()));
        // The factor is odd and there are at most 7 * 5 * 4 = 140 bytes, so no value repeats
        // within the 256 of a byte and a shifted or swapped byte cannot go unnoticed.
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 37 + 11);
        t.SetPixels(src.data(), src.size());
        // This pixel and the PNG are taken before the first upload, as references for the reads
        // after the CPU copy is dropped.
        glm::vec4 corner = t.GetPixel(W - 1, 0);
        std::vector<uint8_t> png = t.EncodePng();

        // `GlTexture` does the upload, after which the CPU copy is gone. The state has to be
        // checked before `Pixels()`, because that call reads the data back.
        ASSERT_NE(t.GlTexture(), 0u);
        EXPECT_TRUE(t.PixelsOnGpuOnly());
        EXPECT_FALSE(t.PixelsLost());
        EXPECT_EQ(t.Pixels(), src) << "format " << int(f);
        EXPECT_FALSE(t.PixelsOnGpuOnly()) << "read back for the CPU";

        t.GlTexture();
        EXPECT_FALSE(t.PixelsOnGpuOnly()) << "stays read back until the next upload";
        // `Apply` followed by `GlTexture` uploads again and drops the CPU copy. The pair is
        // repeated before each kind of access below, so each one starts with the pixels on the GPU
        // only.
        t.Apply();
        t.GlTexture();
        EXPECT_TRUE(t.PixelsOnGpuOnly());
        EXPECT_EQ(t.GetPixel(W - 1, 0), corner);
        t.Apply();
        t.GlTexture();
        EXPECT_EQ(t.EncodePng(), png);
        t.Apply();
        t.GlTexture();
        t.SetPixel(0, 0, glm::vec4(1));
        std::vector<uint8_t> edited = src;
        // Pixel (0, 0) occupies the first bytes of the array, one for each channel, and a
        // component of 1 is stored as 255.
        for (int k = 0; k < t.Channels(); ++k) edited[size_t(k)] = 255;
        EXPECT_EQ(t.Pixels(), edited) << "an edit keeps the pixels around it";
    }
}

// Pixels sent straight to the GPU (no CPU copy on the way) read back the same, and a bare
// Apply() on such a texture re-sends what the GPU has instead of nothing.
TEST_F(RenderGlTest, PixelsUploadedStraightToTheGpuReadBackTheSame) {
    const int W = 9, H = 4;
    std::vector<uint8_t> src(size_t(W) * H * 4);
    // As above, the 144 bytes all differ, so equality also proves their order.
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 13 + 5);
    Texture2D t;
    t.UploadPixels(W, H, TextureFormat::RGBA8, src.data());
    EXPECT_EQ(t.Width(), W);
    EXPECT_TRUE(t.PixelsOnGpuOnly());
    t.Apply();
    t.GlTexture();
    EXPECT_EQ(t.Pixels(), src);
}

TEST_F(RenderGlTest, KeptTextureStaysOnTheCpuAfterUpload) {
    Texture2D t(4, 4, TextureFormat::RGBA8);
    t.Fill({0.2f, 0.4f, 0.6f, 1});
    t.GlTexture();
    EXPECT_FALSE(t.PixelsOnGpuOnly());
    // 4 * 4 pixels of 4 bytes each. `keepPixels` is left at its default here, unlike in the test
    // that drops the copy.
    EXPECT_EQ(t.Pixels().size(), 64u);
}

}  // namespace
