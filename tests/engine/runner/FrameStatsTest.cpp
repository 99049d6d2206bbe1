// --frame-stats: a run's frame profile summed up as JSON, headless with every frame drawn.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/runner/FrameStats.h"
#include "engine/runner/Runner.h"

using nlohmann::json;

TEST(FrameStats, PercentilesAndCountsOverTheFrames) {
    eng::FrameStatsRecorder rec;
    // 100 frames of 1..100 ms, the update phase holding all of it; frame 99 in another scene.
    for (int i = 1; i <= 100; ++i) {
        eng::FrameTimes f;
        f.frame = i / 1000.0;
        f[eng::FramePhase::Update] = i / 1000.0;
        f.drawn = i % 2 == 0;
        rec.Add(f, i / 60.0, i == 99 ? "B" : "A");
    }
    json j = rec.Summary();
    EXPECT_EQ(j["frames"], 100);
    EXPECT_EQ(j["drawn"], 50);
    EXPECT_DOUBLE_EQ(j["frame_ms"]["median"].get<double>(), 50);
    EXPECT_DOUBLE_EQ(j["frame_ms"]["p90"].get<double>(), 90);
    EXPECT_DOUBLE_EQ(j["frame_ms"]["p99"].get<double>(), 99);
    EXPECT_DOUBLE_EQ(j["frame_ms"]["max"].get<double>(), 100);
    EXPECT_EQ(j["over_16_7ms"], 84);  // 17..100
    EXPECT_EQ(j["over_700ms"], 0);
    EXPECT_DOUBLE_EQ(j["phases_ms"]["update"]["median"].get<double>(), 50);
    EXPECT_DOUBLE_EQ(j["phases_ms"]["render"]["p99"].get<double>(), 0);
    ASSERT_GE(j["worst"].size(), 2u);
    EXPECT_EQ(j["worst"][0]["frame"], 99);
    EXPECT_EQ(j["worst"][1]["scene"], "B");
    // A slow frame says which phase it went to.
    EXPECT_DOUBLE_EQ(j["worst"][0]["phases_ms"]["update"].get<double>(), 100);
    EXPECT_DOUBLE_EQ(j["worst"][0]["phases_ms"]["physics"].get<double>(), 0);

    EXPECT_EQ(eng::FrameStatsRecorder::Percentile({}, 50), 0);
    EXPECT_EQ(eng::FrameStatsRecorder::Percentile({7}, 99), 7);
}

TEST(FrameStats, PresentIntervalsAreTimedBetweenPicturesNotSteps) {
    eng::FrameStatsRecorder rec;
    // Quick steps; pictures go up at 0, 16, 33, then none for a frame, then 83 ms: the
    // player waited 50 ms for the last one although no step took over 1 ms.
    double at[] = {1.000, 1.016, 1.033, 0, 1.083, 1.100};
    for (double t : at) {
        eng::FrameTimes f;
        f.frame = 0.001;
        f.presentedAt = t;
        rec.Add(f, 0, "A");
    }
    json j = rec.Summary();
    EXPECT_EQ(j["clock"], "wall");
    EXPECT_DOUBLE_EQ(j["frame_ms"]["max"].get<double>(), 1);
    json pi = j["present_interval_ms"];
    EXPECT_EQ(pi["count"], 4);
    EXPECT_NEAR(pi["median"].get<double>(), 17, 1e-6);
    EXPECT_NEAR(pi["max"].get<double>(), 50, 1e-6);
    EXPECT_EQ(pi["over_2x_median"], 1);
    EXPECT_EQ(j["longest_present_intervals"][0]["frame"], 4);
    EXPECT_NEAR(j["longest_present_intervals"][0]["ms"].get<double>(), 50, 1e-6);

    // One picture is no interval.
    eng::FrameStatsRecorder one;
    eng::FrameTimes f;
    f.presentedAt = 2.0;
    one.Add(f, 0, "A");
    EXPECT_FALSE(one.Summary().contains("present_interval_ms"));
}

