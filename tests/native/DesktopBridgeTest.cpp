/*
 * Exercises the desktop replacement for the phone's native side, first inside the test process and
 * then in the built game run as a separate program. In process, a facade call on GameApplication
 * reaches DesktopBridge, which answers directly or sends a message back, so a test steps the world
 * before it looks at messages or callbacks. The bridge and its settings are shared through
 * Instance(), which is why the fixture installs and configures them anew for each test. The
 * separate runs are driven by command-line options and script files, judged by the JSON they leave
 * behind, and skipped when there is no game binary.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Paths.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/ui/Button.h"
#include "game/config/ConfigManager.h"
#include "game/config/StringTemplate.h"
#include "game/core/GameApplication.h"
#include "game/core/GameTest.h"
#include "native/desktop/DesktopBridge.h"
#include "native/desktop/NotificationSchedule.h"
#include "support/GameBinary.h"
#include "support/TempDir.h"

using crumble::GameApplication;
using crumble::desktop::DesktopBridge;
using crumble::desktop::DesktopSettings;
using crumble::desktop::NotificationSchedule;

namespace {
// The real desktop native side in a temporary data directory, with a message journal.
class DesktopBridgeTest : public ::testing::Test {
protected:
    // The data root is moved first, so files the bridge writes land in the temporary directory.
    // Older native registrations are cleared before Install, which leaves the desktop bridge to
    // answer. Fresh settings undo what an earlier test changed in place.
    void SetUp() override {
        eng::Paths::SetDataRoot(dir.Path());
        eng::NativeBridge::Clear();
        DesktopBridge::Install();
        DesktopSettings s;
        // The ad tests count on this: they look at the overlay after 0.1 s and expect it gone
        // after a little more than 2 s.
        s.adSeconds = 2;
        DesktopBridge::Instance()->SetSettings(s);
        // Records the method name and the time of arrival, so both order and spacing of messages
        // can be checked.
        world.engine->onMessageDelivered = [this](const std::string&, const std::string& m,
                                                  const std::string&) {
            messages.push_back({m, eng::Time::RealtimeSinceStartup()});
        };
        app = GameApplication::Instance();
    }
    void TearDown() override { eng::Paths::ResetOverrides(); }
    std::vector<std::string> MessageNames() const {
        std::vector<std::string> out;
        for (auto& [m, t] : messages) out.push_back(m);
        return out;
    }

    // Declared before world and so destroyed after it: the directory outlives the game that may
    // still use it.
    test::TempDir dir;
    gametest::GameWorld world;
    GameApplication* app = nullptr;
    std::vector<std::pair<std::string, double>> messages;
};
}  // namespace

// Checks the table twice: by comparing signatures with a written list, then by making the game's
// calls and watching for error logs. The second pass catches a facade whose argument types do not
// match its descriptor.
TEST_F(DesktopBridgeTest, ImplementsEveryMethodOfTheCallTable) {
    const std::set<std::string> table = {
        "ShowBanner(ZLjava/lang/String;)V",
        "HideBanner()V",
        "IsInterstitialAdAvailableForTag(Ljava/lang/String;)Z",
        "ShowInterstitialAdForTag(Ljava/lang/String;)V",
        "IsStaticInterstitialAdAvailableForTag(Ljava/lang/String;)Z",
        "ShowStaticInterstitialAdForTag(Ljava/lang/String;)V",
        "IsIncentivizedAdAvailableForTag(Ljava/lang/String;)Z",
        "ShowIncentivizedAdForTag(Ljava/lang/String;)V",
        "ShowGifAds(IIIF)V",
        "HideGifAds()V",
        "SendEmail(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        "QuitApp()V",
        "RateByUrl()V",
        "TapticImpact(I)V",
        "Share(Ljava/lang/String;)V",
        "FBShareImage(Ljava/lang/String;Ljava/lang/String;)V",
        "FBShareText(Ljava/lang/String;Ljava/lang/String;)V",
        "AnalyticsCustom(Ljava/lang/String;Ljava/lang/String;)V",
        "AnalyticsCustomSingleParam(Ljava/lang/String;Ljava/lang/String;)V",
        "UmengLevelStart(Ljava/lang/String;)V",
        "UmengLevelFail(Ljava/lang/String;)V",
        "UmengLevelFail(Ljava/lang/String;I)V",
        "UmengLevelFinish(Ljava/lang/String;)V",
        "UmengLevelFinish(Ljava/lang/String;I)V",
        "UmengSetUserLevel(I)V",
        "ReYunTrackEvent(Ljava/lang/String;)V",
        "RegisterLocalNotification()V",
        "AddLocalNotification(Ljava/lang/String;F)V",
        "ClearAllLocalNotifications()V",
        "GetChannel()Ljava/lang/String;",
        "GetUDID()Ljava/lang/String;",
        "Login()V",
        "IsLeaderboardSupported()Z",
        "ReportScoreToLeaderboard(JLjava/lang/String;)V",
        "ShowLeaderboard()V",
        "ShowAchievement()V",
        "ReportAchievement(JLjava/lang/String;)V",
        "IsNeedShowMoreGame()Z",
        "MoreGameClick()V",
        "IsNeedShowPrivacy()Z",
        "IsNeedShowFeedBack()Z",
        "ShowPrivacy(I)V",
        "GetAndroidSDKVersion()I",
    };
    // Compared as sets, so order does not matter, but a missing or an extra method fails.
    // Overloads such as the two UmengLevelFail forms count separately, since the descriptor is
    // part of the entry.
    auto sigs = DesktopBridge::Instance()->Signatures();
    EXPECT_EQ(std::set<std::string>(sigs.begin(), sigs.end()), table);

    // The game's own calls all find their method (a missing one would log an error).
    std::vector<std::string> errors;
    // The sink writes to a local vector by reference, so it has to be removed before this test
    // returns.
    int sink = eng::Log::AddSink([&](eng::LogLevel l, std::string_view t) {
        if (l == eng::LogLevel::Error) errors.emplace_back(t);
    });
    app->ShowBanner(true, "b");
    app->ShowBannerNoRemote(false);
    app->HideBanner();
    app->ShowGifAds(0, 0, 0, 1.0f);
    app->HideGifAds();
    app->SendEmail("s", "r", "b");
    app->TapticImpact(crumble::VX::VXApplication::TapticImpactType::Light);
    app->Share("t", "/x.png");
    // A null callback is allowed here; the result message is still sent, and is counted below.
    app->FBShareImage("#h", "/x.png", nullptr);
    app->FBShareText("t", "#h", nullptr);
    app->EngineAnalyticsCustom("e", "k", 1);
    app->AnalyticsCustomSingleParam("e", 2);
    app->UmengLevelStart("1");
    app->UmengLevelFail("1");
    app->UmengLevelFail("1", 2);
    app->UmengLevelFinish("1");
    app->UmengLevelFinish("1", 3);
    app->UmengSetUserLevel(1);
    app->ReYunTrackEvent("e");
    app->RegisterLocalNotification();
    app->ClearAllLocalNotifications();
    EXPECT_EQ(app->channel(), crumble::VX::VXApplication::Channel::android_googleplay);
    app->ReportScoreToLeaderboard(1, "b");
    EXPECT_TRUE(app->ShowLeaderboard()) << "the desktop answers as a phone with a leaderboard";
    EXPECT_TRUE(app->ReportAchievement(1, "a"));
    app->IsNeedShowMoreGame();
    app->MoreGameClick();
    EXPECT_TRUE(app->IsNeedShowPrivacy());
    app->IsNeedShowFeedBack();
    app->ShowPrivacy(crumble::VX::VXApplication::PrivacyType::Feedback);
    // 30 is the default of the settings, which SetUp leaves untouched.
    EXPECT_EQ(app->GetSystemVersion(), 30);
    app->RateByUrl();
    // Lets pending messages arrive before the journal is counted.
    world.Run(0.1);
    eng::Log::RemoveSink(sink);
    for (auto& e : errors) ADD_FAILURE() << e;
    auto names = MessageNames();
    // One share result each from FBShareImage and FBShareText.
    EXPECT_EQ(std::count(names.begin(), names.end(), "callback_fbShareResult"), 2);
    EXPECT_EQ(std::count(names.begin(), names.end(), "callback_registerNotificationResult"), 1);
}

// The overlay must exist while the ad runs and be gone afterwards, and the caller's callback must
// wait for the hide.
TEST_F(DesktopBridgeTest, ShownAdIsAnOverlayThatSendsShowThenHide) {
    int done = 0;
    double doneAt = -1;
    app->ShowInterstitialAd([&] {
        ++done;
        doneAt = eng::Time::RealtimeSinceStartup();
    });
    world.Run(0.1);
    auto* overlay = world.engine->FindObject("__ad_overlay__");
    ASSERT_NE(overlay, nullptr) << "a visible overlay while the ad shows";
    EXPECT_NE(overlay->Find("Countdown"), nullptr);
    EXPECT_NE(overlay->Find("Close"), nullptr);
    EXPECT_EQ(done, 0);
    // Together with the first 0.1 s this makes 2.2 s, past the two seconds of the ad.
    world.Run(2.1);
    EXPECT_EQ(MessageNames(),
              (std::vector<std::string>{"callback_didShowAdWithTag", "callback_didHideAdWithTag"}));
    // Measured between the arrivals of show and hide, so the time before the ad appeared does not
    // count. The margin of 0.05 s allows for whole frames.
    EXPECT_NEAR(messages[1].second - messages[0].second, 2.0, 0.05);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(world.engine->FindObject("__ad_overlay__"), nullptr);
}

// Three ways an ad can end. In each one the verdict must come between show and hide, and the
// callback's value must agree with it.
TEST_F(DesktopBridgeTest, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
    struct Case {
        const char* name;
        // Seconds until the ad closes by itself; -1 leaves it to run its full length.
        float closeAfter;
        bool pressClose;
        bool reward;
        const char* verdict;
    };
    const Case cases[] = {
        {"watched", -1, false, true, "callback_didCompleteAdWithTag"},
        {"closed early by settings", 0.5f, false, false, "callback_didFailToCompleteAdWithTag"},
        {"close button", -1, true, false, "callback_didFailToCompleteAdWithTag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings() gives a reference, so this changes the live bridge. Each case sets it, or the
        // 0.5 of the second case would carry over into the third.
        DesktopBridge::Instance()->Settings().closeAfter = c.closeAfter;
        messages.clear();
        // Empty until the callback runs, so a callback that never came is not mistaken for "no
        // reward".
        std::optional<bool> got;
        app->ShowIncentivizedAd([&](bool ok) { got = ok; });
        world.Run(0.2);
        if (c.pressClose) {
            // At 0.2 s the overlay is still up, so both lookups find their object.
            auto* close = world.engine->FindObject("__ad_overlay__")->Find("Close");
            close->GetComponent<eng::Button>()->Click();
        }
        // Longer than the two-second ad, so even the fully watched one has ended and sent its
        // hide.
        world.Run(2.5);
        EXPECT_EQ(MessageNames(), (std::vector<std::string>{"callback_didShowAdWithTag", c.verdict,
                                                            "callback_didHideAdWithTag"}));
        EXPECT_EQ(got, c.reward);
    }
}

// With a fill rate of 0 the ad is unavailable, yet the show call must still answer. A callback
// that never came would leave the game waiting.
TEST_F(DesktopBridgeTest, NoRewardedFillClosesAtOnceWithoutReward) {
    DesktopBridge::Instance()->Settings().rewarded.fillRate = 0;
    EXPECT_FALSE(app->IsIncentivizedAdAvailable());
    std::optional<bool> got;
    app->ShowIncentivizedAd([&](bool ok) { got = ok; });
    // Far shorter than an ad, so the answer cannot have come from one that played.
    world.Run(0.1);
    EXPECT_EQ(got, false);
}

TEST_F(DesktopBridgeTest, RemindersAreKeptInTheScheduleFile) {
    app->AddLocalNotification("See you tomorrow", 86400.0f);
    app->AddLocalNotification("Your stone waits", 3600.0f);
    auto entries = NotificationSchedule::Read();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "See you tomorrow");
    // Entries stay in the order they were added: the one-hour reminder is second although it falls
    // due first.
    EXPECT_EQ(entries[1].waitSecond, 3600.0f);
    // Nineteen characters is the length of a date and time written to the second, as in YYYY-MM-DD
    // HH:MM:SS. The value depends on the clock, so just its length is checked.
    EXPECT_EQ(entries[0].due.size(), 19u) << entries[0].due;
    EXPECT_EQ(NotificationSchedule::File().parent_path(), eng::Paths::PersistentDataDir());
    app->ClearAllLocalNotifications();
    EXPECT_TRUE(NotificationSchedule::Read().empty());
}

// The first request makes the id and writes it to a file; later requests must return the same one.
TEST_F(DesktopBridgeTest, DeviceIdIsGeneratedOnceAndKept) {
    std::string first = app->udid();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(app->udid(), first);
    EXPECT_TRUE(std::filesystem::exists(eng::Paths::PersistentDataDir() / "device_id.txt"));
    // An id in the settings wins over the stored one at once, without a new Install.
    DesktopBridge::Instance()->Settings().deviceId = "from-settings";
    EXPECT_EQ(app->udid(), "from-settings");
}

TEST_F(DesktopBridgeTest, DeviceIdStaysTheSameWhenItCannotBeKept) {
    // A data directory below a plain file can be neither made nor written.
    std::ofstream(dir.Path() / "plain") << "x";
    // The path leads through a regular file, so creating the directory fails whatever rights the
    // user running the test has.
    eng::Paths::SetPersistentDataDir(dir.Path() / "plain" / "data");
    eng::LogCapture log;
    std::string first = app->udid();
    EXPECT_EQ(first.size(), 32u);
    // Nothing could be stored, so the second answer has to come from memory. Making a new id on
    // each call would fail here.
    EXPECT_EQ(app->udid(), first);
    EXPECT_TRUE(log.Contains("device id: cannot keep"));
}

// Quitting sets a request on the engine rather than ending the process, so the test itself goes
// on.
TEST_F(DesktopBridgeTest, QuitAppEndsTheGame) {
    app->QuitApp();
    EXPECT_TRUE(world.engine->QuitRequested());
}

// Good and bad values are mixed in one file. A bad value costs that one setting and a log line
// naming it, not the rest of the file.
TEST(DesktopSettingsFile, ReadsAvailabilityAndKeepsDefaultsOnBadValues) {
    DesktopSettings s;
    eng::LogCapture log;
    EXPECT_TRUE(s.ApplyJson(R"({"ads": {"interstitial": "never", "rewarded": 0.25,
        "staticInterstitial": "sometimes", "seconds": 3}, "channel": "oppo", "systemVersion": "x"})",
                            "test.json"));
    // Availability can be a word or a number: "never" reads as a rate of 0, and 0.25 is taken as
    // it is.
    EXPECT_EQ(s.interstitial.fillRate, 0);
    EXPECT_EQ(s.rewarded.fillRate, 0.25f);
    EXPECT_EQ(s.staticInterstitial.fillRate, 1) << "bad value keeps the default";
    EXPECT_EQ(s.adSeconds, 3);
    EXPECT_EQ(s.channel, "oppo");
    // "x" is not a number, so the default of 30 stays.
    EXPECT_EQ(s.systemVersion, 30);
    EXPECT_TRUE(log.Contains("staticInterstitial"));
    EXPECT_TRUE(log.Contains("systemVersion"));
    // False is for text that is not JSON at all; the wrongly valued settings above still counted
    // as read.
    EXPECT_FALSE(s.ApplyJson("[1, 2", "broken.json"));
}

// The whole game, headless from its first scene, as a player's machine runs it.
TEST(HeadlessGame, ReachesTheLevelThroughTheLoadingSceneAndLogsNativeCalls) {
    auto game = test::GameBinary();
    if (!std::filesystem::exists(game)) GTEST_SKIP() << "no game binary next to the tests";
    test::TempDir dir;
    auto events = dir.Path() / "events.jsonl";
    // Paths are in single quotes for the shell, as a build or temporary directory may hold spaces.
    std::string cmd = "'" + game.string() + "' --headless --seconds 2 --data-dir '" +
                      (dir.Path() / "data").string() + "' --events-out '" + events.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(events);
    std::vector<nlohmann::json> lines;
    // Each line is a JSON document of its own. A line that does not parse throws, and that fails
    // the test.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    std::vector<std::string> scenes;
    // The checks inside the loop run only if a Login line exists, so the flag makes its absence a
    // failure.
    bool login = false;
    for (auto& j : lines) {
        if (j["kind"] == "scene_loaded") scenes.push_back(j["name"]);
        if (j["kind"] == "native_call" && j["method"] == "Login") {
            login = true;
            EXPECT_EQ(j["class"], "com.vudeve.UBridge");
            EXPECT_EQ(j["result"]["type"], "void");
        }
    }
    EXPECT_TRUE(login);
    // Events are read in file order, so this checks the sequence of scenes and not just that each
    // was loaded.
    EXPECT_EQ(scenes, (std::vector<std::string>{"Application", "LoadingScene", "LoadingBlankScene",
                                                "GameScene2"}));
}

// A windowed player pressing rate on a desktop with no page opener still sees where it goes.
TEST(WindowedGame, APageThatCannotOpenShowsItsAddressOnACard) {
    auto game = test::GameBinary();
    if (!std::filesystem::exists(game)) GTEST_SKIP() << "no game binary next to the tests";
    test::TempDir dir;
    auto script = dir.Path() / "rate.json";
    // The first tap opens the settings and the second, one second later, presses Rate. The card is
    // then up from 2 s to 4.5 s, and the dump at 2.8 s falls inside that.
    std::ofstream(script) << R"([{"t": 1.0, "tap_ui": "Canvas/SettingLayer/SettingUI/settingBtn"},
                                 {"t": 2.0, "tap_ui": "Canvas/SettingLayer/SettingUI/Rate"}])";
    auto dump = dir.Path() / "dump.json";
    // An empty PATH: xdg-open cannot start. The card shows from 2 s for 2.5 s of game time,
    // however slowly the frames come.
    std::string cmd = "PATH=/nonexistent SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                      game.string() + "' --scene GameScene2 --frames 240 --data-dir '" +
                      (dir.Path() / "data").string() + "' --script '" + script.string() +
                      "' --dump-scene '" + dump.string() + "' --dump-at 2.8 >/dev/null 2>&1";
    // The variables set in front of the command apply to the game alone. The offscreen and dummy
    // drivers let a windowed run work without a display or sound card.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(dump);
    auto j = nlohmann::json::parse(in);
    std::map<std::string, std::string> texts;
    // Maps each object's path to its text. Looking up a path that is not there gives an empty
    // string, so a missing card fails the comparison instead of crashing.
    for (auto& o : j["objects"])
        for (auto& c : o["components"])
            if (c.contains("text")) texts[o["path"]] = c["text"];
    EXPECT_EQ(texts["__page_overlay__/Card/Title"], "Rate us") << "from the string table";
    EXPECT_EQ(texts["__page_overlay__/Card/CloseHint"], "Tap the card to close it");
    EXPECT_EQ(texts["__page_overlay__/Card/Line"],
              "https://play.example.com/store/apps/details?id=com.vudeve.crumble");
}

// The stand-ins for the phone's pages speak the player's language, from the string tables,
// and each card says how to close it: a tap on the card does.
TEST_F(DesktopBridgeTest, PageCardsSpeakThePlayersLanguageAndSayHowToClose) {
    auto bridge = DesktopBridge::Instance();
    // Puts back the text source, the language and the tables, which are shared beyond this test.
    // Doing it in a destructor covers the fatal assertions too, which return from the middle of
    // the loop.
    struct Restore {
        std::shared_ptr<DesktopBridge> bridge;
        ~Restore() {
            bridge->SetTextSource({});
            eng::Language::SetOverride(std::nullopt);
            crumble::ConfigManager::Reset();
        }
    } restore{bridge};
    bridge->SetTextSource(&crumble::StringTemplate::TextOf);
    struct Case {
        const char* language;
        // In the same order as the calls in open below; the two lists are paired by index.
        std::vector<std::pair<const char*, const char*>> cards;  // title, line
        const char* hint;
        const char* privacy;
    } cases[] = {
        {"english",
         {{"More Games", "The phone opens the more-games page here"},
          {"Achievements", "The phone opens its achievements here"},
          {"Leaderboard", "The phone opens its leaderboard here"},
          {"Share", "Nothing to share"}},
         "Tap the card to close it",
         "Privacy Policy"},
        {"chinese",
         {{"更多游戏", "手机会在这里打开更多游戏页面"},
          {"成就", "手机会在这里打开成就页面"},
          {"排行榜", "手机会在这里打开排行榜"},
          {"分享", "没有可分享的内容"}},
         "轻触卡片即可关闭",
         "隐私政策"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(eng::Language::SetOverride(std::string_view(c.language)));
        // Reset after the language is set, so no text loaded for the previous language is left in
        // use.
        crumble::ConfigManager::Reset();
        eng::LogCapture log;
        std::vector<std::function<void()>> open = {
            [&] { app->MoreGameClick(); },
            [&] { app->ShowAchievements(); },
            [&] { app->ShowLeaderboard(); },
            [&] {
                // Share is called on the bridge itself with an empty path, which is what brings up
                // the "Nothing to share" card.
                std::vector<eng::JValue> args{eng::JValue(std::string())};
                bridge->CallStatic("Share", args, eng::JType::Void);
            },
        };
        for (std::size_t i = 0; i < open.size(); ++i) {
            // Each page is opened while the one before it still shows; the card has to take on the
            // newest title and line.
            open[i]();
            ASSERT_TRUE(bridge->Overlay().Showing()) << c.cards[i].first;
            EXPECT_EQ(bridge->Overlay().Title(), c.cards[i].first);
            EXPECT_EQ(bridge->Overlay().Line(), c.cards[i].second);
            EXPECT_EQ(bridge->Overlay().CloseHint(), c.hint);
        }
        // The privacy title is asked for by its key, without opening a card.
        EXPECT_EQ(bridge->PageTitle("privacy"), c.privacy);
        EXPECT_FALSE(log.Contains("no text under")) << "every key is in the table";

        // The card takes the tap that closes it.
        auto* card = world.engine->FindObjectByPath("__page_overlay__/Card");
        ASSERT_NE(card, nullptr);
        ASSERT_NE(card->GetComponent<eng::Button>(), nullptr);
        // Goes through the card's own button, so this proves the hint's promise that a tap on the
        // card closes it.
        card->GetComponent<eng::Button>()->Click();
        EXPECT_FALSE(bridge->Overlay().Showing());
    }
    // Without the tables the card still shows, in English, and says which key it lacked.
    bridge->SetTextSource({});
    // The language is still Chinese from the last case, so the English title below comes from the
    // fallback and not from the language setting. A new capture is used because those in the loop
    // ended with it.
    eng::LogCapture log;
    app->ShowLeaderboard();
    EXPECT_EQ(bridge->Overlay().Title(), "Leaderboard");
    EXPECT_TRUE(log.Contains("no text under 'page:leaderboard'"));
}

// The game itself wires the cards to its tables: a Chinese player's more-games press.
TEST(HeadlessGame, TheMoreGamesCardIsInThePlayersLanguage) {
    auto game = test::GameBinary();
    if (!std::filesystem::exists(game)) GTEST_SKIP() << "no game binary next to the tests";
    test::TempDir dir;
    auto script = dir.Path() / "script.json", dump = dir.Path() / "dump.json";
    // The run ends at 2.5 s, which leaves one second after the tap for the card to appear.
    std::ofstream(script) << R"([{"t": 1.5, "tap_ui": "Canvas/HomePanel/BtnMore"}])";
    // The language goes in as an option because an override set in this process would not reach
    // the separate game.
    std::string cmd = "'" + game.string() + "' --headless --seconds 2.5 --language chinese" +
                      " --data-dir '" + (dir.Path() / "data").string() + "' --script '" +
                      script.string() + "' --dump-scene '" + dump.string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(dump);
    auto d = nlohmann::json::parse(in);
    std::map<std::string, std::string> texts;
    // Keeps Text components below the page overlay and nothing else; rfind with position 0 tests
    // whether the path starts with that name.
    for (auto& o : d["objects"])
        for (auto& comp : o["components"])
            if (comp["type"] == "Text" &&
                o["path"].get<std::string>().rfind("__page_overlay__", 0) == 0)
                texts[o["path"]] = comp["text"];
    EXPECT_EQ(texts["__page_overlay__/Card/Title"], "更多游戏");
    EXPECT_EQ(texts["__page_overlay__/Card/CloseHint"], "轻触卡片即可关闭");
}
