#include "game/bot/BotBase.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/WinPanel.h"

namespace crumble {

namespace {
// A finger does not reach the last few pixels at the screen's edge.
constexpr float EDGE_PIXELS = 8.f;
}  // namespace

BotBase::BotBase(std::string screenshotDir, FILE* out, int levels)
    : mScreenshotDir(std::move(screenshotDir)), mOut(out), mLevels(levels) {
    if (mScreenshotDir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(mScreenshotDir, ec);
    if (ec)
        eng::Log::Error("autoplay: cannot make the screenshot folder {}: {}", mScreenshotDir,
                        ec.message());
}

std::optional<glm::vec2> BotBase::UiCenter(eng::SceneObject* element) {
    if (!element || !element->ActiveInHierarchy()) return std::nullopt;
    auto* rt = element->GetComponent<eng::UiRect>();
    eng::Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    if (!canvas) return std::nullopt;
    glm::vec2 c[4];
    rt->CanvasCorners(c);
    return canvas->RootCanvas()->CanvasToScreen((c[0] + c[2]) * 0.5f);
}

void BotBase::Tap(glm::vec2 screen) {
    eng::Input::QueuePointerMove(screen);
    eng::Input::QueuePointerDown(screen);
    mPendingUp = screen;
}

bool BotBase::ReleasePending() {
    if (!mPendingUp) return false;
    eng::Input::QueuePointerUp(*mPendingUp);
    mPendingUp.reset();
    return true;
}

std::optional<glm::vec2> BotBase::TouchPoint(const eng::Camera& cam, eng::UiSystem* ui,
                                             const eng::MeshRendererBase& r) {
    float w = float(cam.PixelWidth()), h = float(cam.PixelHeight());
    glm::vec3 s = cam.WorldToScreenPoint(r.WorldBounds().Center());
    if (s.z <= 0 || s.x < EDGE_PIXELS || s.y < EDGE_PIXELS || s.x > w - EDGE_PIXELS ||
        s.y > h - EDGE_PIXELS)
        return std::nullopt;
    glm::vec2 at(s.x, s.y);
    if (ui && ui->Raycast(at)) return std::nullopt;
    return at;
}

void BotBase::Shot(eng::Engine& engine, const std::string& fileName) {
    if (mScreenshotDir.empty()) return;
    auto file = std::filesystem::path(mScreenshotDir) / fileName;
    // Asked of the renderer for the coming frame: headless runs draw only the frames that a
    // picture is taken of, so "the last frame" may be an old one.
    auto* renderer = engine.GetSystem<eng::Renderer>();
    if (renderer && renderer->HasGL())
        renderer->SaveScreenshot(file);
    else
        eng::Log::Warn("autoplay: no picture {} (this run draws nothing)", file.string());
}

bool BotBase::FinishLevel(std::string line) {
    mLastLine = std::move(line);
    if (mOut) {
        std::fprintf(mOut, "%s\n", mLastLine.c_str());
        std::fflush(mOut);
    }
    return ++mLevelsPlayed >= mLevels;
}

bool BotBase::PressNext(const WinPanel* win, int stage) {
    auto at = win && win->mNextBtn ? UiCenter(win->mNextBtn->Owner()) : std::nullopt;
    if (!at) {
        eng::Log::Error("autoplay: the result panel of stage {} has no next button", stage);
        return false;
    }
    Tap(*at);
    return true;
}

}  // namespace crumble
