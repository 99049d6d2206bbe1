#include "engine/runner/Runner.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Resources.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/RemoteSettings.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/runner/EngineParts.h"
#include "engine/runner/EventLog.h"
#include "engine/runner/FrameStats.h"
#include "engine/runner/SceneDump.h"
#include "engine/runner/Script.h"
#include "engine/scene/SceneManager.h"

namespace eng {
namespace {
// The replace handler swaps invalid UTF-8 for a replacement character; with the default handler
// dump would throw on such a string. False means the file did not open or the stream failed.
bool WriteJson(const std::string& file, const nlohmann::json& j) {
    std::ofstream out(file);
    if (!out) return false;
    out << j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return bool(out);
}

// Headless --autoplay without --seconds: game time allowed per level asked for (a level
// takes well under a minute; a bot that is stuck still ends).
constexpr double AUTOPLAY_SECONDS_PER_LEVEL = 600;

// A headless run without --seconds or --frames lasts until the script ends: a day of game
// time at most, so a stray 1e300 does not start a run that never ends.
constexpr double MAX_SCRIPT_SECONDS = 24 * 3600;

// An output file due at game time `at`, negative for the end of the run. `done` keeps it from
// being produced twice, since the checks run every frame.
struct Timed {
    std::string file;
    double at;
    bool done = false;
};
}  // namespace

std::string CheckRunLength(const RunOptions& opt) {
    // Each of these used to run for ever or do nothing, with status 0.
    if (!(std::isfinite(opt.frameTime) && opt.frameTime > 0))
        return fmt::format(
            "--frame-time expects seconds per frame, more than 0 (for example "
            "0.0166), not {}",
            opt.frameTime);
    if (std::isnan(opt.seconds) || std::isinf(opt.seconds))
        return fmt::format("--seconds expects a number of game seconds, not {}", opt.seconds);
    if (opt.frames > MAX_FRAMES)
        return fmt::format("--frames expects a number of frames up to {}, not {}", MAX_FRAMES,
                           opt.frames);
    if (opt.levels < 1)
        return fmt::format("--levels expects a number of levels from 1, not {}", opt.levels);
    return {};
}

int RunGame(const RunOptions& opt, const RunnerHooks& hooks) {
    if (auto why = CheckRunLength(opt); !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 2;
    }
    // Every error line of the run counts against a clean exit, even with the log switched off.
    // Loading threads log too. The first error is said at the end even with the log switched
    // off: one line that names what is broken.
    std::atomic<int> errorCount = 0;
    std::mutex firstErrorMutex;
    std::string firstError;
    int sink = Log::AddSink([&](LogLevel lvl, std::string_view text) {
        if (lvl != LogLevel::Error) return;
        if (errorCount++ > 0) return;
        std::lock_guard lock(firstErrorMutex);
        firstError = text;
    });
    if (opt.seed) Random::Seed(*opt.seed);
    // Platform settings come before the engine, so the first scene already sees them.
    if (!opt.dataDir.empty()) Paths::SetDataRoot(opt.dataDir);
    // Before anything opens the preference store: a second game on the folder stops here.
    DataFolderLock folderLock(Paths::PersistentDataDir());
    if (folderLock.GetState() == DataFolderLock::State::Busy) {
        std::string holder = folderLock.HolderPid()
                                 ? " (process " + std::to_string(folderLock.HolderPid()) + ")"
                                 : "";
        std::fprintf(stderr,
                     "another game is running on the data folder %s%s; one game per data "
                     "folder: close that one, or give this one its own with --data-dir\n",
                     Paths::PersistentDataDir().string().c_str(), holder.c_str());
        Log::RemoveSink(sink);
        return EXIT_FOLDER_IN_USE;
    }
    if (folderLock.GetState() == DataFolderLock::State::Unlockable)
        Log::Warn(
            "data folder: cannot lock {} ({}); a second game on this folder would go "
            "unnoticed",
            folderLock.File().string(), folderLock.Why());
    if (!opt.language.empty() && !Language::SetOverride(std::string_view(opt.language))) {
        std::fprintf(stderr, "unknown language '%s'\n", opt.language.c_str());
        Log::RemoveSink(sink);
        return 2;
    }
    if (!opt.assetsDir.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(std::filesystem::path(opt.assetsDir) / "Scenes", ec)) {
            std::fprintf(stderr, "--assets %s: not an assets folder (it has no Scenes folder)\n",
                         opt.assetsDir.c_str());
            Log::RemoveSink(sink);
            return 2;
        }
    }
    std::string first = opt.scene.empty() ? hooks.firstScene : opt.scene;
    if (auto why = SceneManager::CheckSceneName(first); !why.empty()) {
        std::fprintf(stderr, "--scene '%.60s%s': %s\n", first.c_str(),
                     first.size() > 60 ? "..." : "", why.c_str());
        Log::RemoveSink(sink);
        return 2;
    }

