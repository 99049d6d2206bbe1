// The services lab of the developer scene, played headless by the game binary as a
// developer would: scripts press the lab's buttons and steer the simulated ads, and the
// events log shows what each service did on both analytics sinks.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/platform/Reachability.h"
#include "support/GameBinary.h"
#include "support/TempDir.h"

namespace {

using test::GameBinary;

// Path prefix of the lab's buttons. Tap() appends the bare button name to it, so the trailing
// slash has to stay.
const char* LAB = "UIRoot/Canvas/Lab/";

// What is left of one game run once Play() has read its output files. The methods only search the
// two JSON results, so a test may call them in whatever order suits it.
struct LabRun {
    // The key order matters because Analytics() dumps params to text and the tests compare that
    // text. Plain nlohmann::json would sort the keys, giving "action", "lab", "type" instead of
    // the sent "type", "action", "lab".
    std::vector<nlohmann::ordered_json> events;  // the events log, line by line, keys in order
    nlohmann::json dump;                         // the scenes at the end
    // The raw value from std::system, a wait status and not an exit code: 0 means a clean exit,
    // and other codes need WEXITSTATUS.
    int status = -1;

    // Analytics events in order: "name" or "name {params}".
    std::vector<std::string> Analytics() const {
        std::vector<std::string> out;
        // The kind is tested before any other key is read, since the const operator[] used here
        // requires the key to exist. Events without params give the bare name, such as
        // "AdImpression".
        for (auto& e : events)
            if (e["kind"] == "analytics")
                out.push_back(e["params"].is_null()
                                  ? e["name"].get<std::string>()
                                  : e["name"].get<std::string>() + " " + e["params"].dump());
        return out;
    }
    // Native-side analytics calls, by event name, in order.
    std::vector<std::string> NativeAnalytics() const {
        std::vector<std::string> out;
        // The first argument of this call is the event name. The second holds the parameters as
        // one comma-joined string, as the rewarded video test checks.
        for (auto& e : events)
            if (e["kind"] == "native_call" && e["method"] == "AnalyticsCustom")
                out.push_back(e["args"][0]["value"]);
        return out;
    }
    size_t NativeCalls(const std::string& method) const {
        size_t n = 0;
        // The comparison yields 0 or 1 and is added to the count, so a method that was not called
        // gives 0.
        for (auto& e : events) n += e["kind"] == "native_call" && e["method"] == method;
        return n;
    }
    // A component's dumped state on the object at `path`.
    nlohmann::json Component(const std::string& path, const std::string& type) const {
        // The first object with this path and a component of this type wins. If there is no match
        // the result is a null json, so callers that convert a field to a number must test
        // is_null() first. A run that wrote no dump makes the lookup throw, because dump itself is
        // null then.
        for (auto& o : dump["objects"])
            if (o["path"] == path)
                for (auto& c : o["components"])
                    if (c["type"] == type) return c;
        return nullptr;
    }
    std::vector<std::string> Tips() const {
        std::vector<std::string> out;
        // Each tip is an object of its own, so two taps give two entries even with equal text.
        // Only tips still present when the run ends are in the dump, which is why tests that
        // expect one stop soon after the tap.
        for (auto& o : dump["objects"])
            if (o["path"].get<std::string>().ends_with("FlyTextUI/FlyTextUI:flyText"))
                out.push_back(o["components"][1]["text"]);
        return out;
    }
};

// What the game measures on this machine, measured the same way here.
std::string MachineNetwork() {
    return std::string(eng::ReachabilityName(
        eng::Reachability::FromInterfaces(eng::Reachability::SystemInterfaces())));
}

// Plays `script` in the lab; `extra` adds flags. Each run has its own data directory
// unless `dataDir` is given (to carry the preferences over to a next run). `prefix` runs
// the game under another command ("unshare -n").
LabRun Play(const std::vector<nlohmann::json>& script, double seconds,
            const std::string& extra = "", const std::filesystem::path& dataDir = {},
            const std::string& prefix = "") {
    LabRun run;
    test::TempDir dir;
    auto scriptFile = dir.Path() / "script.json", events = dir.Path() / "events.jsonl",
         dump = dir.Path() / "dump.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the game is started to read it.
    std::ofstream(scriptFile) << nlohmann::json(script).dump();
    auto data = dataDir.empty() ? dir.Path() / "data" : dataDir;
    // Paths are in single quotes so that spaces in them survive the shell. `prefix` and `extra`
    // are left bare so that they can carry several words, such as a flag and its value; a caller
    // that puts a path in `extra` has to quote it.
    std::string cmd = prefix + " '" + GameBinary().string() +
                      "' --headless --scene GameScene --seconds " + std::to_string(seconds) +
                      " --data-dir '" + data.string() + "' --script '" + scriptFile.string() +
                      "' --events-out '" + events.string() + "' --dump-scene '" + dump.string() +
                      "' " + extra + " > '" + (dir.Path() / "out.txt").string() + "' 2>&1";
    // Blocks until the game has exited, so the log and the dump are complete when they are read
    // below.
    run.status = std::system(cmd.c_str());
    // If the game stopped before it wrote a log, the stream fails to open, the loop does not run
    // and `events` stays empty. A line that is not valid JSON throws.
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);)
        run.events.push_back(nlohmann::ordered_json::parse(line));
    // A missing dump is tolerated too, which lets a test look at the exit status of a run that was
    // refused.
    std::ifstream d(dump);
    if (d) run.dump = nlohmann::json::parse(d);
    return run;
}

