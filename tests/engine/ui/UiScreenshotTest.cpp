// The UI drawn through a real GL context (SDL's offscreen driver); skipped where none can be
// made. Leaves its picture in the temp folder for a look: crumble_ui_canvas.png
// (crumble_ui_canvas_gles.png from the GLES run).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "support/VariantTemp.h"

using namespace eng;

namespace {

EngineConfig Offscreen() {
    EngineConfig c;
    c.renderMode = RenderMode::Offscreen;
    c.width = 540;
    c.height = 960;
    return c;
}

struct UiScreenshotTest : ::testing::Test {
    Engine engine{Offscreen()};
    SceneObject* canvasObj = nullptr;

    void SetUp() override {
        Resources::SetAssetsRoot(std::filesystem::path(CRUMBLE_SOURCE_DIR) / "assets");
        if (!engine.GetSystem<Renderer>()->HasGL()) GTEST_SKIP() << "no GL context here";
        auto* camObj = SceneObject::Create("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->AddComponent<Camera>();
        canvasObj = SceneObject::Create("Canvas");
        canvasObj->AddComponent<Canvas>();
    }
    template <class T = Image>
    T* Add(const char* name, SceneObject* parent, glm::vec2 pos, glm::vec2 size) {
        SceneObject* o = SceneObject::Create(name);
        o->SetParent(parent ? parent : canvasObj, false);
        auto* rt = o->AddComponent<UiRect>();
        rt->sizeDelta = size;
        rt->SetAnchoredPosition(pos);
        return o->AddComponent<T>();
    }
    Text* Label(const char* text, SceneObject* parent, glm::vec2 pos, glm::vec2 size,
                int fontSize) {
        auto* t = Add<Text>("Label", parent, pos, size);
        t->SetText(text);
        t->style.fontSize = fontSize;
        t->style.bold = true;
        t->style.alignment = TextAnchor::MiddleCenter;
        t->outlineWidth = 4;
        t->outlineColor = {0.18f, 0.12f, 0.30f, 0.9f};
        return t;
    }
    // Colour at a canvas point.
    glm::vec4 At(const Texture2D& img, glm::vec2 canvasPoint) {
        glm::vec2 px = canvasObj->GetComponent<Canvas>()->CanvasToScreen(canvasPoint);
        return img.GetPixel(int(px.x), int(px.y));
    }
};

TEST_F(UiScreenshotTest, ButtonLabelAndProgressBarDrawCleanly) {
    Label("LEVEL 12", nullptr, {0, 600}, {900, 160}, 120);
    Label("关卡 12", nullptr, {0, 440}, {900, 120}, 80);

    auto* bg = Add("ProgressBg", nullptr, {0, 0}, {800, 72});
    bg->SetSpritePath("GameTexture/ui/progress_bg");
    bg->type = ImageType::Sliced;
    auto* fill = Add("ProgressFill", bg->Owner(), {0, 0}, {784, 56});
    fill->SetSpritePath("GameTexture/ui/progress_fill");
    fill->type = ImageType::Filled;
    fill->color = {0.36f, 0.80f, 0.36f, 1};
    fill->SetFillAmount(0.45f);
    Label("45.00%", nullptr, {0, 100}, {400, 80}, 56);

    auto* btn = Add("PlayButton", nullptr, {0, -500}, {520, 180});
    btn->SetSpritePath("GameTexture/ui/button_rounded");
    btn->type = ImageType::Sliced;
    btn->color = {1.0f, 0.62f, 0.20f, 1};
    btn->Owner()->AddComponent<Button>();
    Label("PLAY", btn->Owner(), {0, 6}, {520, 180}, 80);

    auto file = test::VariantTempPath("crumble_ui_canvas", ".png");
    std::filesystem::remove(file);
    engine.Step(1.0 / 60);
    Renderer* r = engine.GetSystem<Renderer>();
    r->SaveScreenshot(file);
    engine.Step(1.0 / 60);
    ASSERT_TRUE(std::filesystem::exists(file));

    Texture2D shot;
    ASSERT_TRUE(r->ReadScreen(shot));
    // The button is orange at its side (the label covers its middle).
    glm::vec4 b = At(shot, {-200, -500});
    EXPECT_GT(b.r, 0.8f);
    EXPECT_GT(b.g, 0.4f);
    EXPECT_LT(b.b, 0.4f);
    // The bar is green up to 45 % and empty after it.
    glm::vec4 filled = At(shot, {-300, 0}), empty = At(shot, {300, 0});
    EXPECT_GT(filled.g, filled.r + 0.2f);
    EXPECT_LT(std::abs(empty.g - empty.r), 0.2f);
    // The labels have white fill and dark outline pixels in their boxes.
    int white = 0, dark = 0;
    for (int x = -400; x <= 400; x += 2)
        for (int y = 560; y <= 640; y += 2) {
            glm::vec4 c = At(shot, {float(x), float(y)});
            white += c.r > 0.95f && c.g > 0.95f && c.b > 0.95f;
            dark += c.r < 0.3f && c.b < 0.4f;
        }
    EXPECT_GT(white, 100);
    EXPECT_GT(dark, 50);
}

// A sprite read from a file gives its CPU pixels up once the GPU holds them; it reads the
// file again when they are wanted, and an upload from the re-read pixels draws the same.
TEST_F(UiScreenshotTest, AFileSpriteLeavesItsPixelsToTheGpuAndRereadsThemFromItsFile) {
    auto* icon = Add("Icon", nullptr, {0, 0}, {300, 300});
    icon->SetSpritePath("GameTexture/ui/icon_next");
    ASSERT_TRUE(icon->GetSprite() && icon->GetSprite()->image);
    std::shared_ptr<UiImageData> data = icon->GetSprite()->image;
    EXPECT_TRUE(data->EnsurePixels());
    const std::vector<uint8_t> decoded = data->rgba;
    ASSERT_EQ(decoded.size(), size_t(data->width) * size_t(data->height) * 4);

    Renderer* r = engine.GetSystem<Renderer>();
    engine.Step(1.0 / 60);
    EXPECT_TRUE(data->rgba.empty()) << "the GPU copy holds the pixels";
    Texture2D first;
    ASSERT_TRUE(r->ReadScreen(first));

    EXPECT_TRUE(data->EnsurePixels());
    EXPECT_EQ(data->rgba, decoded);
    data->ReleasePixels();
    ++data->version;  // the renderer uploads again, from the file
    engine.Step(1.0 / 60);
    Texture2D second;
    ASSERT_TRUE(r->ReadScreen(second));
    EXPECT_EQ(second.Pixels(), first.Pixels());
    icon->Owner()->SetActive(false);
    engine.Step(1.0 / 60);
    Texture2D without;
    ASSERT_TRUE(r->ReadScreen(without));
    EXPECT_NE(without.Pixels(), first.Pixels()) << "the icon was on the screen";

    // An image made in code has no file to go back to: it keeps its pixels.
    auto made = std::make_shared<UiImageData>();
    made->width = made->height = 2;
    made->rgba.assign(16, 200);
    made->ReleasePixels();
    EXPECT_EQ(made->rgba.size(), 16u);
}

}  // namespace