    EngineConfig cfg;
    cfg.assetsDir = opt.assetsDir;
    bool pictures = opt.pictures || opt.renderAll;
    cfg.renderMode =
        opt.headless ? (pictures ? RenderMode::Offscreen : RenderMode::Null) : RenderMode::Window;
    cfg.width = opt.width;
    cfg.height = opt.height;
    cfg.audio = !opt.headless;
    cfg.renderOnDemand = opt.headless && !opt.renderAll;
    cfg.glOnCapture = opt.headless && !pictures;
    if (opt.quality == "low")
        cfg.quality = RenderQuality::Low;
    else if (opt.quality == "high")
        cfg.quality = RenderQuality::High;
    else if (!opt.quality.empty()) {
        std::fprintf(stderr, "--quality expects low or high, not '%s'\n", opt.quality.c_str());
        Log::RemoveSink(sink);
        return 2;
    }
    cfg.renderScale = opt.renderScale;
    cfg.gles = opt.gles;
    if (opt.safeArea) Screen::SetSafeInsets(opt.safeArea->first, opt.safeArea->second);
    // The insets belong to this run only.
    struct SafeAreaReset {
        bool on;
        ~SafeAreaReset() {
            if (on) Screen::ClearSafeArea();
        }
    } safeAreaReset{opt.safeArea.has_value()};
    InstallEngineParts();
    Engine engine(cfg);
    // After the engine: a URL is downloaded by the engine's web requests. A file still loads
    // at once, so the first scene sees its values.
    if (!opt.remoteSettings.empty()) RemoteSettings::Load(opt.remoteSettings);
    FrameStatsRecorder frameStats;
    // Wall-clock time when the first frame was done (presented, in a window): start-up
    // benchmarks compare it with the time they started the program.
    long long firstFrameNs = 0;
    auto recordFrame = [&] {
        if (!firstFrameNs)
            firstFrameNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        if (!opt.frameStats.empty())
            frameStats.Add(engine.LastFrameTimes(), engine.Clock().time,
                           engine.Scenes().ActiveSceneName());
    };

    if (!opt.eventsOut.empty() && !EventLog::Open(opt.eventsOut)) {
        std::fprintf(stderr, "cannot write the events log %s\n", opt.eventsOut.c_str());
        Log::RemoveSink(sink);
        return 2;
    }
    engine.onMessageDelivered = [](const std::string& o, const std::string& m,
                                   const std::string& a) {
        EventLog::Write("native_message", {{"object", o}, {"method", m}, {"arg", a}});
    };
    engine.Scenes().onSceneLoaded.push_back([](const std::string& name, LoadSceneMode mode) {
        EventLog::Write(
            "scene_loaded",
            {{"name", name}, {"mode", mode == LoadSceneMode::Single ? "single" : "additive"}});
    });