// nlohmann turns a braced list of pairs that each begin with a string into an object, so this
// gives {"t": 1, "tap_ui": "UIRoot/Canvas/Lab/..."}.
nlohmann::json Tap(double t, const std::string& button) {
    return {{"t", t}, {"tap_ui", std::string(LAB) + button}};
}
nlohmann::json Ads(double t, nlohmann::json what) {
    return {{"t", t}, {"ads", std::move(what)}};
}

class ServicesLab : public ::testing::Test {
protected:
    // A skip in SetUp() also keeps the test body from running, so no test tries to start a missing
    // binary.
    void SetUp() override {
        if (!std::filesystem::exists(GameBinary()))
            GTEST_SKIP() << "no game binary next to the tests";
    }
    // The stored balance. -1 stands for "no GameManager in the dump", so that expecting 0 coins
    // also proves the object was there.
    static int Coins(const LabRun& run) {
        auto gm = run.Component("(singleton) GameManager", "GameManager");
        return gm.is_null() ? -1 : gm["currentCoin"].get<int>();
    }
    // The number on screen, which counts up and can lag behind the balance that Coins() reads.
    static int Counter(const LabRun& run) {
        auto c = run.Component("UIRoot/Canvas/CoinCounter", "CoinLayer");
        return c.is_null() ? -1 : c["curTextNum"].get<int>();
    }
};

TEST_F(ServicesLab, RewardedVideoWatchedToTheEndPaysOnce) {
    // The ad is made ready at 0.5 s, before the first tap. The second tap falls while the first
    // video is still playing and must not start or pay for another. Ten seconds leave room for the
    // video and the count-up.
    auto run = Play({Ads(0.5, {{"rewarded", "ready"}, {"watch", "full"}}),
                     Tap(1, "RewardedVideoButton"), Tap(2, "RewardedVideoButton")},
                    10);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.Analytics(),
              (std::vector<std::string>{
                  "rewardedVideoFinish", "AdImpression",
                  R"(rewardedVideo {"type":"labCoins","action":"ok","lab":"services"})"}));
    EXPECT_EQ(run.NativeAnalytics(),
              (std::vector<std::string>{"rewardedVideoFinish", "AdImpression", "rewardedVideo"}));
    for (auto& e : run.events)
        if (e["kind"] == "native_call" && e["method"] == "AnalyticsCustom" &&
            e["args"][0]["value"] == "rewardedVideo") {
            // The native side gets the parameters flattened to key,value,key,value in the order
            // they were sent.
            EXPECT_EQ(e["args"][1]["value"], "type,labCoins,action,ok,lab,services")
                << "the same parameters on the native side";
        }
    EXPECT_EQ(Coins(run), 50);
    EXPECT_EQ(Counter(run), 50);
}

