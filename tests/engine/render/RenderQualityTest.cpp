// The quality setting picks multisampling and the shadow map; the shadow map is redrawn only
// when something that casts moved, and the picture still follows what moved.
#include <unistd.h>

#include <filesystem>

#include "RenderFixture.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderTexture.h"

using namespace eng;
using namespace rendertest;

TEST(RenderQuality, LowAndHighPickTheirTargetsAndShadows) {
    struct Case {
        RenderQuality asked;
        int samples, shadowSize, taps;
    };
    // The high shadow map follows the screen's short side (160 here).
    for (Case c : {Case{RenderQuality::Low, 1, 512, 1}, Case{RenderQuality::High, 4, 1024, 4}}) {
        EngineConfig cfg = Config(RenderMode::Offscreen);
        cfg.quality = c.asked;
        Engine engine(cfg);
        auto* r = engine.GetSystem<Renderer>();
        if (!r->HasGL()) GTEST_SKIP() << "no GL context here";
        EXPECT_EQ(r->Quality().level, c.asked);
        EXPECT_EQ(r->Quality().samples, c.samples);
        EXPECT_EQ(r->Quality().shadowSize, c.shadowSize);
        EXPECT_EQ(r->Quality().shadowTaps, c.taps);
        // Both draw a shadow that darkens the floor.
        Camera* cam = MakeCamera({0, 6, -6}, {0, 0, 0});
        MakeSun({0.001f, -1, 0.001f}, true);
        MakeBox({0, -0.05f, 0}, {10, 0.1f, 10}, {0.9f, 0.9f, 0.9f, 1});
        MakeBox({0, 1.5f, 0}, {0.8f, 0.8f, 0.8f}, {0.2f, 0.4f, 0.9f, 1});
        RenderTexture rt(160, 160);
        cam->SetTargetTexture(std::make_shared<RenderTexture>(160, 160));
        glm::vec3 under = cam->WorldToScreenPoint({0, 0, 0});
        glm::vec3 open = cam->WorldToScreenPoint({2.2f, 0, 0});
        cam->SetTargetTexture(nullptr);
        Texture2D img(160, 160, TextureFormat::RGBA8);
        ASSERT_TRUE(r->RenderCamera(*cam, rt));
        ASSERT_TRUE(r->ReadPixels(rt, img));
        EXPECT_LT(Luma(img.GetPixel(int(under.x), int(under.y))),
                  Luma(img.GetPixel(int(open.x), int(open.y))) * 0.8f);
    }
    // About two texels to a pixel across the short side, 1024 to 2048.
    for (auto [side, size] :
         {std::pair{160, 1024}, {540, 1024}, {720, 1024}, {1080, 2048}, {1440, 2048}, {2160, 2048}})
        EXPECT_EQ(Renderer::HighShadowMapSize(side), size) << side;
    // A software driver gets low quality unless asked; a real GPU high.
    Engine engine(Config(RenderMode::Offscreen));
    auto* r = engine.GetSystem<Renderer>();
    if (!r->HasGL()) GTEST_SKIP() << "no GL context here";
    EXPECT_EQ(r->Quality().level,
              r->Quality().softwareDriver ? RenderQuality::Low : RenderQuality::High);
}