    ScriptPlayer script;
    for (auto& [key, kind] : hooks.scriptEvents) script.AddEventKind(key, kind);
    if (!opt.script.empty()) {
        auto read = ReadRegularFile(opt.script, FileKind::Script);
        std::string err;
        if (!read) {
            std::fprintf(stderr, "--script %s %s\n", opt.script.c_str(), read.why.c_str());
            Log::RemoveSink(sink);
            return 2;
        }
        if (!script.Load(read.bytes, err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            Log::RemoveSink(sink);
            return 2;
        }
        // With no length given, the run lasts until the script's last event.
        if (opt.headless && opt.seconds < 0 && opt.frames < 0 && !opt.autoplay &&
            script.LastTime() > MAX_SCRIPT_SECONDS) {
            std::fprintf(stderr,
                         "script %s: its last event is at %g s, past %g s; give --seconds or "
                         "--frames to run that long\n",
                         opt.script.c_str(), script.LastTime(), MAX_SCRIPT_SECONDS);
            Log::RemoveSink(sink);
            return 2;
        }
    }
    ScriptRecorder recorder;
    if (!opt.record.empty()) recorder.Start(engine);

    if (hooks.setUp) hooks.setUp(engine, opt);

    if (!engine.Scenes().SceneExists(first)) {
        std::fprintf(stderr, "unknown scene '%s' (no %s)\n", first.c_str(),
                     (Resources::ScenesRoot() / (first + ".json")).string().c_str());
        Log::RemoveSink(sink);
        return 2;
    }
    if (!engine.Scenes().LoadSceneNow(first)) {
        std::fprintf(stderr, "scene '%s' is broken:\n", first.c_str());
        for (auto& e : engine.Scenes().LastErrors()) std::fprintf(stderr, "  %s\n", e.c_str());
        Log::RemoveSink(sink);
        return 3;
    }

    std::vector<Timed> dumps, shots;
    for (auto& [f, t] : opt.dumps) dumps.push_back({f, t});
    for (auto& [f, t] : opt.screenshots) shots.push_back({f, t});
    // Dumps are written after the frame that reaches their time; a screenshot is asked for
    // before that frame, because the picture is taken when the frame renders.
    auto runDumps = [&](double now, bool atEnd) {
        for (auto& d : dumps)
            if (!d.done && ((d.at >= 0 && now >= d.at - 1e-9) || (atEnd && d.at < 0))) {
                d.done = true;
                if (!WriteJson(d.file, DumpScenes(engine))) {
                    std::fprintf(stderr, "cannot write %s\n", d.file.c_str());
                    ++errorCount;  // a dump asked for and not written is a failed run
                }
            }
    };
    auto askShots = [&](double frameEnd, bool atEnd) {
        for (auto& s : shots)
            if (!s.done && ((s.at >= 0 && frameEnd >= s.at - 1e-9) || (atEnd && s.at < 0))) {
                s.done = true;
                if (!TakeScreenshot(engine, s.file))
                    std::fprintf(stderr, "no screenshot %s: this run has no pictures\n",
                                 s.file.c_str());
            }
    };
    bool botDone = false;
    if (opt.headless) {
        double length = opt.seconds;
        if (length < 0 && opt.frames < 0) {
            length = opt.autoplay ? AUTOPLAY_SECONDS_PER_LEVEL * std::max(opt.levels, 1)
                                  : (!opt.script.empty() ? script.LastTime() + 1.0 : 5.0);
            for (auto& d : opt.dumps) length = std::max(length, d.second + opt.frameTime);
            for (auto& s : opt.screenshots) length = std::max(length, s.second + opt.frameTime);
        }
        long frame = 0;
        auto paceStart = std::chrono::steady_clock::now();
        while (!engine.QuitRequested()) {
            if (opt.realTime)
                std::this_thread::sleep_until(
                    paceStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(frame * opt.frameTime)));
            if (opt.frames >= 0 && frame >= opt.frames) break;
            if (opt.frames < 0 && engine.Clock().time >= length - 1e-9) break;
            script.Feed(engine, engine.Clock().time);
            askShots(engine.Clock().time + opt.frameTime * engine.Clock().timeScale, false);
            engine.Step(opt.frameTime);
            recordFrame();
            ++frame;
            runDumps(engine.Clock().time, false);
            if (hooks.finished && hooks.finished(engine)) {
                botDone = true;
                break;
            }
        }
        // Pictures asked for at the end need one more frame to be drawn.
        auto asked = [&] {
            return std::count_if(shots.begin(), shots.end(), [](auto& s) { return s.done; });
        };
        auto before = asked();
        askShots(engine.Clock().time, true);
        if (asked() != before) engine.Step(opt.frameTime);
        runDumps(engine.Clock().time, true);
    } else {
        using clock = std::chrono::steady_clock;
        auto last = clock::now();
        while (!engine.QuitRequested()) {
            auto now = clock::now();
            double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            script.Feed(engine, engine.Clock().time);
            askShots(engine.Clock().time + dt, false);
            engine.Step(dt);
            recordFrame();
            if (opt.frames >= 0 && engine.Clock().frameCount >= opt.frames) break;
            if (opt.seconds >= 0 && engine.Clock().time >= opt.seconds - 1e-9) break;
            runDumps(engine.Clock().time, false);
            // The bot plays in a window too; when it is done, the run ends.
            if (hooks.finished && hooks.finished(engine)) {
                botDone = true;
                break;
            }
            int fps = engine.Clock().targetFrameRate;
            if (fps > 0) {
                auto frameEnd = now + std::chrono::duration_cast<clock::duration>(
                                          std::chrono::duration<double>(1.0 / fps));
                if (clock::now() < frameEnd) std::this_thread::sleep_until(frameEnd);
            }
        }
        askShots(engine.Clock().time, true);
        engine.Step(0);
        runDumps(engine.Clock().time, true);
    }

    if (!opt.frameStats.empty()) {
        auto summary = frameStats.Summary();
        summary["windowed"] = !opt.headless;
        summary["size"] = {Screen::Width(), Screen::Height()};
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        summary["first_frame_unix_ns"] = firstFrameNs;
        summary["peak_rss_mb"] = std::round(double(usage.ru_maxrss) / 1024.0 * 10) / 10;
        summary["renderer"] = RenderInfo(engine);
        std::ofstream out(opt.frameStats);
        out << summary.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        if (!out) std::fprintf(stderr, "cannot write %s\n", opt.frameStats.c_str());
    }
    if (!opt.record.empty()) {
        recorder.Stop();
        if (!recorder.Save(opt.record))
            std::fprintf(stderr, "cannot write %s\n", opt.record.c_str());
    }
    if (hooks.tearDown) hooks.tearDown(engine);
    // Not in a frame any more: this may wait for a store another program holds.
    Prefs::SaveBeforeExit();
    for (auto& p : script.Problems()) std::fprintf(stderr, "%s\n", p.c_str());
    EventLog::Close();
    Log::RemoveSink(sink);
    if (errorCount > 0) {
        std::lock_guard lock(firstErrorMutex);
        if (firstError.empty())
            std::fprintf(stderr, "the run logged %d error(s)\n", errorCount.load());
        else
            std::fprintf(stderr, "the run logged %d error(s), the first: %s\n", errorCount.load(),
                         firstError.c_str());
        return 3;
    }
    if (opt.autoplay && !botDone) {
        std::fprintf(stderr, "autoplay: stopped short of %d level(s) after %.0f game seconds\n",
                     opt.levels, engine.Clock().time);
        return 4;
    }
    return 0;
}

}  // namespace eng
