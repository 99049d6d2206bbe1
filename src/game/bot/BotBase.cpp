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
#include "game/core/LoadingScene.h"
#include "game/gameplay/LevelScene.h"
#include "game/ui/HomePanel.h"
#include "game/ui/WinPanel.h"

namespace crumble {

BotBase::BotBase(std::string screenshotDir, FILE* out, int levels, float lookTime)
    : mScreenshotDir(std::move(screenshotDir)), mOut(out), mLevels(levels), mLookTime(lookTime) {
    if (mScreenshotDir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(mScreenshotDir, ec);
    if (ec)
        eng::Log::Error("autoplay: cannot make the screenshot folder {}: {}", mScreenshotDir,
                        ec.message());
}

void BotBase::Enter(Phase p, double now) {
    mPhase = p;
    mPhaseStart = now;
}

bool BotBase::Step(eng::Engine& engine) {
    if (mPhase == Phase::Done) return true;
    double now = engine.Clock().time;
    // A press is let go of in the frame after it, and that frame does nothing else: a tap,
    // not a held finger.
    if (ReleasePending()) return false;
    // The level in play is kept by handle; only a new level is looked for.
    eng::Component* level = mLevel ? mLevel.Get() : FindLevel(engine);
    if (!level || LoadingScene::Loading) {
        // Leaving waits for the next level as it is; any other phase starts over on it.
        if (mPhase != Phase::WaitLevel && mPhase != Phase::Leaving) Enter(Phase::WaitLevel, now);
        return false;
    }
    if (mLevel.Get() != level) {
        mLevel = eng::Handle<eng::Component>(level);
        Enter(Phase::Home, now);
    }
    switch (mPhase) {
        case Phase::WaitLevel:
            // The cover went and the level stayed: look at its home panel again.
            Enter(Phase::Home, now);
            break;
        case Phase::Home:
            StepHome(engine, *level, now);
            break;
        case Phase::Playing:
            StepPlaying(engine, *level, now);
            break;
        case Phase::Result:
            StepResult(engine, *level, now);
            break;
        case Phase::Finishing:
            mPhase = Phase::Done;
            break;
        case Phase::Leaving:
        case Phase::Done:
            break;
    }
    return mPhase == Phase::Done;
}

BotBase::Panels BotBase::PanelsOf(eng::Component& level) {
    auto* scene = dynamic_cast<LevelScene*>(&level);
    if (!scene) return {};
    return {scene->homePanel.Get(), scene->winPanel.Get(), scene->currentStageNo};
}

void BotBase::StepHome(eng::Engine& engine, eng::Component& level, double now) {
    if (now - mPhaseStart < mLookTime) return;
    Panels p = PanelsOf(level);
    eng::Button* start = p.home ? p.home->mHomeButton.Get() : nullptr;
    auto at = start ? UiCenter(start->Owner()) : std::nullopt;
    if (!at) return;
    mStage = p.stage;
    Shot(engine, "home");
    Tap(*at);
    OnLevelStart(level, now);
    Enter(Phase::Playing, now);
}

void BotBase::EndLevel(eng::Engine& engine, eng::Component& level, const char* picture,
                       std::string line, double now) {
    Shot(engine, picture);
    mLastLine = std::move(line);
    if (mOut) {
        std::fprintf(mOut, "%s\n", mLastLine.c_str());
        std::fflush(mOut);
    }
    if (++mLevelsPlayed >= mLevels) {
        Enter(Phase::Finishing, now);  // one more frame, for the picture
        return;
    }
    WinPanel* win = PanelsOf(level).win;
    auto at = win && win->mNextBtn ? UiCenter(win->mNextBtn->Owner()) : std::nullopt;
    if (!at) {
        eng::Log::Error("autoplay: the result panel of stage {} has no next button", mStage);
        GiveUp();
        return;
    }
    Tap(*at);
    Enter(Phase::Leaving, now);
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

// Holds one pending release: a second Tap before ReleasePending would overwrite the position, and
// the first press would never get its own release.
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

// Only the centre of the bounds is tested, so an object whose centre lies under a panel is refused
// even if its rim is free. On a view 1080 pixels wide, x must lie from 8 to 1072.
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

void BotBase::Shot(eng::Engine& engine, const char* what) {
    if (mScreenshotDir.empty()) return;
    auto file = std::filesystem::path(mScreenshotDir) / PictureName(what);
    // Asked of the renderer for the coming frame: headless runs draw only the frames that a
    // picture is taken of, so "the last frame" may be an old one.
    auto* renderer = engine.GetSystem<eng::Renderer>();
    if (renderer && renderer->HasGL())
        renderer->SaveScreenshot(file);
    else
        eng::Log::Warn("autoplay: no picture {} (this run draws nothing)", file.string());
}

}  // namespace crumble
