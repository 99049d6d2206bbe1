#pragma once
// The headless bot (--autoplay): plays whatever level is open like a player
// would. It presses the start button, taps the remaining pieces at a human pace
// through the camera and the real ray casts (pointer events injected at the
// pieces' projected positions), waits for the result panel, presses next and
// goes on for the asked number of levels, printing one line per level:
//   level <stage> mode stone layout <n> taps <k> stars <s> seconds <t>
// With a screenshot folder it writes a picture of the home panel, of the level
// half way and of the result panel of every level.

#include <glm/glm.hpp>

#include <cstdio>
#include <string>

#include "engine/runner/Runner.h"
#include "game/bot/BotBase.h"

namespace eng {
class Engine;
}  // namespace eng

namespace crumble {

class StoneScene;

class AutoPlayer : public BotBase {
public:
    struct Settings {
        int levels = 1;
        std::string screenshotDir;  // empty: no pictures
        float tapInterval = 0.45f;  // seconds between taps (a brisk human)
        float lookTime = 0.8f;      // seconds spent looking at a new panel before acting
        FILE* out = stdout;         // where the level lines go
    };
    explicit AutoPlayer(Settings settings);

private:
    eng::Component* FindLevel(eng::Engine& engine) override;
    void OnLevelStart(eng::Component& level, double now) override;
    void StepPlaying(eng::Engine& engine, eng::Component& level, double now) override;
    void StepResult(eng::Engine& engine, eng::Component& level, double now) override;
    std::string PictureName(const char* what) const override;
    bool TapNextPiece(StoneScene& scene);

    Settings mSettings;
    double mNextTap = 0;
    double mPlayStart = 0;  // game time of the start press; the play's seconds once won
    double mLastProgress = 0;
    int mTaps = 0;
    bool mMidShot = false;
};

// Adds the bot to the runner's hooks when a run asks for --autoplay.
void InstallAutoplay(eng::RunnerHooks& hooks);

}  // namespace crumble
