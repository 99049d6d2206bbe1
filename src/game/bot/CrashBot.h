#pragma once
// The headless bot for crash levels (--autoplay in GameScene1): presses the start button,
// taps blocks at a human pace through the camera and the real ray casts until the taps are
// spent or the level ends, waits for the stars, presses next and goes on for the asked
// number of levels, printing one line per level:
//   level <stage> mode crash layout <n> taps <k> stars <s> seconds <t>
// It looks ahead as the level checker does: it plays the three-star line the checker's
// search stored in the layout, block by block. Without one (or when a block of it is out of
// reach) it plays like a careful player: blocks that carry nothing (no block or figure rests
// on them) first, then any block it can reach. With a screenshot folder it writes a picture
// of the home panel, of the first moment after the first tap and of the result panel.

#include <glm/glm.hpp>

#include <cstdio>
#include <optional>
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
    // Where to press for the next block of the layout's line, if it is still whole and in sight.
    std::optional<glm::vec2> NextOfLine(CrashScene& scene);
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
    bool mOnLine = false;  // the last tap was the layout's line's
    int mStage = 0;
    bool mMidShot = false;
    double mMidShotAt = -1;
    double mDecidedAt = -1;  // game time the ended level decided its score
};

}  // namespace crumble
