// crumble: the game. Windowed by default; --headless runs the same game with no window and a
// manual clock for tests, demos, bots and bug reports.

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "app/GameHooks.h"
#include "engine/data/FileRead.h"
#include "engine/platform/WebRequest.h"
#include "engine/runner/Runner.h"
#include "game/core/GameApplication.h"

// Builds the RunOptions from the command line and passes them with the game's hooks to RunGame,
// whose result becomes the exit code. Flags that need checks beyond the parser's land in local
// strings and lists first and are copied over once they pass. A bad value prints one line to
// stderr and returns 2 before anything of the game has started. The startup scene, content server
// and CA file are not part of RunOptions: they go into static settings, so they must be set before
// RunGame is called.
int main(int argc, char** argv) {
    CLI::App app{"Crumble: tap the stone apart, topple the tower, keep the little ones alive."};
    eng::RunOptions opt;
    std::string size, safeArea;
    // Files and times are matched by position in their own lists: the second --dump-at belongs to
    // the second --dump-scene, wherever the two stand on the command line.
    std::vector<std::string> dumpFiles, shotFiles;
    std::vector<double> dumpAt, shotAt;
    // Kept apart from opt.seed, which is written only if the flag was given, so that an explicit
    // --seed 0 differs from no seed at all.
    uint64_t seed = 0;

    app.add_flag("--headless", opt.headless, "run with no window, no sound and a manual clock");
    app.add_option("--scene", opt.scene, "first scene (default: the app's first scene)");
    app.add_option("--seconds", opt.seconds, "headless: game seconds to run");
    std::string frames;
    app.add_option("--frames", frames, "frames to run (headless; windowed: quit after them)");
    app.add_option("--frame-time", opt.frameTime, "headless: seconds per frame (default 1/60)");
    app.add_option("--size", size, "window or picture size WxH (default 540x960)");
    app.add_option("--safe-area", safeArea,
                   "simulate a notch: safe-area insets TOP,BOTTOM in pixels");
    app.add_option("--data-dir", opt.dataDir, "persistent data and cache under this folder");
    app.add_option(
        "--assets", opt.assetsDir,
        "assets folder to run from (Scenes/, Resources/; default: found from the binary)");
    app.add_option("--language", opt.language,
                   "language instead of the system's (english, chinese, ...)");
    app.add_option("--remote-settings", opt.remoteSettings, "JSON file of remote settings");
    app.add_option("--script", opt.script, "JSON file of timed input events to play");
    app.add_option("--dump-scene", dumpFiles, "write a JSON dump of the scenes (repeatable)");
    app.add_option("--dump-at", dumpAt,
                   "game time of the matching --dump-scene (default: the end)");
    app.add_option("--screenshot", shotFiles, "write a PNG of the screen (repeatable)");
    app.add_option("--screenshot-at", shotAt,
                   "game time of the matching --screenshot (default: the end)");
    app.add_option("--screenshot-dir", opt.screenshotDir,
                   "the bot writes a picture per level here");
    app.add_option("--events-out", opt.eventsOut,
                   "JSON lines of analytics, native calls and messages");
    auto* seedOpt = app.add_option("--seed", seed, "seed every random draw, for exact replays");
    app.add_option("--record", opt.record, "write the player's input as a replayable script");
    app.add_flag("--autoplay", opt.autoplay, "a bot plays the open levels like a player");
    app.add_option("--levels", opt.levels, "with --autoplay: how many levels to play");
    app.add_option("--frame-stats", opt.frameStats,
                   "write per-phase frame times and percentiles as JSON at the end");
    app.add_flag("--render-all", opt.renderAll, "headless: draw every frame (to measure it)");
    // This check and the range check on --render-scale run inside app.parse, so a value they
    // refuse ends in the catch below and exits with 2.
    app.add_option("--quality", opt.quality, "low or high (default: high on a real GPU)")
        ->check(CLI::IsMember({"low", "high"}));
    app.add_option("--render-scale", opt.renderScale,
                   "the 3D view's resolution against the screen's, 0.25 to 1 (default: by "
                   "quality and driver)")
        ->check(CLI::Range(0.25f, 1.f));
    std::string contentServer, caFile;
    app.add_option("--content-server", contentServer,
                   "more-games content server (https URL ending in '/')");
    app.add_option("--ca-file", caFile,
                   "PEM bundle of the certificate authorities that servers must chain to");
    app.add_flag("--gles", opt.gles, "draw with OpenGL ES 3.0, as the phone does");
    app.add_flag("--real-time", opt.realTime,
                 "headless: no faster than real time (downloads keep pace with game time)");
    app.add_flag("-v,--verbose", opt.verbose, "keep the engine log on");
    std::string startupScene;
    // The option handle is kept because "" is a meaningful value here: an empty string cannot tell
    // whether the flag was given.
    auto* startupOpt = app.add_option(
        "--startup-scene", startupScene,
        "scene the app moves to after start-up (default GameScene2, stone mode; GameScene1 is "
        "crash mode; \"\" stays in the first scene)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help is a clean exit; anything else the parser refuses is a bad argument (2).
        return app.exit(e) == 0 ? 0 : 2;
    }

    if (!frames.empty()) {
        // Read here, not by the parser: it takes 99999999999999999999 as the largest long.
        long n = 0;
        // from_chars accepts no leading blanks or plus sign and reports where it stopped. "12x"
        // stops at the x, so end is not the end of the text; a number too large for a long sets
        // ec; "-5" parses but falls to the n < 0 test.
        auto [end, ec] = std::from_chars(frames.data(), frames.data() + frames.size(), n);
        if (ec != std::errc() || end != frames.data() + frames.size() || n < 0 ||
            n > eng::MAX_FRAMES) {
            std::fprintf(stderr, "--frames expects a number of frames from 0 to %ld, not '%s'\n",
                         eng::MAX_FRAMES, frames.c_str());
            return 2;
        }
        opt.frames = n;
    }
    if (!size.empty()) {
        int w = 0, h = 0;
        // Both numbers must convert around a lower-case x: "540x960" gives 2, while "540" or
        // "540X960" gives 1 and is refused. Sides under 16 pixels are refused too.
        if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 16 || h < 16) {
            std::fprintf(stderr, "--size expects WxH, for example 540x960\n");
            return 2;
        }
        // The size has to be stored before the safe area is read, since the check there compares
        // the insets with opt.height.
        opt.width = w;
        opt.height = h;
    }
    if (!safeArea.empty()) {
        float top = 0, bottom = 0;
        // The insets must leave at least part of the height free. With --size 100x200, "132,68"
        // adds up to 200 and is refused; at a height of 960 it passes.
        if (std::sscanf(safeArea.c_str(), "%f,%f", &top, &bottom) != 2 || top < 0 || bottom < 0 ||
            top + bottom >= float(opt.height)) {
            std::fprintf(stderr, "--safe-area expects TOP,BOTTOM pixels, for example 132,68\n");
            return 2;
        }
        opt.safeArea = std::pair(top, bottom);
    }
    // A file without a matching time gets -1, which stands for the end of the run. Files a and b
    // with the single time 5 become {a, 5} and {b, -1}. Times beyond the last file are not read.
    for (size_t i = 0; i < dumpFiles.size(); ++i)
        opt.dumps.push_back({dumpFiles[i], i < dumpAt.size() ? dumpAt[i] : -1});
    for (size_t i = 0; i < shotFiles.size(); ++i)
        opt.screenshots.push_back({shotFiles[i], i < shotAt.size() ? shotAt[i] : -1});
    // Testing the option handle asks whether the flag appeared on the command line, not what value
    // it holds.
    if (*seedOpt) opt.seed = seed;
    if (*startupOpt) crumble::GameApplication::StartupScene = startupScene;
    if (!contentServer.empty()) {
        // rfind with position 0 can match only at the very start, so it works as a "starts with"
        // test. back() needs a non-empty string, which the enclosing test ensures.
        if (contentServer.rfind("https://", 0) != 0 || contentServer.back() != '/') {
            std::fprintf(stderr, "--content-server expects an https URL ending in '/'\n");
            return 2;
        }
        // The setUp hook reads this override in place of the native settings' server, so it must
        // be in place before the runner calls that hook.
        crumble::SetContentServerOverride(contentServer);
    }
    if (!caFile.empty()) {
        // Checked here, not when the first download reads it: a FIFO would block that thread.
        if (auto read = eng::ReadRegularFile(caFile, eng::FileKind::Settings); !read) {
            std::fprintf(stderr, "--ca-file %s %s\n", caFile.c_str(), read.why.c_str());
            return 2;
        }
        // An absolute path goes on naming the same file even if the working directory changes
        // before the first download.
        eng::WebRequest::SetCaFile(std::filesystem::absolute(caFile).string());
    }
    // Pictures headless only when asked for: the null renderer is much faster.
    opt.pictures = !opt.screenshots.empty() || !opt.screenshotDir.empty();
    return eng::RunGame(opt, crumble::MakeRunnerHooks());
}
