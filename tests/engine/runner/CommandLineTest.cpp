// The game's command line as a player types it: bad arguments exit 2, and a windowed run
// ends when its --seconds are up.

#include <gtest/gtest.h>

#include <chrono>

#include "GameProcess.h"

using namespace runnertest;

TEST(CommandLine, EveryRefusedArgumentExitsTwoAndHelpExitsZero) {
    ScratchDir dir("cmdline");
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"--bogus"}, 2},            // a flag the game does not know
        {{"--seconds"}, 2},          // a flag missing its value
        {{"--seconds", "soon"}, 2},  // a value of the wrong kind
        {{"--size", "abc"}, 2},      // checked by the game itself
        {{"--help"}, 0},
    };
    for (auto& c : cases) {
        std::string line;
        for (auto& a : c.args) line += a + " ";
        EXPECT_EQ(RunCrumble(c.args, dir / "log"), c.status) << line << ReadAll(dir / "log");
    }
}

TEST(CommandLine, AWindowedRunEndsWhenItsSecondsAreUp) {
    ScratchDir dir("cmdline_window");
    // Not headless: the offscreen driver gives a real window and clock without a display.
    std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 60 " +
                      Quote(CRUMBLE_BIN) + " --scene GameScene2 --seconds 1.5 --data-dir " +
                      Quote(dir.path.string()) + " >" + Quote((dir / "log").string()) + " 2>&1";
    auto start = std::chrono::steady_clock::now();
    int status = std::system(cmd.c_str());
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(WIFEXITED(status)) << ReadAll(dir / "log");
    EXPECT_EQ(WEXITSTATUS(status), 0) << "124 means it ran until timeout killed it\n"
                                      << ReadAll(dir / "log");
    EXPECT_LT(took, 60.0);
}
