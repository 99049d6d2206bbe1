// crumble-levelcheck: plays each crash layout many times headless like a player (the real
// scene, the start button pressed, every tap a press on the screen through the orbiting
// camera) with deterministic tap choices (random ones, and a greedy player that tries every
// block before each tap), at each frame time asked for, and prints per frame time a line
//
//   frame-time <seconds>
//
// followed by one line per layout:
//
//   layout <n> trials <t> best <s> stars0 <a> stars1 <b> stars2 <c> stars3 <d> props3 <yes|no>
//   stands <yes|no>
//
// The stars are those the result panel shows once the level has ended (random players and
// the greedy one); "best" also counts the search for a three-star line, which a thinking
// player would find. "props3" is whether three stars can be won by tapping only blocks that
// carry nothing, "stands" whether the layout stays still for 30 s untouched at that frame
// time. The exit status is 1 when a layout cannot be won with three stars, can be won with
// props alone, or does not stand, so CI can run it.
//
// "best" three means a line after which every figure is still alive 10 s after the last tap.
// With --assets the layouts come from another assets root (the layout generator's
// candidates).
//
//   crumble-levelcheck [--assets DIR] [--layouts 1 2 3] [--trials 40] [--seed 1]
//                      [--frame-time 0.0333] [--no-greedy] [--no-search]
//                      [--search-budget 400] [-v]
//
// --results N instead plays N random games per layout and frame time and checks that the
// result panel believes what happened: no panel shows more stars than the figures alive
// 10 s after the last tap earn. Per frame time it prints
//
//   results games <g> overstated <o> decided-after mean <s> max <s> after-10s <n>
//   two-second-window-overstated <w> died-after-the-score <a> died-after-10s <b>
//
// (after-10s: games whose score was decided at the 10 s limit, the tower still moving; w:
// games where the figures alive 2 s after the last tap earn more than those alive at 10 s,
// which a score taken at 2 s would have overstated; a: games where a figure counted saved
// died before 10 s after the last tap; b: games where one died between 10 s and --later
// seconds, a slow topple no rest test sees coming), and exits 1 when any panel overstated or
// any game has a figure counted saved that died before 10 s.

#include <CLI/CLI.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Resources.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/runner/EngineParts.h"
#include "engine/scene/SceneManager.h"
#include "game/bot/CrashBot.h"
#include "game/gameplay/crash/CrashScene.h"
#include "game/gameplay/crash/ItemBase.h"
#include "game/gameplay/crash/Player.h"
#include "game/sim/CrashLevelSim.h"
#include "game/ui/HomePanel.h"

