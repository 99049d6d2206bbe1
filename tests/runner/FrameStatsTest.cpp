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
        // Times go in as seconds and the summary gives milliseconds, so i / 1000.0 comes back as
        // i.
        eng::FrameTimes f;
        f.frame = i / 1000.0;
        f[eng::FramePhase::Update] = i / 1000.0;
        f.drawn = i % 2 == 0;
        rec.Add(f, i / 60.0, i == 99 ? "B" : "A");
    }
    json j = rec.Summary();
    EXPECT_EQ(j["frames"], 100);
    EXPECT_EQ(j["drawn"], 50);
    // The nearest rank is taken, without interpolation: the 50th of 100 sorted values is 50, where
    // the mean of the middle pair would be 50.5.
    EXPECT_DOUBLE_EQ(j["frame_ms"]["median"].get<double>(), 50);
    EXPECT_DOUBLE_EQ(j["frame_ms"]["p90"].get<double>(), 90);
    EXPECT_DOUBLE_EQ(j["frame_ms"]["p99"].get<double>(), 99);
    EXPECT_DOUBLE_EQ(j["frame_ms"]["max"].get<double>(), 100);
    // 16 ms still fits under the 16.7 ms limit and 17 ms does not, so 100 - 16 = 84 frames count
    // as over.
    EXPECT_EQ(j["over_16_7ms"], 84);  // 17..100
    EXPECT_EQ(j["over_700ms"], 0);
    EXPECT_DOUBLE_EQ(j["phases_ms"]["update"]["median"].get<double>(), 50);
    EXPECT_DOUBLE_EQ(j["phases_ms"]["render"]["p99"].get<double>(), 0);
    ASSERT_GE(j["worst"].size(), 2u);
    // Frame numbers start at 0, so the 100 ms frame (i = 100) is number 99, and the runner-up, i =
    // 99, is the one added under scene B.
    EXPECT_EQ(j["worst"][0]["frame"], 99);
    EXPECT_EQ(j["worst"][1]["scene"], "B");
    // A slow frame says which phase it went to.
    EXPECT_DOUBLE_EQ(j["worst"][0]["phases_ms"]["update"].get<double>(), 100);
    EXPECT_DOUBLE_EQ(j["worst"][0]["phases_ms"]["physics"].get<double>(), 0);

    // The edges of Percentile: an empty list gives 0, and a single value is the answer even for
    // 99.
    EXPECT_EQ(eng::FrameStatsRecorder::Percentile({}, 50), 0);
    EXPECT_EQ(eng::FrameStatsRecorder::Percentile({7}, 99), 7);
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
        // The two means are summed so that the drawing time may fall in either phase, as long as
        // some of it is recorded.
        EXPECT_GT(j["phases_ms"]["render"]["mean"].get<double>() +
                      j["phases_ms"]["present"]["mean"].get<double>(),
                  0);
    }
    EXPECT_GE(j["frame_ms"]["max"].get<double>(), j["frame_ms"]["median"].get<double>());

    // The same options with a quality name that is refused: the run must return 2. The folder goes
    // only afterwards, because the options still point into it.
    opt.quality = "best";
    EXPECT_EQ(eng::RunGame(opt, {}), 2);
    std::filesystem::remove_all(dir);
}

TEST(FrameStats, WindowedRunStopsAfterItsFramesAndReportsItsMemory) {
    auto dir = std::filesystem::temp_directory_path() /
               ("crumble_framestats_win_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // headless stays at its default, which makes this a windowed run; the data folder lies inside
    // the temporary one and is removed with it.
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
