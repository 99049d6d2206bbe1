#pragma once
// Plays crash layouts headless like a player, for the level checker, the layout tests and
// the benchmarks: the real scene "GameScene1" (panels, orbit camera, floor) on a null
// renderer at a chosen frame time, the start button pressed with the finger, and every tap
// a press on a screen point whose ray through the moving camera hits the chosen block, so
// the level's own input, ray casts and rules decide what breaks. The result is what the
// result panel shows once the level has ended. Everything is deterministic for a seed and a
// frame time: the same taps on the same layout give the same result.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/bot/CrashBot.h"

namespace eng {
class Engine;
class SceneObject;
}  // namespace eng

namespace crumble {

class CrashScene;

struct CrashTrial {
    std::vector<std::string> taps;  // blocks tapped, by name under the layout root
    int stars = 0;                  // lit on the result panel once the score is decided
    int shownScore = -1;            // the score the level decided (-1: it never ended)
    double decidedAfter = -1;       // seconds from the last tap to the decision
    int killed = 0;
    int killedAtMin = 0;  // dead SETTLE_MIN after the last tap (when the old rule scored)
    int total = 0;
    double seconds = 0;  // game time from the start button until the score was final
};

class CrashLevelSim {
public:
    // The crash bot's pace (seconds): on the home panel before pressing start, from the
    // start to the first tap, between taps. A player looks, then taps.
    static constexpr double LOOK_AT_HOME = CrashPace::LOOK_AT_HOME;
    static constexpr double FIRST_TAP = CrashPace::FIRST_TAP;
    static constexpr double TAP_INTERVAL = CrashPace::TAP_INTERVAL;
    // The frame times the checker plays at by default: a smooth phone and a slow one.
    static constexpr double FRAME_60 = 1.0 / 60.0;
    static constexpr double FRAME_30 = 1.0 / 30.0;
    // Seconds after the last tap at which the survivors of a line are counted: every tower
    // has come to rest by then.
    static constexpr double SURVIVOR_SECONDS = 10.0;

    // Assets root every sim plays from (empty: the shipped assets): the layout generator
    // checks its candidates from a folder of its own.
    static void SetAssetsRoot(std::filesystem::path root);

    // A fresh engine (null renderer, manual clock, a portrait phone screen), in-memory
    // preferences and statics reset, the shipped assets; `seed` seeds every random draw.
    // The scene is loaded with the layout's stage and waits on its home panel.
    CrashLevelSim(int layout, uint64_t seed, double frameTime = FRAME_60);
    ~CrashLevelSim();
    CrashLevelSim(const CrashLevelSim&) = delete;
    CrashLevelSim& operator=(const CrashLevelSim&) = delete;

    eng::Engine& Engine() { return *mEngine; }
    CrashScene& Scene() { return *mScene; }
    eng::SceneObject* Layout() const;
    double FrameTime() const { return mFrameTime; }

    // Game seconds of frames at the frame time.
    void Run(double seconds);
    // Presses the home panel's start button (a press, and the release a frame later). False
    // when the button is not on screen.
    bool PressStart();
    // Holds the finger down at `screen` for `seconds`, then lifts it.
    void Hold(glm::vec2 screen, double seconds);
    // Names of the blocks still whole, sorted.
    std::vector<std::string> WholeBlocks() const;
    // Names of the whole blocks that a finger can hit now, sorted.
    std::vector<std::string> Candidates() const;
    // A screen point where a press hits `block` now (through the camera, clear of panels and
    // of the screen's edge), if it shows.
    std::optional<glm::vec2> AimAt(const std::string& block) const;
    // A screen point near `wanted` (pixels) where a press hits no block and no panel.
    std::optional<glm::vec2> EmptyPointNear(glm::vec2 wanted) const;
    // Presses on `block` through the camera and lets go a frame later, as a finger does.
    // False when the block is not in sight, the level ended, or the press counted no tap.
    bool Tap(const std::string& block);

    // Plays a whole level: presses start, then before each tap `choose` picks a block among
    // the candidates (empty: tap nothing, the level's taps then stay unspent and the trial
    // ends).
    using Policy = std::function<std::string(CrashLevelSim&, const std::vector<std::string>&)>;
    CrashTrial Play(const Policy& choose);
    // Replays a fixed list of taps.
    CrashTrial Replay(const std::vector<std::string>& taps);
    // Runs on until the layout rests as the level's score waits for it (at least SETTLE_MIN,
    // at most SETTLE_MAX seconds).
    void RunUntilSettled();
    // Runs on until `seconds` after the last counted tap and returns the figures alive then.
    int AliveAfterLastTap(double seconds);

    // Whether the layout stands untouched (the home panel up) for `seconds`: no block
    // breaks, no figure dies and no block drifts more than `tolerance` metres. `why` says
    // what moved.
    bool Stands(double seconds, double tolerance, std::string* why);
    // The largest drift the last Stands() measured, metres.
    double LastDrift() const { return mLastDrift; }

    // The greedy player: before each tap, tries every candidate on a replay of the taps so
    // far and keeps the one that leaves the most figures alive (then the fewest broken
    // blocks). Returns the trial of the taps it chose.
    static CrashTrial Greedy(int layout, uint64_t seed, double frameTime = FRAME_60);

    // Of the whole blocks a finger can hit now, those that carry nothing (no block or figure
    // rests on them): the loose props a careless winner would tap.
    std::vector<std::string> FreeCandidates() const;

    // A thinking player looking for `stars` stars: a depth-first search over tap lines that
    // tries, at each tap, every candidate on a replay of the line so far, drops the lines
    // where too many figures died for that score and goes deeper into the best ones first
    // (fewest broken blocks). With `freeOnly` it taps only blocks that carry nothing at the
    // moment of the tap. `budget` caps the levels played; `exhausted` tells whether every
    // line was tried (so "no line" means there is none). A line counts only when the
    // figures alive SURVIVOR_SECONDS after its last tap still earn those stars.
    struct SearchResult {
        bool found = false;
        CrashTrial trial;  // the line when found
        int played = 0;    // levels played by the search
        bool exhausted = false;
    };
    static SearchResult SearchStars(int layout, uint64_t seed, double frameTime, int stars,
                                    bool freeOnly, int budget = 400);

private:
    CrashTrial Finish(double start);
    int LitStars() const;
    // The block that owns the collider a press at `screen` would hit, if any.
    eng::SceneObject* BlockAt(glm::vec2 screen) const;

    std::filesystem::path mSavedAssetsRoot;
    std::unique_ptr<eng::Engine> mEngine;
    CrashScene* mScene = nullptr;
    int mLayout = 1;
    double mFrameTime = FRAME_60;
    std::vector<std::string> mTaps;
    double mLastDrift = 0;
    double mLastTapAt = 0;
    static std::filesystem::path sAssetsRoot;
};

}  // namespace crumble