TEST_F(ServicesLab, SkippedOrFailedVideoPaysNothing) {
    for (const char* how : {"skip", "fail"}) {
        SCOPED_TRACE(how);
        // A skip needs a ready video that is then closed early, while a failure is a state of the
        // ad itself. Both must end in the same single "cancel" report.
        nlohmann::json ads = std::string(how) == "skip"
                                 ? nlohmann::json{{"rewarded", "ready"}, {"watch", "skip"}}
                                 : nlohmann::json{{"rewarded", "fail"}};
        auto run = Play({Ads(0.5, ads), Tap(1, "RewardedVideoButton")}, 8);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.Analytics(),
                  std::vector<std::string>{R"(rewardedVideo {"action":"fail","reason":"cancel"})"});
        EXPECT_EQ(run.NativeAnalytics(), std::vector<std::string>{"rewardedVideo"});
        EXPECT_EQ(Coins(run), 0);
        EXPECT_TRUE(run.Tips().empty());
        EXPECT_EQ(run.Component("UIRoot/Canvas/Lab", "ServicesLab")["status"],
                  "Rewarded video: closed before the end, no coins.")
            << "the status line leaves \"showing\"";
    }
}

// The lab that asked is gone when the video ends (F5 loaded the developer scene afresh
// while the video played): the progress singleton still pays, as it does for the result
// panel's video.
TEST_F(ServicesLab, AVideoThatEndsAfterASceneChangeStillPays) {
    auto run = Play({Ads(0.5, {{"rewarded", "ready"}, {"watch", "full"}}),
                     Tap(1, "RewardedVideoButton"),
                     {{"t", 2}, {"key_down", "F5"}},
                     {{"t", 2.1}, {"key_up", "F5"}}},
                    9);
    ASSERT_EQ(run.status, 0);
    size_t loads = 0;
    // The time limit leaves out the load at the start of the run, so only the one caused by F5 at
    // 2 s is counted.
    for (auto& e : run.events)
        loads += e["kind"] == "scene_loaded" && e["name"] == "GameScene" && e["t"] > 1.5;
    EXPECT_EQ(loads, 1u) << "the scene changed while the video played";
    EXPECT_EQ(Coins(run), 50);
    auto analytics = run.Analytics();
    EXPECT_NE(std::find(analytics.begin(), analytics.end(),
                        R"(rewardedVideo {"type":"labCoins","action":"ok","lab":"services"})"),
              analytics.end());
}

TEST_F(ServicesLab, NoVideoShowsTheTipInThePlayersLanguageAndReportsOnce) {
    struct Case {
        const char* language;
        const char* tip;
    };
    for (auto c : {Case{"english", "No video right now. Please try again in a moment!"},
                   Case{"chinese", "暂时没有可播放的视频，请稍后再试～"}}) {
        SCOPED_TRACE(c.language);
        // Two taps half a second apart must give two tips but one analytics event. The run stops
        // at 2 s, with both tips still in the scene.
        auto run = Play({Ads(0.5, {{"rewarded", "none"}}), Tap(1, "RewardedVideoButton"),
                         Tap(1.5, "RewardedVideoButton")},
                        2, std::string("--language ") + c.language);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.Analytics(),
                  std::vector<std::string>{
                      R"(rewardedVideo {"action":"fail","reason":"notready","network":")" +
                      MachineNetwork() + R"("})"});
        EXPECT_EQ(run.Tips(), (std::vector<std::string>{c.tip, c.tip})) << "a tip each time";
        EXPECT_EQ(Coins(run), 0);
    }
}

