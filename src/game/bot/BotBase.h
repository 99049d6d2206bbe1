#pragma once
// What the two headless bots (stone and crash) share: the phases a level goes through in
// the bot's hands, a finger that presses a point in one frame and lets go in the next, the
// screenshot folder, the one line printed per level and the result panel's next button.
//
// Per frame, Step() lets go of the last press (and does nothing else in that frame), then
// finds the level of the bot's mode and moves it through the phases:
//   WaitLevel  no level of the mode is open, or a loading cover is up
//   Home       a new level: look at its home panel, then press its start button
//   Playing    the bot's own play (StepPlaying) until it enters Result
//   Result     the bot waits for what the result panel shows (StepResult), then EndLevel
//              prints the line and presses next
//   Leaving    the next level is loading
//   Finishing  the last level's line is printed: one more frame, for its picture
//   Done       the asked levels are played, or the bot gave up (logged)

#include <glm/glm.hpp>

#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/Component.h"

namespace eng {
class Camera;
class Engine;
class MeshRendererBase;
class SceneObject;
class UiSystem;
}  // namespace eng

namespace crumble {

class HomePanel;
class WinPanel;

class BotBase {
public:
    enum class Phase { WaitLevel, Home, Playing, Result, Leaving, Finishing, Done };

    virtual ~BotBase() = default;

    // Runs after every headless frame; true once the asked levels are played or the bot
    // gave up.
    bool Step(eng::Engine& engine);

    Phase CurrentPhase() const { return mPhase; }
    int LevelsPlayed() const { return mLevelsPlayed; }
    // The last line printed (tests read it).
    const std::string& LastLine() const { return mLastLine; }

    // A finger does not reach the last few pixels at the screen's edge.
    static constexpr float EDGE_PIXELS = 8.f;

    // Screen position of a UI element's centre (pixels, origin top-left), if it is shown.
    static std::optional<glm::vec2> UiCenter(eng::SceneObject* element);

protected:
    // `lookTime`: seconds spent looking at a new level's home panel before pressing start.
    BotBase(std::string screenshotDir, FILE* out, int levels, float lookTime);

    // What the phases read of a level: its two panels and its stage number.
    struct Panels {
        HomePanel* home = nullptr;
        WinPanel* win = nullptr;
        int stage = 0;
    };

    // ---- what each bot says about its own mode ----
    // The controller of an open level of the bot's mode, if any. Asked only while no level
    // is held: the one found is kept by handle until it goes away.
    virtual eng::Component* FindLevel(eng::Engine& engine) = 0;
    // A level controller of the game (a LevelScene) has both panels and its stage.
    virtual Panels PanelsOf(eng::Component& level);
    // The start button was pressed at `now` (the stage is known by then): counters start.
    virtual void OnLevelStart(eng::Component& level, double now) = 0;
    // A frame of play; goes on with Enter(Phase::Result, now) or GiveUp().
    virtual void StepPlaying(eng::Engine& engine, eng::Component& level, double now) = 0;
    // A frame on the result; calls EndLevel once the panel shows the result (or GiveUp()).
    virtual void StepResult(eng::Engine& engine, eng::Component& level, double now) = 0;
    // The file name of the picture `what` ("home", "mid", ...) of the level in play.
    virtual std::string PictureName(const char* what) const = 0;

    // ---- what the bots call ----
    void Enter(Phase p, double now);
    // Ends the run; the caller has logged why.
    void GiveUp() { mPhase = Phase::Done; }
    double PhaseStart() const { return mPhaseStart; }
    // The level held (what FindLevel found), if it is still there.
    eng::Component* Level() const { return mLevel.Get(); }
    // The stage in play (read when the start button was pressed).
    int Stage() const { return mStage; }
    // Takes the result picture `picture`, prints `line` and presses the result panel's next
    // button; after the last asked level it stops instead (Finishing).
    void EndLevel(eng::Engine& engine, eng::Component& level, const char* picture, std::string line,
                  double now);
    // Presses at `screen` now; the release follows on the next Step.
    void Tap(glm::vec2 screen);
    // Where a finger would touch the object drawn by `r`: its centre on screen, clear of the
    // screen's edge and of any panel; nothing otherwise.
    static std::optional<glm::vec2> TouchPoint(const eng::Camera& cam, eng::UiSystem* ui,
                                               const eng::MeshRendererBase& r);
    // A picture of the coming frame under the screenshot folder (none without a folder).
    void Shot(eng::Engine& engine, const char* what);

private:
    // Lets go of the last press; true when there was one.
    bool ReleasePending();
    void StepHome(eng::Engine& engine, eng::Component& level, double now);

    std::string mScreenshotDir;
    FILE* mOut;
    int mLevels;
    float mLookTime;
    Phase mPhase = Phase::WaitLevel;
    double mPhaseStart = 0;
    eng::Handle<eng::Component> mLevel;
    int mStage = 0;
    int mLevelsPlayed = 0;
    std::string mLastLine;
    std::optional<glm::vec2> mPendingUp;
};

}  // namespace crumble
