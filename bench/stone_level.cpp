// Headless frame time over whole autoplayed stone levels (the bot taps at a player's pace
// until the rest shatters, so breaks, bursts, the shatter and the falling core are all in),
// against the frame of an empty scene measured in the same run. Prints the usual
// "bench"/"ratio" lines plus the median and the 99th percentile of the level's frames:
//   ratio stone_level/<stage>/median   level frame median / empty frame median
//   ratio stone_level/<stage>/p99      level frame p99 / empty frame median
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/data/Resources.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/RecordingNativeClass.h"
#include "engine/platform/RemoteSettings.h"
#include "engine/scene/SceneManager.h"
#include "game/bot/AutoPlayer.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;
std::map<std::string, std::vector<double>> gFrames;  // seconds per frame, by figure

// The platform as the tests have it: preferences in memory, a recording native side.
struct Platform {
    Platform(int stage) {
        eng::ResetProcessState();
        eng::Resources::SetAssetsRoot(std::filesystem::path(CRUMBLE_SOURCE_DIR) / "assets");
        eng::Prefs::Bind(std::make_shared<eng::MemoryPreferenceStore>());
        eng::Prefs::SetInt("StageLevel", stage);
        eng::RemoteSettings::Clear();
        eng::Analytics::Reset();
        eng::NativeBridge::Clear();
        eng::NativeBridge::Register(
            std::make_shared<eng::RecordingNativeClass>("com.vudeve.UBridge"));
        eng::Random::Seed(7);
    }
    ~Platform() {
        eng::NativeBridge::Clear();
        eng::Prefs::Unbind();
        eng::ResetProcessState();
        eng::Log::SetEnabled(true);
    }
};

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_EmptySceneFrame(benchmark::State& state) {
    Platform platform(1);
    eng::Engine engine;
    engine.Scenes().LoadSceneNow("LoadingBlankScene");
    for (int i = 0; i < 10; ++i) engine.Step(FRAME);
    auto& frames = gFrames["empty"];
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        engine.Step(FRAME);
        double s = Seconds(t0);
        frames.push_back(s);
        state.SetIterationTime(s);
    }
}

// One iteration is one whole level, from the home panel to the result panel.
void BM_StoneLevel(benchmark::State& state) {
    const int stage = int(state.range(0));
    auto& frames = gFrames["stone_level/" + std::to_string(stage)];
    for (auto _ : state) {
        state.PauseTiming();
        Platform platform(stage);
        eng::Engine engine;
        engine.Scenes().LoadSceneNow("GameScene2");
        crumble::AutoPlayer::Settings settings;
        settings.out = nullptr;
        crumble::AutoPlayer bot(settings);
        state.ResumeTiming();
        auto level = std::chrono::steady_clock::now();
        for (int f = 0; f < 60 * 120 && !bot.Step(engine); ++f) {
            auto t0 = std::chrono::steady_clock::now();
            engine.Step(FRAME);
            frames.push_back(Seconds(t0));
        }
        state.SetIterationTime(Seconds(level));
        if (bot.LevelsPlayed() != 1) state.SkipWithError("the bot did not finish the level");
    }
}

BENCHMARK(BM_EmptySceneFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoneLevel)
    ->Arg(1)
    ->Arg(5)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    eng::InstallEngineParts();
    benchmark::Initialize(&argc, argv);
    benchreport::LineReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    double empty = Percentile(gFrames["empty"], 0.5);
    std::printf("bench empty/median %.1f ns\n", empty * 1e9);
    for (auto& [name, frames] : gFrames) {
        if (name == "empty") continue;
        double median = Percentile(frames, 0.5), p99 = Percentile(frames, 0.99);
        std::printf("bench %s/median %.1f ns\n", name.c_str(), median * 1e9);
        std::printf("bench %s/p99 %.1f ns\n", name.c_str(), p99 * 1e9);
        std::printf("bench %s/frames %zu frames\n", name.c_str(), frames.size());
        if (empty > 0) {
            std::printf("ratio %s/median %.3f\n", name.c_str(), median / empty);
            std::printf("ratio %s/p99 %.3f\n", name.c_str(), p99 / empty);
        }
    }
    benchmark::Shutdown();
    return 0;
}