TEST(RenderQuality, ShadowMapIsReusedUntilACasterMoves) {
    Engine engine(Config(RenderMode::Offscreen));
    auto* r = engine.GetSystem<Renderer>();
    if (!r->HasGL()) GTEST_SKIP() << "no GL context here";
    Camera* cam = MakeCamera({0, 6, -6}, {0, 0, 0});
    MakeSun({0.001f, -1, 0.001f}, true);
    MakeBox({0, -0.05f, 0}, {10, 0.1f, 10}, {0.9f, 0.9f, 0.9f, 1});
    MeshRenderer* box = MakeBox({0, 1.5f, 0}, {0.8f, 0.8f, 0.8f}, {0.2f, 0.4f, 0.9f, 1});
    RenderTexture rt(160, 160);
    Texture2D img(160, 160, TextureFormat::RGBA8);
    auto shadeAt = [&](glm::vec3 world) {
        cam->SetTargetTexture(std::make_shared<RenderTexture>(160, 160));
        glm::vec3 s = cam->WorldToScreenPoint(world);
        cam->SetTargetTexture(nullptr);
        EXPECT_TRUE(r->RenderCamera(*cam, rt));
        EXPECT_TRUE(r->ReadPixels(rt, img));
        return Luma(img.GetPixel(int(s.x), int(s.y)));
    };
    float litThere = shadeAt({2.f, 0, 0});
    long before = r->ShadowReuses();
    shadeAt({2.f, 0, 0});
    shadeAt({2.f, 0, 0});
    EXPECT_EQ(r->ShadowReuses(), before + 2) << "nothing moved: the map is kept";

    // Moved: the map is redrawn and the shadow follows the box (the floor box counts
    // towards the fit, so the light's frame stays put).
    box->Owner()->SetPosition({2.f, 1.5f, 0});
    float shadedThere = shadeAt({2.f, 0, 0});
    EXPECT_EQ(r->ShadowReuses(), before + 2);
    EXPECT_LT(shadedThere, litThere * 0.8f) << "lit " << litThere << " now " << shadedThere;
    EXPECT_GT(shadeAt({0, 0, 0}), shadedThere * 1.2f);
}