namespace {

// Pictures of each layout in the real scene: just after the start button (before the first
// tap) and 0.7 s after a careless tap on the most loaded block (mid-collapse).
int TakePictures(const std::vector<int>& layouts, const std::string& dir, uint64_t seed, int width,
                 int height) {
    std::filesystem::create_directories(dir);
    for (int n : layouts) {
        eng::ResetProcessState();
        eng::Prefs::Bind(std::make_shared<eng::MemoryPreferenceStore>());
        eng::Random::Seed(seed);
        eng::Prefs::SetInt("StageLevel", n);
        eng::EngineConfig cfg;
        cfg.renderMode = eng::RenderMode::Offscreen;
        cfg.width = width;
        cfg.height = height;
        eng::Engine engine(cfg);
        auto* renderer = engine.GetSystem<eng::Renderer>();
        if (!renderer || !renderer->HasGL()) {
            std::fprintf(stderr, "no GL: no pictures\n");
            return 2;
        }
        if (!engine.Scenes().LoadSceneNow("GameScene1")) return 2;
        engine.Advance(0.8);
        auto* scene = engine.FindComponentOfType<crumble::CrashScene>();
        if (!scene || !scene->homePanel || !scene->Layout()) return 2;
        scene->homePanel->OnHomeClick();
        engine.Advance(1.2);
        renderer->SaveScreenshot(std::filesystem::path(dir) /
                                 fmt::format("crash_layout{}_before.png", n));
        engine.Advance(1.0 / 60);
        // A careless player: the most loaded block (a pillar first when it carries as much),
        // one tap, so the level is still on and no result panel hides the fall.
        std::string picked;
        for (int tap = 0; tap < 1 && scene->CanRemoveBlock(); ++tap) {
            eng::SceneObject* pick = nullptr;
            int most = -1;
            scene->Layout()->VisitHierarchy([&](eng::SceneObject& o) {
                auto* item = o.GetComponent<crumble::ItemBase>();
                if (!item || item->isBreak) return;
                int load = crumble::CrashBot::LoadOn(scene->Layout(), &o);
                load *= 2;
                if (item->itemName == crumble::ItemBase::ItemName::Pillar) load += 1;
                if (load > most) most = load, pick = &o;
            });
            if (!pick) break;
            picked += (picked.empty() ? "" : ", ") + pick->Name();
            pick->GetComponent<crumble::ItemBase>()->BreakToParticle();
            scene->UseOneStep();
            engine.Advance(0.15);
        }
        engine.Advance(0.7);
        renderer->SaveScreenshot(std::filesystem::path(dir) /
                                 fmt::format("crash_layout{}_collapse.png", n));
        engine.Advance(1.0 / 60);
        std::printf("layout %d: pictures written (tapped %s)\n", n, picked.c_str());
        eng::Prefs::Unbind();
    }
    eng::ResetProcessState();
    return 0;
}

// Random crash games checked against the figures alive 10 s after their last tap.
int CheckResults(const std::vector<int>& layouts, const std::vector<double>& frameTimes, int games,
                 uint64_t seed, double later, bool verbose) {
    bool ok = true;
    for (double frameTime : frameTimes) {
        int played = 0, overstated = 0, atLimit = 0, oldOver = 0, lateGames = 0, laterGames = 0;
        double sum = 0, most = 0;
        for (int layout : layouts)
            for (int i = 0; i < games; ++i) {
                uint64_t s = seed + uint64_t(i);
                std::mt19937 pick(uint32_t(s) * 2654435761u + uint32_t(layout) * 7919u);
                crumble::CrashLevelSim sim(layout, s, frameTime);
                crumble::CrashTrial t =
                    sim.Play([&](crumble::CrashLevelSim&, const std::vector<std::string>& c) {
                        if (c.empty()) return std::string();
                        return c[std::uniform_int_distribution<size_t>(0, c.size() - 1)(pick)];
                    });
                if (t.shownScore < 0) continue;  // nothing left to tap: the level never ended
                // What the old two-second window would have lit, for comparison.
                int aliveAtTwo = t.total - t.killedAtMin;
                int alive = sim.AliveAfterLastTap(crumble::CrashScene::SETTLE_MAX);
                int saved = t.total - t.killed;  // counted saved when the score was decided
                int aliveLater = sim.AliveAfterLastTap(std::max(later, 10.0));
                bool late = alive < saved, lateAfter = aliveLater < alive;
                lateGames += late;
                laterGames += lateAfter;
                oldOver += crumble::CrashScene::ScoreFor(t.total, t.total - aliveAtTwo) >
                           crumble::CrashScene::ScoreFor(t.total, t.total - alive);
                int earned = crumble::CrashScene::ScoreFor(t.total, t.total - alive);
                ++played;
                bool over = t.stars > earned;
                overstated += over;
                over = over || late || lateAfter;
                sum += t.decidedAfter;
                most = std::max(most, t.decidedAfter);
                atLimit += t.decidedAfter >= crumble::CrashScene::SETTLE_MAX - 0.01;
                if (verbose || over) {
                    std::string taps;
                    for (auto& b : t.taps) taps += (taps.empty() ? "" : ",") + b;
                    std::printf(
                        "  layout %d seed %llu stars %d alive %d/%d (at 2 s %d, at 10 s %d, at "
                        "%.0f s "
                        "%d) decided %.2f s after the last tap%s%s%s: %s\n",
                        layout, (unsigned long long)s, t.stars, saved, t.total, aliveAtTwo, alive,
                        later, aliveLater, t.decidedAfter, t.stars > earned ? " OVERSTATED" : "",
                        late ? " DIED-AFTER-THE-SCORE" : "", lateAfter ? " DIED-AFTER-10S" : "",
                        taps.c_str());
                }
            }
        std::printf(
            "frame-time %.6f results games %d overstated %d decided-after mean %.2f max %.2f "
            "after-10s %d two-second-window-overstated %d died-after-the-score %d "
            "died-after-10s %d\n",
            frameTime, played, overstated, played ? sum / played : 0.0, most, atLimit, oldOver,
            lateGames, laterGames);
        std::fflush(stdout);
        ok = ok && overstated == 0 && lateGames == 0;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    eng::InstallEngineParts();
    std::vector<int> layouts;
    for (int n = 1; n <= crumble::CrashScene::MAX_CRASH_LEVEL_COUNT; ++n) layouts.push_back(n);
    std::string assets;
    int trials = 40;
    uint64_t seed = 1;
    bool noGreedy = false, noSearch = false, verbose = false;
    int searchBudget = 400;
    double standSeconds = 30;
    std::vector<double> frameTimes{crumble::CrashLevelSim::FRAME_60,
                                   crumble::CrashLevelSim::FRAME_30};
    // Metres a block may settle or creep in those seconds (a 9 m tower creeps a few cm).
    double tolerance = 0.15;
    CLI::App app{"Plays the crash layouts and reports the stars the taps can reach"};
    app.add_option("--layouts", layouts, "layout numbers (default: every shipped one)");
    app.add_option("--assets", assets, "assets root to play from (default: the shipped one)");
    app.add_option("--trials", trials, "random trials per layout (default 40)");
    app.add_option("--seed", seed, "first seed; trial i uses seed + i");
    app.add_option("--stand-seconds", standSeconds, "untouched time a layout must stand");
    app.add_option("--tolerance", tolerance, "metres a block may move in that time");
    app.add_option("--frame-time", frameTimes,
                   "seconds per frame of every trial (default 1/60 and 1/30)")
        ->check(CLI::PositiveNumber);
    app.add_flag("--no-greedy", noGreedy, "skip the greedy player");
    app.add_flag("--no-search", noSearch,
                 "skip the searches for three-star lines (props3 then reads no)");
    app.add_option("--search-budget", searchBudget, "levels each search may play (default 400)");
    app.add_flag("-v,--verbose", verbose, "print every trial and keep the engine log");
    std::string pictures;
    app.add_option(
        "--pictures", pictures,
        "write crash_layoutN_before.png and crash_layoutN_collapse.png of the real scene here");
    int pictureWidth = 540, pictureHeight = 960;
    app.add_option("--picture-width", pictureWidth, "pixels across a picture (default 540)");
    app.add_option("--picture-height", pictureHeight, "pixels down a picture (default 960)");
    std::vector<std::string> traceTaps;
    bool trace = false;
    app.add_flag("--trace", trace, "print the figures and blocks of the first layout over time");
    app.add_option("--taps", traceTaps, "with --trace: blocks to tap, in order");
    int results = 0;
    app.add_option("--results", results,
                   "play this many random games per layout and check the panel's stars against "
                   "the figures alive 10 s after the last tap");
    double later = 30;
    app.add_option("--later", later,
                   "with --results: seconds after the last tap up to which the figures counted "
                   "saved must stay alive (default 30)");
    CLI11_PARSE(app, argc, argv);
    eng::Log::SetEnabled(verbose);
    if (!assets.empty()) crumble::CrashLevelSim::SetAssetsRoot(std::filesystem::absolute(assets));
    if (results > 0) return CheckResults(layouts, frameTimes, results, seed, later, verbose);
    if (!pictures.empty()) {
        if (!assets.empty()) eng::Resources::SetAssetsRoot(std::filesystem::absolute(assets));
        return TakePictures(layouts, pictures, seed, pictureWidth, pictureHeight);
    }
    if (trace) {
        crumble::CrashLevelSim sim(layouts.front(), seed, frameTimes.front());
        sim.Run(crumble::CrashLevelSim::LOOK_AT_HOME);
        sim.PressStart();
        size_t next = 0;
        auto show = [&](const char* when) {
            std::printf("t=%.2f %s\n", sim.Engine().Clock().time, when);
            sim.Layout()->VisitHierarchy([&](eng::SceneObject& o) {
                if (auto* p = o.GetComponent<crumble::Player>()) {
                    glm::vec3 x = o.Position();
                    glm::vec3 up = o.Up();
                    std::printf("  %-10s pos %6.2f %6.2f %6.2f up %5.2f %5.2f %5.2f %s%s\n",
                                o.Name().c_str(), x.x, x.y, x.z, up.x, up.y, up.z,
                                p->m_IsGrounded ? "grounded" : "air", p->isDead ? " DEAD" : "");
                } else if (o.GetComponent<crumble::ItemBase>()) {
                    glm::vec3 x = o.Position();
                    glm::vec3 up = o.Up();
                    std::printf("  %-10s pos %6.2f %6.2f %6.2f up %5.2f %5.2f %5.2f\n",
                                o.Name().c_str(), x.x, x.y, x.z, up.x, up.y, up.z);
                }
            });
        };
        show("start");
        for (int i = 0; i < 16; ++i) {
            sim.Run(0.5);
            show("");
            if (i >= 1 && i % 3 == 1 && next < traceTaps.size()) {
                std::printf("tap %s\n", traceTaps[next].c_str());
                sim.Tap(traceTaps[next++]);
            }
        }
        return 0;
    }

    bool ok = true;
    for (double frameTime : frameTimes) {
        std::printf("frame-time %.6f\n", frameTime);
        for (int layout : layouts) {
            int counts[4] = {0, 0, 0, 0};
            int best = 0, total = 0;
            auto record = [&](const crumble::CrashTrial& t, const char* kind) {
                int s = std::clamp(t.stars, 0, 3);
                ++counts[s];
                best = std::max(best, s);
                ++total;
                if (verbose) {
                    std::string taps;
                    for (auto& b : t.taps) taps += (taps.empty() ? "" : ",") + b;
                    std::printf("  %s stars %d dead %d/%d taps %s\n", kind, s, t.killed, t.total,
                                taps.c_str());
                }
            };
            for (int i = 0; i < trials; ++i) {
                // The finger's draws follow the game's seed alone, not the layout's number: a
                // candidate graded in the generator's scratch folder plays the same games once
                // it ships as any stage.
                std::mt19937 pick(uint32_t(seed + uint64_t(i)) * 2654435761u);
                crumble::CrashLevelSim sim(layout, seed + uint64_t(i), frameTime);
                record(sim.Play([&](crumble::CrashLevelSim&, const std::vector<std::string>& c) {
                    if (c.empty()) return std::string();
                    return c[std::uniform_int_distribution<size_t>(0, c.size() - 1)(pick)];
                }),
                       "random");
            }
            if (!noGreedy)
                record(crumble::CrashLevelSim::Greedy(layout, seed, frameTime), "greedy");
            // The thinking player's line, and whether the loose props alone give three stars.
            // Two stars wherever three or more figures leave room for them (one figure lost).
            crumble::CrashLevelSim::SearchResult line, props, two;
            int figures = 0;
            {
                crumble::CrashLevelSim sim(layout, seed, frameTime);
                figures = sim.Scene().mTotalPlayer;
            }
            bool wantTwo = figures >= 3;
            if (!noSearch) {
                line = crumble::CrashLevelSim::SearchStars(layout, seed, frameTime, 3, false,
                                                           searchBudget);
                props = crumble::CrashLevelSim::SearchStars(layout, seed, frameTime, 3, true,
                                                            searchBudget);
                if (line.found) best = 3;
                if (wantTwo && counts[2] == 0)
                    two = crumble::CrashLevelSim::SearchStars(layout, seed, frameTime, 2, false,
                                                              searchBudget);
            }
            bool twoFound = counts[2] > 0 || two.found;
            std::string why;
            bool stands;
            double drift = 0;
            {
                crumble::CrashLevelSim sim(layout, seed, frameTime);
                stands = sim.Stands(standSeconds, tolerance, &why);
                drift = sim.LastDrift();
            }
            std::printf(
                "layout %d trials %d best %d stars0 %d stars1 %d stars2 %d stars3 %d props3 %s "
                "stands %s\n",
                layout, total, best, counts[0], counts[1], counts[2], counts[3],
                props.found ? "yes" : "no", stands ? "yes" : "no");
            auto joined = [](const std::vector<std::string>& taps) {
                std::string out;
                for (auto& b : taps) out += (out.empty() ? "" : ", ") + b;
                return out;
            };
            if (line.found)
                std::printf("  layout %d three-star line: %s (search played %d)\n", layout,
                            joined(line.trial.taps).c_str(), line.played);
            if (two.found)
                std::printf("  layout %d two-star line: %s\n", layout,
                            joined(two.trial.taps).c_str());
            if (wantTwo && !noSearch && !twoFound)
                std::printf("  layout %d: no two-star result found\n", layout);
            if (props.found)
                std::printf("  layout %d three stars from props alone: %s\n", layout,
                            joined(props.trial.taps).c_str());
            else if (!noSearch && !props.exhausted)
                std::printf("  layout %d props search stopped after %d levels\n", layout,
                            props.played);
            if (!stands) std::printf("  layout %d does not stand: %s\n", layout, why.c_str());
            if (verbose)
                std::printf("  layout %d drift %.3f m in %.0f s\n", layout, drift, standSeconds);
            if (best < 3) std::printf("  layout %d never reached three stars\n", layout);
            ok = ok && stands && best == 3 && !props.found && (noSearch || !wantTwo || twoFound);
            std::fflush(stdout);
        }
    }
    return ok ? 0 : 1;
}
