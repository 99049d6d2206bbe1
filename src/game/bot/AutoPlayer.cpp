/*
 * Plays stone levels without a person: it taps randomly chosen reachable pieces at an uneven pace,
 * takes a picture partway, and reports the result after a win or gives up when stuck. The level
 * methods work on the time passed in as now and share mPlayStart, mLastProgress and mNextTap.
 * InstallAutoplay wraps the runner's hooks, so that the bots are built at set-up and stepped when
 * the runner asks whether it has finished.
 */
#include "game/bot/AutoPlayer.h"

#include <fmt/format.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiSystem.h"
#include "game/bot/CrashBot.h"
#include "game/gameplay/stone/StoneCheck.h"
#include "game/gameplay/stone/StoneLevelProperty.h"
#include "game/gameplay/stone/StoneScene.h"
#include "game/ui/WinPanel.h"

namespace crumble {

namespace {
// Seconds the result panel needs to show its stars before the bot looks at it.
constexpr float RESULT_LOOK_SECONDS = 2.0f;
// A level in which nothing could be tapped for this long is given up.
constexpr float STUCK_SECONDS = 30.f;
}  // namespace

// The base is initialised before mSettings, so it reads the settings before they are moved from.
AutoPlayer::AutoPlayer(Settings settings)
    : BotBase(settings.screenshotDir, settings.out, settings.levels, settings.lookTime),
      mSettings(std::move(settings)) {}

eng::Component* AutoPlayer::FindLevel(eng::Engine& engine) {
    // StepPlaying and StepResult cast the level to StoneScene unchecked, so this must return
    // nothing else.
    return engine.FindComponentOfType<StoneScene>();
}

std::string AutoPlayer::PictureName(const char* what) const {
    return fmt::format("level{:02}_{}.png", Stage(), what);
}

void AutoPlayer::OnLevelStart(eng::Component&, double now) {
    mTaps = 0;
    mMidShot = false;
    // The stuck limit counts from here, so it includes the look time before the first tap.
    mPlayStart = mLastProgress = now;
    mNextTap = now + mSettings.lookTime;
}

void AutoPlayer::StepPlaying(eng::Engine& engine, eng::Component& level, double now) {
    auto& scene = static_cast<StoneScene&>(level);
    if (scene.Won()) {
        // A start at 12 s and a win at 57.5 s leave 45.5, which StepResult reports as seconds.
        mPlayStart = now - mPlayStart;  // keeps the play time from here on
        Enter(Phase::Result, now);
        return;
    }
    // True from two fifths of the steps on: with 30 steps, at 12, since 60 >= 60. Without the test
    // for a positive total, 0 >= 0 would take the picture at once.
    if (!mMidShot && scene.mTotalStep > 0 && scene.mUseStep * 5 >= scene.mTotalStep * 2) {
        mMidShot = true;
        Shot(engine, "mid");
    }
    if (now < mNextTap) return;
    if (TapNextPiece(scene)) {
        ++mTaps;
        mLastProgress = now;
        // A 1 s interval gives pauses of 0.8 to 1.25 s. A failed try leaves mNextTap alone, so the
        // next step tries again.
        mNextTap = now + mSettings.tapInterval * eng::Random::Range(0.8f, 1.25f);
    } else if (now - mLastProgress > STUCK_SECONDS) {
        eng::Log::Error("autoplay: no piece of stage {} could be tapped for {} s", Stage(),
                        STUCK_SECONDS);
        GiveUp();
    }
}

void AutoPlayer::StepResult(eng::Engine& engine, eng::Component& level, double now) {
    if (now - PhaseStart() < RESULT_LOOK_SECONDS) return;
    auto& scene = static_cast<StoneScene&>(level);
    WinPanel* win = scene.winPanel.Get();
    EndLevel(engine, level, "win",
             fmt::format("level {} mode stone layout {} taps {} stars {} seconds {:.1f}", Stage(),
                         scene.currentLevelNo, mTaps, win ? win->StarsOn() : 0, mPlayStart),
             now);
}

bool AutoPlayer::TapNextPiece(StoneScene& scene) {
    StoneLevelProperty* prop = scene.levelProperty.Get();
    auto* check = scene.Owner()->GetComponent<StoneCheck>();
    eng::Camera* cam = eng::Camera::Main();
    if (!prop || !prop->mBreakLayerGo || !check || !cam) return false;
    eng::SceneObject* layer = prop->mBreakLayerGo.Get();
    eng::UiSystem* ui = eng::UiSystem::Current();
    // Pieces the finger can reach: on screen, not under a panel, and the first
    // thing the ray from that point meets.
    std::vector<glm::vec2> reachable;
    for (size_t i = 0; i < layer->ChildCount(); ++i) {
        eng::SceneObject* piece = layer->Child(i);
        if (!piece->ActiveInHierarchy() || piece->IsDestroyRequested()) continue;
        auto* r = piece->GetComponent<eng::MeshRendererBase>();
        if (!r || !r->GetMesh()) continue;
        auto at = TouchPoint(*cam, ui, *r);
        if (!at || check->Pick(*at) != piece) continue;
        reachable.push_back(*at);
    }
    if (reachable.empty()) return false;
    // The bounds are the first and last index, 0 and 2 for three pieces; the empty test above
    // keeps the last from being -1.
    Tap(reachable[size_t(eng::Random::Range(0, int(reachable.size()) - 1))]);
    return true;
}

void InstallAutoplay(eng::RunnerHooks& hooks) {
    // One bot per level mode; each acts only in its own mode's scenes.
    auto bot = std::make_shared<std::unique_ptr<AutoPlayer>>();
    // std::function needs copyable captures, which a unique_ptr is not. The shared slots also let
    // both hooks reach the same bots, which are null until setUp fills them.
    auto crashBot = std::make_shared<std::unique_ptr<CrashBot>>();
    auto setUp = hooks.setUp;
    hooks.setUp = [bot, crashBot, setUp](eng::Engine& e, const eng::RunOptions& opt) {
        if (setUp) setUp(e, opt);
        if (!opt.autoplay) return;
        AutoPlayer::Settings s;
        s.levels = opt.levels;
        s.screenshotDir = opt.screenshotDir;
        *bot = std::make_unique<AutoPlayer>(s);
        CrashBot::Settings c;
        c.levels = opt.levels;
        c.screenshotDir = opt.screenshotDir;
        *crashBot = std::make_unique<CrashBot>(c);
    };
    auto finished = hooks.finished;
    hooks.finished = [bot, crashBot, finished](eng::Engine& e) {
        if (finished && finished(e)) return true;
        // Both bots are stepped before the results are combined; joining the calls with || would
        // skip the crash bot's step whenever the stone bot is done.
        bool stoneDone = *bot && (*bot)->Step(e);
        bool crashDone = *crashBot && (*crashBot)->Step(e);
        return stoneDone || crashDone;
    };
}

}  // namespace crumble