// Without multisampling a window draws straight into its back buffer: a screenshot of the
// frame and a read of the screen after the swap both hold the picture (the read draws it again).
TEST(RenderQuality, AWindowWithoutMultisamplingDrawsIntoItsBackBuffer) {
    for (RenderQuality q : {RenderQuality::Low, RenderQuality::High}) {
        EngineConfig cfg = Config(RenderMode::Window);
        cfg.quality = q;
        Engine engine(cfg);
        auto* r = engine.GetSystem<Renderer>();
        if (!r->HasGL()) GTEST_SKIP() << "no GL window here";
        Camera* cam = MakeCamera({0, 0, -6}, {0, 0, 0});
        cam->clearFlags = CameraClear::SolidColor;
        cam->backgroundColor = {0.1f, 0.2f, 0.8f, 1};
        int ui = r->AddDrawCallback(RenderPass::Screen, [](Painter& p) {
            p.DrawRect({0, 0, 20, 10}, {1, 1, 0, 1});
        });
        auto shot = std::filesystem::temp_directory_path() /
                    ("crumble_backbuffer_" + std::to_string(::getpid()) + "_" +
                     std::to_string(int(q)) + ".png");
        r->SaveScreenshot(shot);
        engine.Step(1.0 / 60);
        engine.Step(1.0 / 60);
        EXPECT_EQ(r->OnBackBuffer(), q == RenderQuality::Low);
        if (q == RenderQuality::High && r->PresentPending()) {
            // The samples went to the window's back buffer without a resolved copy between.
            uint8_t px[4] = {};
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glReadPixels(80, 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
            EXPECT_NEAR(px[2] / 255.f, 0.8f, 0.02f);
            EXPECT_NEAR(px[0] / 255.f, 0.1f, 0.02f);
        }
        for (int pass = 0; pass < 2; ++pass) {
            std::shared_ptr<Texture2D> screen =
                std::make_shared<Texture2D>(1, 1, TextureFormat::RGB8);
            if (pass == 0)
                screen = Texture2D::LoadFromFile(shot);
            else
                ASSERT_TRUE(r->ReadScreen(*screen));
            SCOPED_TRACE(pass == 0 ? "screenshot" : "read after the swap");
            ASSERT_TRUE(screen) << shot;
            ASSERT_EQ(screen->Width(), 160);
            glm::vec4 mid = screen->GetPixel(80, 120),
                      corner = screen->GetPixel(5, screen->Height() - 5);
            EXPECT_NEAR(mid.b, 0.8f, 0.02f);
            EXPECT_NEAR(mid.r, 0.1f, 0.02f);
            EXPECT_GT(corner.r, 0.9f);
            EXPECT_LT(corner.b, 0.1f);
        }
        std::filesystem::remove(shot);
        r->RemoveDrawCallback(ui);
    }
}

// The shader compiler's tables are let go once no program has been built for a while; a program
// built afterwards in the same context (here the figures' skinned one) draws the same picture.
TEST(RenderQuality, ProgramsBuiltAfterTheShaderCompilerIsReleasedDrawTheSame) {
    auto shoot = [](bool releaseBetween, std::vector<uint8_t>& pixels) {
        Engine engine(Config(RenderMode::Offscreen));
        auto* r = engine.GetSystem<Renderer>();
        if (!r->HasGL()) return false;
        Camera* cam = MakeCamera({0, 4, -6}, {0, 0.5f, 0});
        MakeSun({0.3f, -1, 0.4f}, true);
        MakeBox({0, -0.05f, 0}, {10, 0.1f, 10}, {0.9f, 0.9f, 0.9f, 1});
        RenderTexture rt(96, 128);
        Texture2D img(96, 128, TextureFormat::RGBA8);
        EXPECT_TRUE(r->RenderCamera(*cam, rt));
        if (releaseBetween) {
            int releases = detail::ShaderCompiler::Releases();
            detail::ShaderCompiler::ReleaseWhenIdle(0);
            detail::ShaderCompiler::ReleaseWhenIdle(0);  // nothing built since: nothing to release
            int released = detail::ShaderCompiler::Releases() - releases;
            EXPECT_LE(released, 1);
            if (released == 0) return false;  // the driver cannot
        }
        // A skinned cube: a program this engine has not built yet.
        auto mat = std::make_shared<Material>();
        mat->color = {0.9f, 0.3f, 0.1f, 1};
        MakeOneBoneCube({0.5f, 0.6f, 0}, mat);
        engine.Step(1.0 / 60);
        EXPECT_TRUE(r->RenderCamera(*cam, rt));
        EXPECT_TRUE(r->ReadPixels(rt, img));
        pixels = img.Pixels();
        return true;
    };
    std::vector<uint8_t> kept, released;
    if (!shoot(false, kept)) GTEST_SKIP() << "no GL context here";
    if (!shoot(true, released)) GTEST_SKIP() << "this driver cannot release its compiler";
    EXPECT_EQ(kept, released);
    // The cube is there at all (orange against the grey floor).
    int orange = 0;
    for (size_t i = 0; i + 3 < kept.size(); i += 4) orange += kept[i] > kept[i + 2] + 60;
    EXPECT_GT(orange, 100);
}

// After the first frame a window's frame is flushed and goes up when the next one starts
// drawing (the driver fills it in meanwhile); a run that draws on demand presents each at once.
TEST(RenderQuality, AFrameGoesUpWhenTheNextStartsExceptTheFirstAndOnDemand) {
    for (bool onDemand : {false, true}) {
        SCOPED_TRACE(onDemand ? "on demand" : "every frame");
        EngineConfig cfg = Config(onDemand ? RenderMode::Offscreen : RenderMode::Window);
        cfg.renderOnDemand = onDemand;
        Engine engine(cfg);
        auto* r = engine.GetSystem<Renderer>();
        if (!r->HasGL()) GTEST_SKIP() << "no GL window here";
        Camera* cam = MakeCamera({0, 0, -6}, {0, 0, 0});
        cam->clearFlags = CameraClear::SolidColor;
        auto shot = std::filesystem::temp_directory_path() /
                    ("crumble_present_" + std::to_string(::getpid()) + "_" +
                     std::to_string(onDemand) + ".png");
        for (int frame = 0; frame < 3; ++frame) {
            // Each frame has its own colour; the picture of a frame is that frame's.
            cam->backgroundColor = {0.1f, 0.3f * float(frame), 0.8f, 1};
            r->SaveScreenshot(shot);
            engine.Step(1.0 / 60);
            EXPECT_EQ(r->PresentPending(), !onDemand && frame > 0) << "frame " << frame;
            auto img = Texture2D::LoadFromFile(shot);
            ASSERT_TRUE(img);
            EXPECT_NEAR(img->GetPixel(10, 10).g, 0.3f * float(frame), 0.02f) << "frame " << frame;
        }
        std::filesystem::remove(shot);
    }
}

// The warm-up after a scene load draws with every program into corners of the shadow map and
// the screen: the frame it happens in looks exactly like the one before, shadows included.
TEST(RenderQuality, WarmUpAfterASceneLoadLeavesThePictureAsItWas) {
    for (RenderQuality q : {RenderQuality::Low, RenderQuality::High}) {
        SCOPED_TRACE(q == RenderQuality::Low ? "low" : "high");
        EngineConfig cfg = Config(RenderMode::Offscreen);
        cfg.quality = q;
        Engine engine(cfg);
        auto* r = engine.GetSystem<Renderer>();
        if (!r->HasGL()) GTEST_SKIP() << "no GL context here";
        MakeCamera({0, 6, -6}, {0, 0, 0});
        MakeSun({0.3f, -1, 0.2f}, true);
        MakeBox({0, -0.05f, 0}, {10, 0.1f, 10}, {0.9f, 0.9f, 0.9f, 1});
        MakeBox({0, 1.5f, 0}, {0.8f, 0.8f, 0.8f}, {0.2f, 0.4f, 0.9f, 1});
        auto shot = [&](const char* name) {
            return StepAndCapture(engine, r, std::string("warmup_") + name);
        };
        auto before = shot("before");
        r->OnScenesLoaded();  // as after a load: the next frame warms up
        EXPECT_FALSE(r->WarmedUp());
        auto during = shot("during");
        EXPECT_TRUE(r->WarmedUp());
        auto after = shot("after");
        ASSERT_TRUE(before && during && after);
        int differ = 0;
        for (int y = 0; y < before->Height(); ++y)
            for (int x = 0; x < before->Width(); ++x)
                for (auto* img : {during.get(), after.get()})
                    differ += glm::length(img->GetPixel(x, y) - before->GetPixel(x, y)) > 0.01f;
        EXPECT_EQ(differ, 0);
        // Once a run.
        r->OnScenesLoaded();
        shot("again");
        EXPECT_TRUE(r->WarmedUp());
    }
}

// The screen pass goes up from a kept layer while its draws stay the same: the picture is the
// one the draws make straight onto the frame, and a change of the draws or of a texture's
// pixels shows at once.
TEST(RenderQuality, UnchangedScreenDrawsComeFromTheKeptLayerAndChangesShowAtOnce) {
    Engine engine(Config(RenderMode::Offscreen));
    auto* r = engine.GetSystem<Renderer>();
    if (!r->HasGL()) GTEST_SKIP() << "no GL context here";
    Camera* cam = MakeCamera({0, 0, -6}, {0, 0, 0});
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0.2f, 0.3f, 0.4f, 1};
    auto tex = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA8);
    tex->Fill({1, 0, 0, 1});
    float alpha = 0.5f;
    int id = r->AddDrawCallback(RenderPass::Screen, [&](Painter& p) {
        p.DrawRect({10, 10, 40, 30}, {1, 1, 1, alpha}, tex.get());  // half over the background
        p.DrawRect({100, 100, 20, 20}, {0, 1, 0, 1});
    });
    auto frame = [&] { return StepAndCapture(engine, r, "layer"); };
    auto direct = frame();  // the first frame of a set of draws goes straight up
    long reuses = r->LayerReuses();
    auto kept = frame(), keptAgain = frame();
    EXPECT_EQ(r->LayerReuses(), reuses + 2);
    EXPECT_EQ(r->LayerBuilds(), 1);
    ASSERT_TRUE(direct && kept && keptAgain);
    for (auto* img : {kept.get(), keptAgain.get()})
        for (glm::ivec2 at : {glm::ivec2(20, 225), glm::ivec2(110, 130), glm::ivec2(80, 80)})
            EXPECT_LT(glm::length(img->GetPixel(at.x, at.y) - direct->GetPixel(at.x, at.y)),
                      2.5f / 255)
                << at.x << "," << at.y;
    // Rows run top down in the picture: the red rect's pixel (20, 225) is half red over blue.
    EXPECT_NEAR(direct->GetPixel(20, 225).r, 0.6f, 0.02f);

    tex->Fill({0, 0, 1, 1});  // new pixels, same draws
    EXPECT_NEAR(frame()->GetPixel(20, 225).b, 0.7f, 0.02f);
    alpha = 1;  // new draws
    EXPECT_NEAR(frame()->GetPixel(20, 225).b, 1.f, 0.02f);
    r->RemoveDrawCallback(id);
}