TEST_F(ServicesLab, DevelopmentSwitchGrantsWithoutVideoUnlessChinese) {
    test::TempDir dir;
    auto remote = dir.Path() / "remote.json";
    std::ofstream(remote) << R"({"IsDebugEnglishVideo": true})";
    std::vector<nlohmann::json> script{Ads(0.5, {{"rewarded", "none"}}),
                                       Tap(1, "RewardedVideoButton")};
    auto english =
        Play(script, 3, "--language english --remote-settings '" + remote.string() + "'");
    EXPECT_EQ(english.Analytics().size(), 3u);
    // Coins without a single request to show an ad prove that the switch bypassed the video
    // instead of playing one.
    EXPECT_EQ(english.NativeCalls("ShowIncentivizedAdForTag"), 0u);
    EXPECT_EQ(Coins(english), 50);
    auto chinese =
        Play(script, 3, "--language chinese --remote-settings '" + remote.string() + "'");
    // With the same switch on, Chinese takes the ordinary no-video path: one failure event, one
    // tip, no coins.
    EXPECT_EQ(chinese.Analytics().size(), 1u);
    EXPECT_EQ(Coins(chinese), 0);
    EXPECT_EQ(chinese.Tips().size(), 1u);
}

TEST_F(ServicesLab, FinishInterstitialKeepsItsIntervalAndTheVideoCoolDown) {
    auto interstitials = [](const LabRun& run) {
        // Collects the log times of the shown interstitials, so the tests can tell which of the
        // taps got through.
        std::vector<double> at;
        for (auto& e : run.events)
            if (e["kind"] == "analytics" && e["name"] == "interstitial") at.push_back(e["t"]);
        return at;
    };
    // Default interval: nothing in the first 60 s of the run.
    auto first = Play({Ads(0.5, {{"interstitial", "ready"}}), Tap(30, "FinishInterstitialButton"),
                       Tap(61, "FinishInterstitialButton")},
                      62);
    ASSERT_EQ(interstitials(first).size(), 1u);
    EXPECT_GT(interstitials(first)[0], 60);
    EXPECT_EQ(first.NativeCalls("ShowInterstitialAdForTag"), 1u);

    // A 10 s interval, and a rewarded video in between: 40 s without interstitial after it.
    test::TempDir dir;
    auto remote = dir.Path() / "remote.json";
    std::ofstream(remote) << R"({"InterstitialAd_FinishAd_intervaltime": 10})";
    // The tap at 40 s isolates the video's cool-down: the last interstitial was 29 s earlier, well
    // past the 10 s interval, so only the video that ended 15 s before can hold it back.
    auto run = Play({Ads(0.5, {{"interstitial", "ready"}, {"rewarded", "ready"}}),
                     Tap(5, "FinishInterstitialButton"),      // within 10 s of the start
                     Tap(11, "FinishInterstitialButton"),     // shown (closes at 16 s)
                     Tap(20, "RewardedVideoButton"),          // ends at about 25 s
                     Tap(40, "FinishInterstitialButton"),     // 15 s after the video
                     Tap(66.5, "FinishInterstitialButton")},  // 41 s after it: shown
                    68, "--remote-settings '" + remote.string() + "'");
    ASSERT_EQ(run.status, 0);
    auto shown = interstitials(run);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NEAR(shown[0], 11, 0.5);
    EXPECT_NEAR(shown[1], 66.5, 0.5);
    // Each shown one sends AdImpression right before it, on both sinks.
    auto names = run.NativeAnalytics();
    EXPECT_EQ(std::count(names.begin(), names.end(), "interstitial"), 2);
    EXPECT_EQ(std::count(names.begin(), names.end(), "AdImpression"), 3) << "two ads, one video";
}

