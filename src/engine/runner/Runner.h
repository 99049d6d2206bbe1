#pragma once
// Runs the game: windowed with a real clock, or headless with a manual clock at a fixed frame
// time, scripted input, scene dumps, screenshots and an events log. The app's main() fills
// RunOptions from the command line; the game plugs in through RunnerHooks.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/runner/Script.h"

#include <nlohmann/json.hpp>

namespace eng {

class Engine;

struct RunOptions {
    bool headless = false;
    bool pictures = false;          // headless with a real offscreen GL context (screenshots)
    std::string scene;              // first scene; empty: the app's first scene
    double seconds = -1;            // run length in game seconds (headless); < 0: automatic
    long frames = -1;               // or a number of frames
    double frameTime = 1.0 / 60.0;  // headless frame time
    int width = 540, height = 960;
    // A simulated notch: safe-area insets from the top and bottom edge, pixels.
    std::optional<std::pair<float, float>> safeArea;
    std::string dataDir, language, remoteSettings;
    std::string assetsDir;  // assets root (Scenes/, Resources/); empty: found from the binary
    std::string script, eventsOut, record;
    std::vector<std::pair<std::string, double>> dumps;        // file, time (< 0: at the end)
    std::vector<std::pair<std::string, double>> screenshots;  // file, time (< 0: at the end)
    std::optional<uint64_t> seed;
    bool autoplay = false;
    int levels = 1;
    std::string screenshotDir;  // the bot writes a picture per level here
    bool verbose = false;
    // headless: no faster than real time, so that downloads and worker threads keep pace
    bool realTime = false;
    std::string frameStats;  // JSON summary of the frame profile, written at the end
    bool renderAll = false;  // headless: draw every frame, not only the pictures asked for
    std::string quality;     // "low", "high"; empty: the renderer picks for the GPU
    float renderScale = 0;   // the 3D view's resolution against the screen's; 0: by quality
    bool gles = false;       // an OpenGL ES 3.0 context, as on the phone
};

struct RunnerHooks {
    std::string firstScene = "Application";
    // The game's own script events by key (see Script.h).
    std::map<std::string, ScriptEventKind> scriptEvents;
    // After the engine exists, before the first scene: platform services, settings.
    std::function<void(Engine&, const RunOptions&)> setUp;
    // Each headless frame; true ends the run (a bot that finished its levels).
    std::function<bool(Engine&)> finished;
    // Before the engine goes away.
    std::function<void(Engine&)> tearDown;
};

// Writes a PNG of the next rendered frame. False when the engine has no pictures (no
// renderer, or the null one).
bool TakeScreenshot(Engine& e, const std::string& file);

// What the renderer adds to the --frame-stats summary (driver, quality, targets).
nlohmann::ordered_json RenderInfo(Engine& e);

// Returns the process exit status: 0 clean, 2 unknown scene or bad arguments, 3 when the
// run logged errors (a broken asset, a malformed file, an output it could not write), 4 when
// --autoplay ended before its bot had played the levels asked for, 5 when another game holds
// the data folder.
constexpr int EXIT_FOLDER_IN_USE = 5;
// A billion frames: longer than any run a person or a test means (days of game time).
constexpr long MAX_FRAMES = 1'000'000'000;
// Why the run's length options make no run (a frame time of 0, NaN seconds, 0 levels, ...),
// naming the flag; empty when they are fine.
std::string CheckRunLength(const RunOptions& options);
int RunGame(const RunOptions& options, const RunnerHooks& hooks);

}  // namespace eng
