// Pinned replays: a session played from a script (taps on named objects, a camera drag, the
// result panel's next button) is recorded as raw pointer input; replaying that recording with
// the same seed must give the same game to the byte: events log and scene dumps alike.

#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/runner/GameProcess.h"

using runnertest::ReadAll;
using runnertest::RunCrumble;

namespace {

struct Session {
    const char* mode;
    std::vector<std::string> scene;  // extra arguments choosing the mode
    const char* script;
};

void PrintTo(const Session& s, std::ostream* os) {
    *os << s.mode;
}

class ReplayTest : public ::testing::TestWithParam<Session> {};

TEST_P(ReplayTest, ARecordedSessionReplaysToTheByte) {
    const Session& s = GetParam();
    runnertest::ScratchDir dir(std::string("replay_") + s.mode);
    auto run = [&](const std::string& tag, const std::string& script, bool record) {
        std::vector<std::string> args = s.scene;
        std::vector<std::string> more = {
            "--seed",       "11",
            "--seconds",    "16",
            "--data-dir",   (dir / ("data_" + tag)).string(),
            "--script",     script,
            "--events-out", (dir / ("events_" + tag + ".jsonl")).string(),
            "--dump-scene", (dir / ("mid_" + tag + ".json")).string(),
            "--dump-at",    "5",
            "--dump-scene", (dir / ("end_" + tag + ".json")).string()};
        args.insert(args.end(), more.begin(), more.end());
        if (record) {
            args.push_back("--record");
            args.push_back((dir / "recorded.json").string());
        }
        return RunCrumble(args, dir / ("log_" + tag + ".txt"));
    };
    ASSERT_EQ(run("played", std::string(CRUMBLE_TEST_DATA) + "/" + s.script, true), 0)
        << ReadAll(dir / "log_played.txt");
    ASSERT_EQ(run("replayed", (dir / "recorded.json").string(), false), 0)
        << ReadAll(dir / "log_replayed.txt");

    // The recording is raw input, not the named taps it was played from.
    auto recorded = nlohmann::json::parse(ReadAll(dir / "recorded.json"));
    ASSERT_TRUE(recorded.is_array());
    EXPECT_GT(recorded.size(), 10u);
    for (auto& e : recorded) EXPECT_FALSE(e.contains("tap") || e.contains("tap_ui")) << e.dump();

    // The session was a real one: a level played and the next one loaded.
    std::string events = ReadAll(dir / "events_played.jsonl");
    size_t loads = 0;
    for (size_t p = events.find("\"scene_loaded\""); p != std::string::npos;
         p = events.find("\"scene_loaded\"", p + 1))
        ++loads;
    EXPECT_GE(loads, 3u) << "the next button reloaded the level";

    EXPECT_EQ(events, ReadAll(dir / "events_replayed.jsonl")) << "events logs differ";
    EXPECT_TRUE(ReadAll(dir / "mid_played.json") == ReadAll(dir / "mid_replayed.json"))
        << "scene dumps at 5 s differ";
    EXPECT_TRUE(ReadAll(dir / "end_played.json") == ReadAll(dir / "end_replayed.json"))
        << "scene dumps at the end differ";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ReplayTest,
    ::testing::Values(Session{"stone", {}, "stone_session.json"},
                      Session{"crash", {"--scene", "GameScene1"}, "crash_session.json"}),
    [](const auto& info) { return std::string(info.param.mode); });

}  // namespace
