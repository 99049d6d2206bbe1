// Windowed-equivalent level frames: one autoplayed level of each mode with every frame drawn
// through the offscreen GL driver and finished as a presented frame would be, measured by the
// runner's frame profile (--frame-stats). Prints, per mode:
//   bench level_frame/<mode>/median|p99 <ms> ms
//   ratio level_frame_vs_budget/<mode>        median / 16.7 ms (the 60 fps frame)
//   ratio level_frame_p99_vs_budget/<mode>    p99 / 16.7 ms
//   ratio share/<mode>/<phase>                the phase's part of the mean frame
// The budget is fixed, not measured: the frame has to fit 1/60 s whatever the machine.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/RecordingNativeClass.h"
#include "engine/runner/Runner.h"
#include "game/bot/AutoPlayer.h"

int main() {
    namespace fs = std::filesystem;
    const double budgetMs = 1000.0 / 60.0;
    fs::path dir =
        fs::temp_directory_path() / ("crumble_level_frame_" + std::to_string(::getpid()));
    struct Mode {
        const char* name;
        const char* scene;
    };
    int status = 0;
    for (Mode m : {Mode{"stone", ""}, Mode{"crash", "GameScene1"}}) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        eng::ResetProcessState();  // each run starts the game afresh
        eng::NativeBridge::Clear();
        eng::NativeBridge::Register(
            std::make_shared<eng::RecordingNativeClass>("com.vudeve.UBridge"));
        eng::RunOptions opt;
        opt.headless = true;
        opt.renderAll = true;
        opt.autoplay = true;
        opt.levels = 1;
        opt.seed = 7;
        opt.scene = m.scene;
        opt.dataDir = (dir / "data").string();
        opt.frameStats = (dir / "stats.json").string();
        eng::RunnerHooks hooks;
        crumble::InstallAutoplay(hooks);
        eng::Log::SetEnabled(false);
        eng::RunGame(opt, hooks);
        eng::Log::SetEnabled(true);
        eng::NativeBridge::Clear();
        std::ifstream in(opt.frameStats);
        auto j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded() || j.value("drawn", 0) == 0) {
            std::fprintf(stderr, "level_frame: %s drew no frames (no GL context?)\n", m.name);
            status = 1;
            continue;
        }
        double median = j["frame_ms"]["median"], p99 = j["frame_ms"]["p99"],
               mean = j["frame_ms"]["mean"];
        std::printf("bench level_frame/%s/median %.3f ms\n", m.name, median);
        std::printf("bench level_frame/%s/p99 %.3f ms\n", m.name, p99);
        std::printf("bench level_frame/%s/frames %d frames\n", m.name, j["frames"].get<int>());
        std::printf("ratio level_frame_vs_budget/%s %.3f\n", m.name, median / budgetMs);
        std::printf("ratio level_frame_p99_vs_budget/%s %.3f\n", m.name, p99 / budgetMs);
        for (auto& [phase, v] : j["phases_ms"].items())
            std::printf("ratio share/%s/%s %.3f\n", m.name, phase.c_str(),
                        mean > 0 ? v["mean"].get<double>() / mean : 0.0);
    }
    fs::remove_all(dir);
    return status;
}
