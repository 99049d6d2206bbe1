/*
 * Drives a crash level through the phases BotBase steps it through. While playing, each due tap
 * goes to the layout's stored line if its next block can be hit, otherwise to a reachable block
 * with the smallest load. Both ways project a block to the screen and accept the point only if the
 * scene's own picking finds that block there. mTaps ties the parts together: it indexes the line,
 * marks the first tap for the mid picture and is the fallback count for the result. Once the level
 * ends, the bot waits for the score and then hands the finished line to EndLevel.
 */
#include "game/bot/CrashBot.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiSystem.h"
#include "game/gameplay/crash/CrashLevelProperty.h"
#include "game/gameplay/crash/CrashScene.h"
#include "game/gameplay/crash/InputCheck.h"
#include "game/gameplay/crash/ItemBase.h"
#include "game/gameplay/crash/Player.h"
#include "game/ui/WinPanel.h"

namespace crumble {

namespace {
// Once the score is decided its stars pop in one after another: look until they are all up.
constexpr float CRASH_RESULT_LOOK_SECONDS = 1.2f;
// Waiting for the decision longer than this means the level never decided (a fault).
constexpr float DECISION_WAIT_SECONDS = CrashScene::SETTLE_MAX + 2.f;
// The picture "mid" is taken this long after the first tap: the tower in motion.
constexpr float MID_SHOT_DELAY = 0.45f;
// A level still running this long after the start click with nothing left to tap is given up.
constexpr float CRASH_STUCK_SECONDS = 60.f;
}  // namespace

// The base is built first and copies what it needs, so moving the settings into the member
// afterwards is harmless.
CrashBot::CrashBot(Settings settings)
    : BotBase(settings.screenshotDir, settings.out, settings.levels, settings.lookTime),
      mSettings(std::move(settings)) {}

eng::Component* CrashBot::FindLevel(eng::Engine& engine) {
    return engine.FindComponentOfType<CrashScene>();
}

// Stage 7 with layout 12 gives "level07_crash12_mid.png"; the layout falls back to 0 when the
// level is no longer held.
std::string CrashBot::PictureName(const char* what) const {
    auto* scene = static_cast<const CrashScene*>(Level());
    return fmt::format("level{:02}_crash{}_{}.png", Stage(), scene ? scene->currentLevelNo : 0,
                       what);
}

// A weight rather than a plain count: a figure adds 10 and an unbroken block 1, so two blocks and
// a figure give 12. Without a layout or a renderer on the block the load is 0.
int CrashBot::LoadOn(eng::SceneObject* layout, eng::SceneObject* block) {
    auto* r = block->GetComponent<eng::MeshRendererBase>();
    if (!layout || !r) return 0;
    eng::Bounds b = r->WorldBounds();
    int load = 0;
    layout->VisitHierarchy([&](eng::SceneObject& o) {
        if (&o == block || o.IsDestroyRequested()) return;
        bool figure = o.GetComponent<Player>() != nullptr;
        auto* item = o.GetComponent<ItemBase>();
        if (!figure && (!item || item->isBreak)) return;
        // A figure stands with its origin at its soles; a block rests on its bottom face.
        glm::vec3 p = o.Position();
        float bottom = p.y;
        if (!figure)
            if (auto* orr = o.GetComponent<eng::MeshRendererBase>())
                bottom = orr->WorldBounds().min.y;
        // The band allows for slight sinking and gaps: with the top at 2.0, a bottom between 1.85
        // and 2.3 counts as resting on it.
        bool above = bottom > b.max.y - 0.15f && bottom < b.max.y + 0.3f;
        bool inside = p.x > b.min.x - 0.1f && p.x < b.max.x + 0.1f && p.z > b.min.z - 0.1f &&
                      p.z < b.max.z + 0.1f;
        if (!figure && !inside) {
            // A wide block resting on a narrow one: does their footprint overlap?
            if (auto* orr = o.GetComponent<eng::MeshRendererBase>()) {
                // A block centred at x 3 and spanning 1 to 5 still rests on one spanning -1 to
                // 1.5, though its origin lies outside. Edges that merely touch do not count.
                eng::Bounds ob = orr->WorldBounds();
                inside = ob.min.x < b.max.x && ob.max.x > b.min.x && ob.min.z < b.max.z &&
                         ob.max.z > b.min.z;
            }
        }
        if (above && inside) load += figure ? 10 : 1;
    });
    return load;
}

// Entry n of the line belongs to tap n. A tap made off the line also advances mTaps, so the entry
// it replaced is skipped, not tried again later.
std::optional<glm::vec2> CrashBot::NextOfLine(CrashScene& scene) {
    CrashLevelProperty* prop = scene.LevelProperty();
    eng::SceneObject* layout = scene.Layout();
    auto* input = scene.Owner()->GetComponent<InputCheck>();
    eng::Camera* cam = eng::Camera::Main();
    if (!prop || !layout || !input || !cam || size_t(mTaps) >= prop->line.size())
        return std::nullopt;
    eng::SceneObject* block = layout->Find(prop->line[size_t(mTaps)]);
    auto* item = block ? block->GetComponent<ItemBase>() : nullptr;
    auto* r = block ? block->GetComponent<eng::MeshRendererBase>() : nullptr;
    if (!item || item->isBreak || block->IsDestroyRequested() || !r) return std::nullopt;
    auto at = TouchPoint(*cam, eng::UiSystem::Current(), *r);
    if (!at) return std::nullopt;
    // Another block in front would take the tap, so the ray must hit this very item.
    eng::SceneObject* hit = input->Pick(*at);
    if (!hit || hit->GetComponentInParent<ItemBase>() != item) return std::nullopt;
    return at;
}

bool CrashBot::TapBlock(CrashScene& scene) {
    if (auto at = NextOfLine(scene)) {
        Tap(*at);
        mOnLine = true;
        return true;
    }
    mOnLine = false;
    eng::SceneObject* layout = scene.Layout();
    auto* input = scene.Owner()->GetComponent<InputCheck>();
    eng::Camera* cam = eng::Camera::Main();
    if (!layout || !input || !cam) return false;
    eng::UiSystem* ui = eng::UiSystem::Current();
    struct Option {
        glm::vec2 at;
        int load;
    };
    std::vector<Option> options;
    layout->VisitHierarchy([&](eng::SceneObject& o) {
        auto* item = o.GetComponent<ItemBase>();
        if (!item || item->isBreak || o.IsDestroyRequested()) return;
        auto* r = o.GetComponent<eng::MeshRendererBase>();
        if (!r) return;
        auto at = TouchPoint(*cam, ui, *r);
        if (!at) return;
        eng::SceneObject* hit = input->Pick(*at);
        if (!hit || hit->GetComponentInParent<ItemBase>() != item) return;
        options.push_back({*at, LoadOn(layout, &o)});
    });
    if (options.empty()) return false;
    // The empty check above must come first, since the iterator is dereferenced here.
    int least = std::min_element(options.begin(), options.end(), [](auto& a, auto& b) {
                    return a.load < b.load;
                })->load;
    std::vector<glm::vec2> best;
    for (auto& opt : options)
        if (opt.load == least) best.push_back(opt.at);
    Tap(best[size_t(eng::Random::Range(0, int(best.size()) - 1))]);
    return true;
}

// Clears what the previous level left behind; -1 marks a time not set yet.
void CrashBot::OnLevelStart(eng::Component&, double now) {
    mTaps = 0;
    mMidShot = false;
    mMidShotAt = -1;
    mDecidedAt = -1;
    mPlayStart = now;
    mNextTap = now + mSettings.firstTap;
}

void CrashBot::MidShot(eng::Engine& engine, double now) {
    if (mMidShotAt < 0 || mMidShot || now < mMidShotAt) return;
    mMidShot = true;
    Shot(engine, "mid");
}

void CrashBot::StepPlaying(eng::Engine& engine, eng::Component& level, double now) {
    auto& scene = static_cast<CrashScene&>(level);
    // Called here and in StepResult, because the level may end before the delay after the first
    // tap has passed.
    MidShot(engine, now);
    if (scene.Ended()) {
        // Frozen at the end of play, so waiting for the score and the stars is not counted.
        mPlaySeconds = now - mPlayStart;
        Enter(Phase::Result, now);
        return;
    }
    if (now < mNextTap || !scene.Started()) return;
    if (TapBlock(scene)) {
        // Off the line the pace varies: an interval of 1.5 becomes 1.275 to 1.8 seconds. When
        // nothing could be tapped mNextTap stays put, so the next frame tries again.
        if (++mTaps == 1) mMidShotAt = now + MID_SHOT_DELAY;
        // On the line, the checker's own pace: the line was found at it.
        mNextTap = now + mSettings.tapInterval * (mOnLine ? 1.f : eng::Random::Range(0.85f, 1.2f));
    } else if (now - PhaseStart() > CRASH_STUCK_SECONDS) {
        eng::Log::Error("autoplay: no block of stage {} could be tapped", Stage());
        GiveUp();
    }
}

void CrashBot::StepResult(eng::Engine& engine, eng::Component& level, double now) {
    auto& scene = static_cast<CrashScene&>(level);
    MidShot(engine, now);
    if (!scene.ScoreDecided()) {
        if (now - PhaseStart() < DECISION_WAIT_SECONDS) return;
        eng::Log::Error("autoplay: stage {} ended but its score was never decided", Stage());
        GiveUp();
        return;
    }
    // Keeps the first frame that saw the decision, from which the look at the stars is timed.
    if (mDecidedAt < 0) mDecidedAt = now;
    if (now - mDecidedAt < CRASH_RESULT_LOOK_SECONDS) return;
    WinPanel* win = scene.winPanel.Get();
    // Taps used as the level counted them: a tap the bot sent after the last figure fell is
    // not one.
    int used = mTaps;
    // With 5 steps and 2 chances left, 3 taps were used.
    if (auto* prop = scene.LevelProperty()) used = std::max(prop->step - scene.mLeftChanceCount, 0);
    EndLevel(engine, level, "result",
             fmt::format("level {} mode crash layout {} taps {} stars {} seconds {:.1f}", Stage(),
                         scene.currentLevelNo, used, win ? win->StarsOn() : 0, mPlaySeconds),
             now);
}

}  // namespace crumble