TEST(FrameStats, SceneStartsGiveTheirSlowestFrameAgainstTheScenesMedian) {
    eng::FrameStatsRecorder rec;
    auto add = [&](double ms, const char* scene) {
        eng::FrameTimes f;
        f.frame = ms / 1000.0;
        rec.Add(f, 0, scene);
    };
    for (int i = 0; i < 40; ++i) add(2, "A");
    add(12, "B");  // frame 40: the load frame of B
    for (int i = 41; i < 80; ++i) add(i == 45 ? 10 : 4, "B");
    for (int i = 80; i < 120; ++i)
        add(i == 80 + eng::FrameStatsRecorder::START_WINDOW + 1 ? 20 : 2, "A");
    json starts = rec.Summary()["scene_starts"];
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[1]["scene"], "B");
    EXPECT_EQ(starts[1]["frame"], 40);
    EXPECT_EQ(starts[1]["max_frame"], 40);
    EXPECT_DOUBLE_EQ(starts[1]["ratio"].get<double>(), 3);  // 12 ms over B's median of 4
    EXPECT_EQ(starts[1]["first_ms"], json::parse("[12, 4, 4]"));
    // A slow frame past the window is not the start's.
    EXPECT_EQ(starts[2]["frame"], 80);
    EXPECT_DOUBLE_EQ(starts[2]["max_ms"].get<double>(), 2);
    EXPECT_DOUBLE_EQ(starts[2]["ratio"].get<double>(), 1);
}

TEST(FrameStats, HeadlessRunDrawingEveryFrameWritesTheSummary) {
    auto dir = std::filesystem::temp_directory_path() /
               ("crumble_framestats_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    eng::RunOptions opt;
    opt.headless = true;
    opt.scene = "Sandbox";
    opt.frames = 12;
    opt.renderAll = true;
    opt.frameStats = (dir / "stats.json").string();
    EXPECT_EQ(eng::RunGame(opt, {}), 0);
    std::ifstream in(dir / "stats.json");
    json j = json::parse(in);
    EXPECT_EQ(j["frames"], 12);
    EXPECT_EQ(j["windowed"], false);
    for (const char* p : {"input", "physics", "update", "ui", "render", "present"})
        EXPECT_TRUE(j["phases_ms"].contains(p)) << p;
    // Drawn only when this machine can make a GL context; then every frame is.
    if (j["drawn"] != 0) {
        EXPECT_EQ(j["drawn"], 12);
        // The first picture goes up in its own step, each later one when the next frame
        // starts drawing: frame 1 presents nothing, frames 2..11 the one before.
        EXPECT_EQ(j["present_interval_ms"]["count"], 10);
        EXPECT_GT(j["phases_ms"]["render"]["mean"].get<double>() +
                      j["phases_ms"]["present"]["mean"].get<double>(),
                  0);
    }
    EXPECT_GE(j["frame_ms"]["max"].get<double>(), j["frame_ms"]["median"].get<double>());

    opt.quality = "best";
    EXPECT_EQ(eng::RunGame(opt, {}), 2);
    std::filesystem::remove_all(dir);
}

TEST(FrameStats, WindowedRunStopsAfterItsFramesAndReportsItsMemory) {
    auto dir = std::filesystem::temp_directory_path() /
               ("crumble_framestats_win_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    eng::RunOptions opt;
    opt.scene = "Sandbox";
    opt.frames = 3;
    opt.dataDir = (dir / "data").string();
    opt.frameStats = (dir / "stats.json").string();
    EXPECT_EQ(eng::RunGame(opt, {}), 0);
    std::ifstream in(dir / "stats.json");
    json j = json::parse(in);
    EXPECT_EQ(j["frames"], 3);
    EXPECT_EQ(j["windowed"], true);
    EXPECT_GT(j["peak_rss_mb"].get<double>(), 1.0);
    std::filesystem::remove_all(dir);
}
