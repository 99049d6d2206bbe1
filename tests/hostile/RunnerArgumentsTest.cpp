// Command-line values from outside: refused with exit status 2 before anything is opened.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/data/Resources.h"
#include "engine/platform/Paths.h"
#include "engine/platform/RemoteSettings.h"
#include "engine/runner/Runner.h"
#include "support/GameBinary.h"
#include "support/TempDir.h"

namespace {

// Starts the game with good and bad option values and checks the exit status, partly through
// eng::RunGame in this process and partly through the game binary, whose output is checked too.
// Options gives each run a headless setup on the test scene with a temporary data folder, and a
// test then changes what it needs. Runs in this process can leave path overrides, the assets root
// and remote settings changed, so TearDown resets all three.
class RunnerArgumentsTest : public ::testing::Test {
protected:
    void SetUp() override { mOldAssets = eng::Resources::AssetsRoot(); }
    void TearDown() override {
        eng::Paths::ResetOverrides();
        eng::Resources::SetAssetsRoot(mOldAssets);
        eng::RemoteSettings::Clear();
    }
    eng::RunOptions Options() const {
        eng::RunOptions opt;
        opt.headless = true;
        opt.assetsDir = CRUMBLE_TEST_DATA;
        opt.scene = "Plain";
        opt.dataDir = mDir.Path().string();
        return opt;
    }
    std::string WriteFile(const std::string& name, const std::string& text) const {
        auto f = mDir.Path() / name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(f) << text;
        return f.string();
    }
    test::TempDir mDir;
    std::filesystem::path mOldAssets;
};

TEST_F(RunnerArgumentsTest, BadValuesExitWithStatusTwo) {
    struct Case {
        const char* what;
        // Changes a fresh copy of the options, so no row inherits another's values.
        std::function<void(eng::RunOptions&)> set;
        int status;
    };
    // Without a length the run would have to last until the event at 1e300 s, so it is refused;
    // with 0.1 seconds given, the same script is accepted.
    const std::string farScript = WriteFile("far.json", R"([{"t": 1e300, "down": [1, 1]}])");
    const std::vector<Case> cases = {
        {"a plain run", [](auto&) {}, 0},
        {"scene name of 10,000 characters", [](auto& o) { o.scene = std::string(10000, 'a'); }, 2},
        {"scene path leaving the scenes", [](auto& o) { o.scene = "../Scenes/Plain"; }, 2},
        {"absolute scene path", [](auto& o) { o.scene = "/etc/passwd"; }, 2},
        {"unknown scene", [](auto& o) { o.scene = "Nowhere"; }, 2},
        {"script event at 1e300 s, no length",
         [&](auto& o) { o.script = farScript, o.frames = -1; }, 2},
        {"the same with --seconds", [&](auto& o) { o.script = farScript, o.seconds = 0.1; }, 0},
        {"assets folder without scenes", [&](auto& o) { o.assetsDir = mDir.Path().string(); }, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto opt = Options();
        opt.frames = 2;
        // Runs after the default of 2 frames is set, so that a row can replace it, as the row with
        // frames = -1 does.
        c.set(opt);
        // A row that sets seconds gives up the frame count, leaving the seconds alone to decide
        // the length.
        if (opt.seconds >= 0) opt.frames = -1;
        EXPECT_EQ(eng::RunGame(opt, {}), c.status);
    }
}

// Run lengths that used to run for ever or do nothing with status 0.
TEST_F(RunnerArgumentsTest, RunLengthsThatMakeNoRunExitWithStatusTwoNamingTheFlag) {
    // The second value is the flag the message must name. The long --frames value has 20 digits
    // and does not fit in 64 bits.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--frame-time 0", "--frame-time"},
        {"--frame-time -1", "--frame-time"},
        {"--frame-time nan", "--frame-time"},
        {"--frame-time inf", "--frame-time"},
        {"--seconds nan", "--seconds"},
        {"--frames 99999999999999999999", "--frames"},
        {"--frames -3", "--frames"},
        {"--autoplay --levels 0", "--levels"},
        {"--autoplay --levels -1", "--levels"},
    };
    for (auto& [args, flag] : cases) {
        SCOPED_TRACE(args);
        auto run =
            test::RunGameBinary("--headless --data-dir '" + mDir.Path().string() + "' " + args);
        EXPECT_EQ(run.status, 2) << run.output;
        // The match must be at position 0, so the complaint has to be the first thing the game
        // prints.
        EXPECT_EQ(run.output.rfind(flag + " expects", 0), 0u) << run.output;
    }
    // The same checks stand before a run started in-process.
    auto opt = Options();
    // NaN makes every ordered comparison false, so a plain "<= 0" test would let it through.
    opt.frameTime = std::nan("");
    EXPECT_EQ(eng::RunGame(opt, {}), 2);
    // Fresh options, or the NaN above would cause the refusal instead of the frame count.
    opt = Options();
    opt.frames = eng::MAX_FRAMES + 1;
    EXPECT_EQ(eng::RunGame(opt, {}), 2);
    // Fine lengths still run.
    auto run = test::RunGameBinary("--headless --frames 3 --frame-time 0.05 --data-dir '" +
                                   mDir.Path().string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(RunnerArgumentsTest, RemoteSettingsFromAUrlArriveOnceTheEngineRuns) {
    auto file = WriteFile("remote.json",
                          R"({"EnableBanner": true, "InterstitialAd_FinishAd_intervaltime": 5})");
    auto opt = Options();
    opt.remoteSettings = "file://" + file;
    opt.frames = 30;
    EXPECT_EQ(eng::RunGame(opt, {}), 0);
    // The fallbacks here differ from the file's values (false against true, 60 against 5), so a
    // file that never arrived cannot pass. The settings outlive the run and are cleared in
    // TearDown.
    EXPECT_TRUE(eng::RemoteSettings::GetBool("EnableBanner", false));
    EXPECT_EQ(eng::RemoteSettings::GetInt("InterstitialAd_FinishAd_intervaltime", 60), 5);
}

}  // namespace
