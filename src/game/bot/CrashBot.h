#pragma once
// The headless bot for crash levels (--autoplay in GameScene1): presses the start button,
// taps blocks at a human pace through the camera and the real ray casts until the taps are
// spent or the level ends, waits for the stars, presses next and goes on for the asked
// number of levels, printing one line per level:
//   level <stage> mode crash layout <n> taps <k> stars <s> seconds <t>
// It plays like a careful player: it prefers blocks that carry nothing (no block or figure
// rests on them), then any block it can reach. With a screenshot folder it writes a picture
// of the home panel, of the first moment after the first tap and of the result panel.

#include <glm/glm.hpp>

#include <cstdio>
#include <string>

#include "engine/core/Object.h"
#include "game/bot/BotBase.h"

namespace eng {
class Engine;
class SceneObject;
}  // namespace eng

namespace crumble {

class CrashScene;

class CrashBot : public BotBase {
public:
    struct Settings {
        int levels = 1;
        std::string screenshotDir;  // empty: no pictures
        float tapInterval = 1.5f;   // seconds between taps: a player looks before each one
        float lookTime = 0.8f;      // seconds spent looking at a new panel before acting
        FILE* out = stdout;         // where the level lines go
    };
    explicit CrashBot(Settings settings);

    // Runs after every headless frame; true once the asked levels are played.
    bool Step(eng::Engine& engine);

    // How many blocks and figures rest on `block` (near its top, inside its footprint).
    static int LoadOn(eng::SceneObject* layout, eng::SceneObject* block);

private:
    enum class Phase { Home, Playing, Ended, Leaving, Finishing, Done };
    void StepLevel(eng::Engine& engine, CrashScene& scene);
    bool TapBlock(CrashScene& scene);
    void Shot(eng::Engine& engine, const char* what);
    void Enter(Phase p, double now);

    Settings mSettings;
    Phase mPhase = Phase::Home;
    double mPhaseStart = 0;
    double mNextTap = 0;
    double mPlayStart = 0;
    double mPlaySeconds = 0;
    eng::Handle<CrashScene> mScene;
    int mTaps = 0;
    int mStage = 0;
    bool mMidShot = false;
    double mMidShotAt = -1;
    double mDecidedAt = -1;  // game time the ended level decided its score
};

}  // namespace crumble
