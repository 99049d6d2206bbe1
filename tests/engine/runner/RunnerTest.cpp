/*
 * Plays whole games and judges them from outside, by the exit status and by the files they leave:
 * scene dumps, an events log, screenshots and a text log. Some tests fill in RunOptions and call
 * eng::RunGame directly; others go through RunCrumble with command-line arguments and read the log
 * it was told to write. Input comes from timed JSON scripts, so each expectation below depends on
 * the script's times, the dump times and the run's length fitting together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/data/Resources.h"
#include "engine/render/Texture.h"
#include "engine/runner/GameProcess.h"
#include "engine/runner/Runner.h"
#include "engine/runner/Script.h"

using nlohmann::json;

namespace {
// The process id keeps test processes that run side by side apart. Within one process each call
// gives the same directory, which is why a test that uses it removes it at its end: otherwise its
// files would still be there for the next.
std::filesystem::path TempDir() {
    auto d =
        std::filesystem::temp_directory_path() / ("crumble_runner_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
}

// A file that is missing or cut short makes json::parse throw, so a run that wrote no dump fails
// the test here rather than giving an empty object.
json ReadJson(const std::filesystem::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

// Paths are full ones from the root, such as "Probe/Marker", and the first match wins. The result
// points into the dump, so the dump must outlive it and stay unchanged. The dump must have an
// "objects" entry, since operator[] on a const json cannot add one.
const json* FindObject(const json& dump, const std::string& path) {
    for (auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}
}  // namespace

TEST(RunnerTest, ScriptedHeadlessRunShowsInTheSceneDumps) {
    auto dir = TempDir();
    std::ofstream(dir / "script.json") << R"([
        {"t": 0.5, "down": [100, 200]}, {"t": 0.6, "move": [120, 220]}, {"t": 0.7, "up": [120, 220]},
        {"t": 1.0, "key_down": "F5"}, {"t": 1.1, "key_up": "F5"}, {"t": 1.2, "focus": false}])";
    eng::RunOptions opt;
    opt.headless = true;
    opt.scene = "Sandbox";
    opt.script = (dir / "script.json").string();
    // The early dump at 0.3 s comes before the first press at 0.5 s, so it must show no presses. A
    // time of -1 means the end of the run, which is why the late dump's time is checked against
    // the 2 seconds asked for.
    opt.dumps = {{(dir / "early.json").string(), 0.3}, {(dir / "late.json").string(), -1}};
    opt.eventsOut = (dir / "events.jsonl").string();
    opt.seconds = 2;
    EXPECT_EQ(eng::RunGame(opt, {}), 0);

    json early = ReadJson(dir / "early.json");
    json late = ReadJson(dir / "late.json");
    EXPECT_EQ(late["activeScene"], "Sandbox");
    // The tolerance is a little more than one frame at 60 a second (0.0167 s), so the run may end
    // a frame off but not two.
    EXPECT_NEAR(late["time"].get<double>(), 2.0, 0.02);
    const json* probe = FindObject(late, "Probe");
    ASSERT_NE(probe, nullptr);
    // The probe must be the object's first component; the type check that follows catches a scene
    // where it is not.
    const json& state = (*probe)["components"][0];
    EXPECT_EQ(state["type"], "InputProbe");
    EXPECT_EQ(state["presses"], 1);
    EXPECT_EQ(state["releases"], 1);
    // This is where the pointer went down. The move and the release at (120, 220) must not
    // overwrite it.
    EXPECT_EQ(state["lastPress"], json({100.0, 200.0}));
    EXPECT_EQ(state["lastKey"], "F5");
    EXPECT_EQ(state["focusLosses"], 1);
    EXPECT_EQ((*FindObject(early, "Probe"))["components"][0]["presses"], 0);
    ASSERT_NE(FindObject(late, "Probe/Marker"), nullptr);

    std::ifstream events(dir / "events.jsonl");
    std::string line;
    // The log holds one JSON object to a line, and loading the scene has to be the first thing it
    // reports.
    ASSERT_TRUE(std::getline(events, line));
    json first = json::parse(line);
    EXPECT_EQ(first["kind"], "scene_loaded");
    EXPECT_EQ(first["name"], "Sandbox");
    std::filesystem::remove_all(dir);
}

// Both mistakes end in status 2, so each is tried alone: first a wrong scene with no script, then
// a good scene with a bad script.
TEST(RunnerTest, UnknownSceneAndMalformedScriptFailWithAStatus) {
    eng::RunOptions opt;
    opt.headless = true;
    opt.scene = "NoSuchScene";
    EXPECT_EQ(eng::RunGame(opt, {}), 2);

    auto dir = TempDir();
    std::ofstream(dir / "bad.json") << R"([{"t": 1, "jump": true}])";
    // The scene has to be a good one by now, or the status would still come from the unknown name
    // and say nothing about the script.
    opt.scene = "Sandbox";
    opt.script = (dir / "bad.json").string();
    EXPECT_EQ(eng::RunGame(opt, {}), 2);
    std::filesystem::remove_all(dir);
}

// Loading checks only the form of the entries. A tap on an object that does not exist is accepted,
// since there is no scene yet to look it up in, while a time that is not a number is refused with
// the entry's index, counted from 0.
TEST(RunnerTest, ScriptTapNeedsAResolvableTarget) {
    eng::ScriptPlayer p;
    std::string err;
    ASSERT_TRUE(p.Load(R"([{"t": 0, "tap": "Nowhere/Thing"}])", err)) << err;
    EXPECT_FALSE(p.Load(R"([{"t": "soon", "up": [1, 2]}])", err));
    EXPECT_NE(err.find("script entry 0"), std::string::npos);
}

// The picture must change from frame to frame for this to prove anything: with a still camera,
// three correct screenshots could be the same file.
TEST(RunnerTest, EachScreenshotHoldsItsOwnMoment) {
    auto dir = TempDir();
    eng::RunOptions opt;
    opt.headless = true;
    opt.pictures = true;
    opt.scene = "GameScene2";  // the camera circles the stone from the first frame
    opt.screenshots = {{(dir / "a.png").string(), 0.5},
                       {(dir / "b.png").string(), 2.5},
                       {(dir / "c.png").string(), -1}};
    opt.seconds = 4;
    int status = eng::RunGame(opt, {});
    // The status is looked at only after this check, so a machine that cannot draw skips the test
    // whatever status its run gave.
    if (!std::filesystem::exists(dir / "a.png")) GTEST_SKIP() << "no GL here: no pictures";
    EXPECT_EQ(status, 0);
    // Compares the encoded files byte for byte without decoding them. Binary mode keeps line-end
    // translation out of it.
    auto bytes = [&](const char* f) {
        std::ifstream in(dir / f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_NE(bytes("a.png"), bytes("b.png"));
    EXPECT_NE(bytes("b.png"), bytes("c.png"));
    // Needed beside the two checks above: a and c could both differ from b and still be the same
    // picture.
    EXPECT_NE(bytes("a.png"), bytes("c.png"));
    std::filesystem::remove_all(dir);
}

// One set of options serves all three runs, changed step by step: status 3 for an output that
// cannot be written, 4 for an autoplay that ends unfinished, 0 once the hook reports it finished.
TEST(RunnerTest, OutputsThatCannotBeWrittenAndAnAutoplayCutShortFailTheRun) {
    eng::RunOptions opt;
    opt.headless = true;
    opt.scene = "Sandbox";
    opt.seconds = 0.5;
    opt.dumps = {{"/nonexistent-dir/dump.json", -1}};
    EXPECT_EQ(eng::RunGame(opt, {}), 3);

    // The unwritable dump has to go first, or its failure could hide the status of the autoplay.
    opt.dumps.clear();
    opt.autoplay = true;
    opt.levels = 3;
    eng::RunnerHooks hooks;
    hooks.finished = [](eng::Engine&) { return false; };  // the bot never gets there
    EXPECT_EQ(eng::RunGame(opt, hooks), 4);
    hooks.finished = [](eng::Engine&) { return true; };
    EXPECT_EQ(eng::RunGame(opt, hooks), 0);
}

// START pressed while the loading cover still fades out over the home panel: the tap waits
// for the cover to go, says so, and starts the level.
TEST(RunnerTest, ATapUiUnderTheLoadingCoverWaitsForIt) {
    runnertest::ScratchDir dir("tap_under_cover");
    // The tap at 0.45 s has to land while the cover is still up. If the start-up or the fade
    // changes length, this time must move with it, or the log lines looked for below will not
    // appear.
    std::ofstream(dir / "script.json")
        << R"([{"t": 0.45, "tap_ui": "Canvas/HomePanel/StartButton"}])";
    int status =
        runnertest::RunCrumble({"--script", (dir / "script.json").string(), "--seconds", "3",
                                "--dump-scene", (dir / "dump.json").string(), "--verbose"},
                               dir / "log.txt");
    std::string log = runnertest::ReadAll(dir / "log.txt");
    EXPECT_EQ(status, 0) << log;
    // The two messages mark the two halves of the wait: the tap held back under the cover, then
    // the tap carried out.
    EXPECT_NE(log.find("'Canvas/HomePanel/StartButton' is under"), std::string::npos) << log;
    EXPECT_NE(log.find("once uncovered"), std::string::npos) << log;
    json dump = ReadJson(dir / "dump.json");
    // Stays false when the dump has no StoneScene at all, so a level that never loaded fails the
    // test just as one that did not start.
    bool started = false;
    for (auto& o : dump["objects"])
        for (auto& c : o["components"])
            if (c["type"] == "StoneScene") started = c["started"].get<bool>();
    EXPECT_TRUE(started) << "the level started";
}

// The README's settings-menu run shares twice with neither --screenshot nor --render-all:
// the shared picture is the drawn stone, not a fill of the sky's colour.
TEST(RunnerTest, AShareFromAHeadlessRunDrawsItsPicture) {
    runnertest::ScratchDir dir("headless_share");
    int status = runnertest::RunCrumble(
        {"--scene", "GameScene2", "--seconds", "5", "--data-dir", (dir / "d").string(), "--script",
         std::string(CRUMBLE_SOURCE_DIR) + "/scripts/settings_menu.json"},
        dir / "log.txt");
    // Stops here on a bad status, showing the log, because the picture read next would mean
    // nothing.
    ASSERT_EQ(status, 0) << runnertest::ReadAll(dir / "log.txt");
    std::string png = runnertest::ReadAll(dir / "d" / "data" / "temp_share_image.png");
    eng::Texture2D picture;
    ASSERT_TRUE(picture.LoadImage(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
    EXPECT_EQ(picture.Width(), 540);
    EXPECT_EQ(picture.Height(), 960);
    std::set<std::uint32_t> colours;
    const auto& px = picture.Pixels();
    const int n = picture.Channels();
    // Looks at one pixel in 97. The step is a whole number of pixels, so i stays on a pixel's
    // first channel, and 97 does not divide the width of 540, so the samples wander across the
    // columns. At one byte a channel, 540 x 960 pixels give 5345 samples.
    for (std::size_t i = 0; i + n <= px.size(); i += std::size_t(n) * 97) {
        std::uint32_t c = 0;
        // Packs up to three channels into one number: 16, 32, 48 becomes 0x102030. A fourth
        // channel is left out, so a difference in alpha alone does not count as another colour.
        for (int k = 0; k < std::min(n, 3); ++k) c = c << 8 | px[i + std::size_t(k)];
        colours.insert(c);
    }
    EXPECT_GT(colours.size(), 50u) << "a drawn scene, not one colour";
}

// The README's demo scripts play as the README tells them: every tap finds its target (a
// layout remade under a script, or a card left over a button, fails the run) and the run
// shows what the demo is for.
TEST(RunnerTest, TheReadmeDemosPlayAsWritten) {
    // One row for each demo: how to start it, and what its logs and last scene must show. The
    // event strings are searched for as raw text, so they depend on the log's key order and on its
    // having no spaces.
    struct Demo {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> events;  // each in the events log
        std::size_t shares;
        const char* lastBanner;  // the result panel's heading at the end, "" for none
    };
    const std::string src = CRUMBLE_SOURCE_DIR;
    const Demo demos[] = {
        // Music and vibration off; the second share press comes too soon after the first.
        {"settings",
         {"--scene", "GameScene2", "--seconds", "7", "--script",
          src + "/scripts/settings_menu.json"},
         {R"("params":{"type":"Music","isopen":false})",
          R"("params":{"type":"Vibrate","isopen":false})"},
         1,
         ""},
        // A doubled win, a tap on x2 that finds no video, the interstitial after NEXT, a loss.
        {"level_coins",
         {"--startup-scene", "GameScene1", "--seed", "1", "--seconds", "82", "--script",
          src + "/docs/demo/level_coins.json"},
         {R"("params":{"type":"doubleCoins","action":"ok","level":1,"coin":30})",
          R"("reason":"notready")", R"("method":"ShowInterstitialAdForTag")"},
         0,
         "OH NO!"},
    };
    for (const Demo& demo : demos) {
        SCOPED_TRACE(demo.name);
        // Each demo gets its own data directory, so what one saves, such as settings or coins,
        // cannot change how the next plays.
        runnertest::ScratchDir dir(std::string("demo_") + demo.name);
        std::vector<std::string> args = demo.args;
        args.insert(args.end(),
                    {"--data-dir", (dir / "d").string(), "--events-out",
                     (dir / "events.jsonl").string(), "--dump-scene", (dir / "end.json").string()});
        int status = runnertest::RunCrumble(args, dir / "log.txt");
        // Does not stop the test, so the events and the banner are still checked and a failure
        // shows all that went wrong.
        EXPECT_EQ(status, 0) << runnertest::ReadAll(dir / "log.txt");
        std::string events = runnertest::ReadAll(dir / "events.jsonl");
        for (const auto& e : demo.events) EXPECT_NE(events.find(e), std::string::npos) << e;
        std::size_t shares = 0;
        const std::string share = R"("method":"Share")";
        for (auto p = events.find(share); p != std::string::npos; p = events.find(share, p + 1))
            ++shares;
        // An exact count, not a minimum: in the settings demo two presses must give one share, so
        // a second one getting through fails here.
        EXPECT_EQ(shares, demo.shares);
        // An empty string has the terminator as its first character, so such a demo skips the
        // banner check.
        if (*demo.lastBanner) {
            json dump = ReadJson(dir / "end.json");
            const json* banner = FindObject(dump, "Canvas/WinPanel/Top/Banner/@result:complete");
            ASSERT_NE(banner, nullptr);
            // The heading can be in the dump while its panel is hidden, so finding it is not
            // enough.
            EXPECT_TRUE((*banner)["activeInHierarchy"].get<bool>());
            // Stays empty if no component carries text, which then fails the comparison with the
            // expected heading.
            std::string text;
            for (auto& c : (*banner)["components"])
                if (c.contains("text")) text = c["text"].get<std::string>();
            EXPECT_EQ(text, demo.lastBanner);
        }
    }
}