TEST_F(ServicesLab, NoReadyInterstitialIsReportedWithTheMeasuredNetwork) {
    // The tap comes after the default 60 s interval, so that the missing ad is the reason nothing
    // shows, and not the interval.
    std::vector<nlohmann::json> script{Ads(0.5, {{"interstitial", "none"}}),
                                       Tap(61, "FinishInterstitialButton")};
    auto run = Play(script, 62);
    EXPECT_EQ(run.Analytics(), std::vector<std::string>{R"(interstitialFail {"network":")" +
                                                        MachineNetwork() + R"("})"});
    // With no network at all (a network namespace of its own: loopback only, and down).
    if (std::system("unshare -n true > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "cannot make a network namespace here (unshare -n)";
    auto offline = Play(script, 62, "", {}, "unshare -n");
    ASSERT_EQ(offline.status, 0);
    EXPECT_EQ(offline.Analytics(),
              std::vector<std::string>{R"(interstitialFail {"network":"NotReachable"})"});
}

TEST_F(ServicesLab, GrantedCoinsCountUpAndStayForTheNextRun) {
    // Declared here and passed to both runs so that the stored coins outlive the first Play(),
    // whose own directory is separate for each call.
    test::TempDir data;
    auto first = Play({Tap(1, "GrantCoinsButton")}, 4, "", data.Path());
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(Coins(first), 100);
    EXPECT_EQ(Counter(first), 100);
    auto midway = Play({Tap(1, "GrantCoinsButton")}, 2.5, "", data.Path());
    EXPECT_GT(Counter(midway), 100) << "the second run starts from the stored 100";
    EXPECT_LT(Counter(midway), 200) << "half-way through the one-second count-up";
    // The balance is already 100 + 100 while the counter is still between the two values: the
    // coins are granted at once and only the display is animated.
    EXPECT_EQ(Coins(midway), 200);
}

TEST_F(ServicesLab, ScriptedNativeMessagesReachTheRoot) {
    // A "native" event is a pair of method and argument. The receiving object is not in the
    // script; the log must name it.
    auto run = Play({{{"t", 1}, {"native", {"callback_didShowAdWithTag", "Rewarded"}}},
                     {{"t", 1.5}, {"native", {"callback_didHideAdWithTag", "Rewarded"}}}},
                    2);
    ASSERT_FALSE(run.events.empty());
    ASSERT_EQ(run.status, 0);
    std::vector<std::string> got;
    for (auto& e : run.events)
        if (e["kind"] == "native_message")
            got.push_back(e["object"].get<std::string>() + " " + e["method"].get<std::string>() +
                          " " + e["arg"].get<std::string>());
    EXPECT_EQ(got,
              (std::vector<std::string>{"__vxapplication__ callback_didShowAdWithTag Rewarded",
                                        "__vxapplication__ callback_didHideAdWithTag Rewarded"}));
}

TEST_F(ServicesLab, MalformedAdsOrNativeEventsStopTheRunBeforeItStarts) {
    // Each entry breaks one rule: an unknown ad state, an unknown kind of ad, a string in place of
    // an object, a native message that is not a pair, and an argument that is not a string.
    const nlohmann::json bad[] = {Ads(1, {{"rewarded", "maybe"}}),
                                  Ads(1, {{"banner", "ready"}}),
                                  Ads(1, "ready"),
                                  {{"t", 1}, {"native", "onAdShow"}},
                                  {{"t", 1}, {"native", {"a", 2}}}};
    for (auto& event : bad) {
        SCOPED_TRACE(event.dump());
        auto run = Play({event}, 2);
        // The exit code has to be unpacked from the wait status: on Linux an exit with 2 comes
        // back from std::system as 512.
        EXPECT_EQ(WEXITSTATUS(run.status), 2);
    }
}

}  // namespace

namespace {

TEST_F(ServicesLab, OtherButtonsReachTheirServices) {
    auto run =
        Play({Tap(1, "MoreGamesButton"), Tap(2, "HapticsButton"), Tap(4, "SceneModeButton")}, 5);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.NativeCalls("MoreGameClick"), 1u) << "no panel without a manifest: the page";
    EXPECT_GE(run.NativeCalls("TapticImpact"), 4u) << "two patterns of pulses";
    auto lab = run.Component("UIRoot/Canvas/Lab", "ServicesLab");
    EXPECT_EQ(lab["sceneMode"], "LabPulseMode");
    // Component() gives null when the object or its component is absent, so this checks that both
    // exist.
    EXPECT_NE(run.Component("LabIdleMode", "LabIdleMode"), nullptr)
        << "each mode on its own object";
}

}  // namespace
