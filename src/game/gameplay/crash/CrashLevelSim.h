#pragma once
// Plays crash layouts headless for the level checker, the bot's tests and the benchmarks: a
// bare play field (the floor and a CrashScene on "Center" that builds the layout), taps at a
// human pace chosen by a policy, and the score the controller shows. Everything is
// deterministic for a seed: the same taps on the same layout give the same result.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Engine;
class SceneObject;
}  // namespace eng

namespace crumble {

class CrashScene;

struct CrashTrial {
    std::vector<std::string> taps;  // blocks tapped, by name under the layout root
    int stars = 0;
    int killed = 0;
    int total = 0;
    double seconds = 0;  // game time until the score was final
};

class CrashLevelSim {
public:
    // Seconds before the first tap and between taps: a player looks, then taps.
    static constexpr double FIRST_TAP = 1.2;
    static constexpr double TAP_INTERVAL = 1.5;

    // A fresh engine (null renderer, manual clock), in-memory preferences and statics reset;
    // `seed` seeds every random draw. The field is built on the first call of Field().
    CrashLevelSim(int layout, uint64_t seed);
    ~CrashLevelSim();
    CrashLevelSim(const CrashLevelSim&) = delete;
    CrashLevelSim& operator=(const CrashLevelSim&) = delete;

    eng::Engine& Engine() { return *mEngine; }
    CrashScene& Scene() { return *mScene; }
    eng::SceneObject* Layout() const;

    // Game seconds of frames at 1/60 s.
    void Run(double seconds);
    // Names of the blocks still whole, sorted.
    std::vector<std::string> Candidates() const;
    // Breaks the named block into dust and uses one tap, as a tap on it does. False when the
    // block is gone or the level ended.
    bool Tap(const std::string& block);

    // Plays a whole level: before each tap `choose` picks a block among the candidates
    // (empty: tap nothing, the level's taps then stay unspent and the trial ends).
    using Policy = std::function<std::string(CrashLevelSim&, const std::vector<std::string>&)>;
    CrashTrial Play(const Policy& choose);
    // Replays a fixed list of taps.
    CrashTrial Replay(const std::vector<std::string>& taps);

    // Whether the layout stands untouched for `seconds`: no block breaks, no figure dies and
    // no block drifts more than `tolerance` metres. `why` says what moved.
    bool Stands(double seconds, double tolerance, std::string* why);
    // The largest drift the last Stands() measured, metres.
    double LastDrift() const { return mLastDrift; }

    // The greedy player: before each tap, tries every candidate on a replay of the taps so
    // far and keeps the one that leaves the most figures alive (then the fewest broken
    // blocks). Returns the trial of the taps it chose.
    static CrashTrial Greedy(int layout, uint64_t seed);

private:
    CrashTrial Finish(double start);

    std::unique_ptr<eng::Engine> mEngine;
    CrashScene* mScene = nullptr;
    int mLayout = 1;
    std::vector<std::string> mTaps;
    double mLastDrift = 0;
};

}  // namespace crumble
