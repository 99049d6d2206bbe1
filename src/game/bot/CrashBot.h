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

// A crash player's pace, seconds. The level checker's simulation plays at it too: the lines
// stored in the layouts were found at this pace, and the bot plays them at it.
struct CrashPace {
    static constexpr float LOOK_AT_HOME = 0.8f;  // on the home panel before pressing start
    static constexpr float FIRST_TAP = 1.2f;     // from the start press to the first tap
    static constexpr float TAP_INTERVAL = 1.5f;  // between taps: a player looks before each
};

class CrashBot : public BotBase {
public:
    struct Settings {
        int levels = 1;
        std::string screenshotDir;  // empty: no pictures
        float tapInterval = CrashPace::TAP_INTERVAL;
        float lookTime = CrashPace::LOOK_AT_HOME;
        float firstTap = CrashPace::FIRST_TAP;
        FILE* out = stdout;  // where the level lines go
    };
    explicit CrashBot(Settings settings);

    // How many blocks and figures rest on `block` (near its top, inside its footprint).
    static int LoadOn(eng::SceneObject* layout, eng::SceneObject* block);

private:
    eng::Component* FindLevel(eng::Engine& engine) override;
    void OnLevelStart(eng::Component& level, double now) override;
    void StepPlaying(eng::Engine& engine, eng::Component& level, double now) override;
    void StepResult(eng::Engine& engine, eng::Component& level, double now) override;
    std::string PictureName(const char* what) const override;
    // The picture of the tower in motion, once its time has come (while playing or ended).
    void MidShot(eng::Engine& engine, double now);
    bool TapBlock(CrashScene& scene);
    // Where to press for the next block of the layout's line, if it is still whole and in sight.
    std::optional<glm::vec2> NextOfLine(CrashScene& scene);

    Settings mSettings;
    double mNextTap = 0;
    double mPlayStart = 0;
    double mPlaySeconds = 0;
    int mTaps = 0;
    bool mOnLine = false;  // the last tap was the layout's line's
    bool mMidShot = false;
    double mMidShotAt = -1;
    double mDecidedAt = -1;  // game time the ended level decided its score
};

}  // namespace crumble