// A panel at rest under something that moves: the first draws, unchanged, come from the kept
// layer while the later ones are drawn over it each frame, and the picture is what drawing them
// all in order makes. An invisible screen-wide draw (alpha 0, a panel that only catches taps)
// costs no draw at all.
TEST(RenderQuality, ALaterDrawThatMovesKeepsTheFirstOnesInTheLayer) {
    Engine engine(Config(RenderMode::Offscreen));
    auto* r = engine.GetSystem<Renderer>();
    if (!r->HasGL()) GTEST_SKIP() << "no GL context here";
    Camera* cam = MakeCamera({0, 0, -6}, {0, 0, 0});
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0.2f, 0.3f, 0.4f, 1};
    auto tex = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA8);
    tex->Fill({1, 0, 0, 1});
    float x = 30, fadedAlpha = 0;
    int id = r->AddDrawCallback(RenderPass::Screen, [&](Painter& p) {
        p.DrawRect({0, 0, 160, 240}, {1, 1, 1, fadedAlpha});       // invisible, screen-wide
        p.DrawRect({10, 10, 80, 60}, {1, 1, 1, 0.5f}, tex.get());  // the panel
        p.DrawRect({x, 20, 20, 20}, {0, 1, 0, 0.5f});              // moves over it
    });
    auto frame = [&] { return StepAndCapture(engine, r, "layer_prefix"); };
    // The same frames drawn straight: every frame a new panel texture version, so nothing is
    // kept. Then the panel keeps still while the green square moves.
    std::vector<std::shared_ptr<Texture2D>> direct;
    for (float at : {30.f, 40.f, 50.f}) {
        x = at;
        tex->Fill({1, 0, 0, 1});
        direct.push_back(frame());
    }
    long builds = r->LayerBuilds(), reuses = r->LayerReuses();
    std::vector<std::shared_ptr<Texture2D>> kept;
    for (float at : {30.f, 40.f, 50.f, 60.f}) {
        x = at;
        kept.push_back(frame());
    }
    EXPECT_EQ(r->LayerBuilds(), builds + 1);
    EXPECT_EQ(r->LayerReuses(), reuses + 4);
    // The invisible rect went nowhere: the kept frame's draws are the layer and the square.
    EXPECT_EQ(r->LastFrameStats().drawCalls, 2);
    for (size_t i = 0; i < direct.size(); ++i) {
        ASSERT_TRUE(direct[i] && kept[i]);
        int differ = 0;
        for (int y = 0; y < direct[i]->Height(); ++y)
            for (int px = 0; px < direct[i]->Width(); ++px)
                differ +=
                    glm::length(kept[i]->GetPixel(px, y) - direct[i]->GetPixel(px, y)) > 2.5f / 255;
        EXPECT_EQ(differ, 0) << "frame " << i;
    }
    // Green half over half red over blue where the square is over the panel (rows top down).
    glm::vec4 mid = kept[3]->GetPixel(70, 240 - 30);
    EXPECT_NEAR(mid.g, 0.5f + 0.5f * 0.15f, 0.03f);
    EXPECT_NEAR(mid.r, 0.5f * 0.6f, 0.03f);
    // Made visible, the screen-wide rect shows at once (it was never part of the layer).
    fadedAlpha = 1;
    EXPECT_NEAR(frame()->GetPixel(150, 5).r, 1.f, 0.02f);
    r->RemoveDrawCallback(id);
}
