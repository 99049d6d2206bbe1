// The game's two ad decisions as a player meets them: the interstitial after a finished
// level under its two cool-downs, and the rewarded video (watched, cancelled, none ready,
// the development grant), each step reported on both analytics sinks.

#include <gtest/gtest.h>

#include "engine/platform/Reachability.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/config/ConfigManager.h"
#include "game/core/GameApplication.h"
#include "game/core/GameManager.h"
#include "game/core/GameTest.h"
#include "game/ui/FlyTipPanel.h"

using namespace crumble;

namespace {

// Sets up a player with English texts, a carrier connection and both kinds of ad ready; a test
// then changes only what it is about. The helpers stand in for the native side: they set its
// answers and send its callbacks.
struct AdPacingTest : ::testing::Test {
    AdPacingTest() {
        // The language is set before the config reset, so that tables loaded afterwards are the
        // English ones whose tip text is checked below.
        eng::Language::SetOverride(eng::SystemLanguage::English);
        ConfigManager::Reset();
        eng::Reachability::SetOverride(eng::NetworkReachability::ReachableViaCarrierDataNetwork);
        app = GameApplication::Instance();
        gm = GameManager::Instance();
        // The lab's canvas, where tips appear.
        auto* root = eng::SceneObject::Create("UIRoot");
        auto* canvas = eng::SceneObject::Create("Canvas");
        canvas->SetParent(root, false);
        canvas->AddComponent<eng::Canvas>();
        Interstitial(true);
        Rewarded(true);
    }
    ~AdPacingTest() override {
        // The overrides are set through static calls and would otherwise carry over into the next
        // test.
        eng::Reachability::SetOverride(std::nullopt);
        eng::Language::SetOverride(std::nullopt);
        ConfigManager::Reset();
    }
    void Interstitial(bool ready) {
        world.bridge->SetResult("IsInterstitialAdAvailableForTag", ready);
    }
    void Rewarded(bool ready) { world.bridge->SetResult("IsIncentivizedAdAvailableForTag", ready); }
    // The frame after the post lets the engine deliver the message, so a test can check its
    // effects as soon as this returns.
    void Message(const char* method) {
        world.engine->PostMessage("__vxapplication__", method, "Rewarded");
        world.Frame();
    }
    // A rewarded video that shows and then ends, watched through or closed early.
    void PlayVideo(bool toTheEnd) {
        Message("callback_didShowAdWithTag");
        world.Run(1);
        Message(toTheEnd ? "callback_didCompleteAdWithTag" : "callback_didFailToCompleteAdWithTag");
        Message("callback_didHideAdWithTag");
    }
    // Names of the engine-side events since the last call, each checked against the native
    // side's AnalyticsCustom call made for it.
    std::vector<std::string> Events() {
        std::vector<std::string> names;
        auto native = world.bridge->CallsTo("AnalyticsCustom");
        for (size_t i = seen; i < world.analytics->Events().size(); ++i)
            names.push_back(world.analytics->Events()[i].name);
        EXPECT_EQ(native.size(), world.analytics->Events().size()) << "both sinks, every event";
        // Event i in one sink has to be call i in the other. The loop stops at the shorter list,
        // so a missing call fails the size check above instead of reading past the end.
        for (size_t i = seen; i < native.size() && i < world.analytics->Events().size(); ++i)
            EXPECT_EQ(native[i].args[0], eng::JValue(world.analytics->Events()[i].name));
        seen = world.analytics->Events().size();
        return names;
    }
    const eng::AnalyticsEvent& Last() const { return world.analytics->Events().back(); }
    std::string Param(const eng::AnalyticsEvent& e, const char* key) const {
        auto* v = e.params ? e.params->Find(key) : nullptr;
        return v ? eng::ToJson(*v).dump() : "<none>";
    }
    std::vector<FlyTipPanel*> Tips() const {
        return world.engine->FindComponentsOfType<FlyTipPanel>();
    }
    size_t ShownInterstitials() const {
        return world.bridge->CallsTo("ShowInterstitialAdForTag").size();
    }

    // As a member it is built before the constructor body and destroyed after the destructor body,
    // so it is there when the body asks for the singletons.
    gametest::GameWorld world;
    GameApplication* app = nullptr;
    GameManager* gm = nullptr;
    // Number of events already handed out by Events().
    size_t seen = 0;
    int paid = 0;
};

// The interval here is 60 seconds and counts first from the start, then from the last ad shown. At
// 30 s nothing shows, at 61 s the first ad does, at 91 s it is too early again, and at 122 s the
// second one shows.
TEST_F(AdPacingTest, FinishInterstitialWaitsForTheRemoteIntervalFromAppStart) {
    world.Run(30);
    gm->ShowFinishInterstitialAd();
    EXPECT_EQ(ShownInterstitials(), 0u);
    EXPECT_TRUE(Events().empty());

    world.Run(31);
    gm->ShowFinishInterstitialAd();
    EXPECT_EQ(ShownInterstitials(), 1u);
    EXPECT_EQ(Events(), (std::vector<std::string>{"AdImpression", "interstitial"}));
    EXPECT_EQ(Param(Last(), "type"), "\"finish\"");
    EXPECT_EQ(Param(Last(), "action"), "\"start\"");

    world.Run(30);
    gm->ShowFinishInterstitialAd();
    EXPECT_EQ(ShownInterstitials(), 1u) << "60 s from the last one";
    world.Run(31);
    gm->ShowFinishInterstitialAd();
    EXPECT_EQ(ShownInterstitials(), 2u);
}

TEST_F(AdPacingTest, RemoteIntervalAndNoReadyInterstitial) {
    eng::RemoteSettings::LoadJson(R"({"InterstitialAd_FinishAd_intervaltime": 10})", "test");
    // Eleven seconds pass the remote interval of 10, though they would not pass the 60 that apply
    // without it.
    world.Run(11);
    Interstitial(false);
    gm->ShowFinishInterstitialAd();
    EXPECT_EQ(Events(), std::vector<std::string>{"interstitialFail"});
    EXPECT_EQ(Param(Last(), "network"), "\"ReachableViaCarrierDataNetwork\"");
    EXPECT_EQ(ShownInterstitials(), 0u) << "the facade asked, found none";

    Interstitial(true);
    // No time passes between the two requests, so this ad can show only if the failed one left the
    // interval untouched.
    gm->ShowFinishInterstitialAd();
    EXPECT_EQ(ShownInterstitials(), 1u) << "a failure does not start the interval";
}

TEST_F(AdPacingTest, NoFinishInterstitialWithinFortySecondsOfARewardedVideo) {
    // Gets past the interval counted from the start, so that only the video can hold the ad back.
    // It does so 20 s after the video and no longer does at 41 s.
    world.Run(100);
    gm->WatchVideo([&] { ++paid; }, "coins", nullptr);
    PlayVideo(true);
    ASSERT_EQ(paid, 1);
    world.Run(20);
    gm->ShowFinishInterstitialAd();
    EXPECT_EQ(ShownInterstitials(), 0u);
    world.Run(21);
    gm->ShowFinishInterstitialAd();
    EXPECT_EQ(ShownInterstitials(), 1u);
}

// The reward is paid when the video has ended, not when it is requested. The caller's extra
// parameters follow the type and action in the last event.
TEST_F(AdPacingTest, WatchedVideoPaysOnceWithItsEvents) {
    eng::AnalyticsParams extra;
    extra.Add("level", 3);
    gm->WatchVideo([&] { ++paid; }, "doubleCoins", &extra);
    EXPECT_EQ(paid, 0) << "nothing before the video";
    PlayVideo(true);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"rewardedVideoFinish", "AdImpression", "rewardedVideo"}));
    EXPECT_EQ(eng::ToJson(Last().params).dump(),
              R"({"type":"doubleCoins","action":"ok","level":3})");
    // A repeated hide callback must not pay the reward again.
    Message("callback_didHideAdWithTag");
    world.Run(3);
    EXPECT_EQ(paid, 1) << "one video, one payment";
    EXPECT_TRUE(Tips().empty());
}

// Closing early counts as a cancel: one event with that reason, no reward and no tip, since the
// player chose it.
TEST_F(AdPacingTest, SkippedVideoPaysNothingAndShowsNothing) {
    gm->WatchVideo([&] { ++paid; }, "coins", nullptr);
    PlayVideo(false);
    world.Run(3);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(Events(), std::vector<std::string>{"rewardedVideo"});
    EXPECT_EQ(eng::ToJson(Last().params).dump(), R"({"action":"fail","reason":"cancel"})");
    EXPECT_TRUE(Tips().empty());
}

// Only the type reported last is remembered. The requests run coins, coins, skin, coins: the
// second is not reported, but the fourth is, because skin replaced coins in between.
TEST_F(AdPacingTest, NoVideoShowsTheTipEveryTimeAndReportsOncePerType) {
    Rewarded(false);
    gm->WatchVideo([&] { ++paid; }, "coins", nullptr);
    EXPECT_EQ(Events(), std::vector<std::string>{"rewardedVideo"});
    EXPECT_EQ(
        eng::ToJson(Last().params).dump(),
        R"({"action":"fail","reason":"notready","network":"ReachableViaCarrierDataNetwork"})");
    gm->WatchVideo([&] { ++paid; }, "coins", nullptr);
    EXPECT_TRUE(Events().empty()) << "the same type again is not reported again";
    gm->WatchVideo([&] { ++paid; }, "skin", nullptr);
    EXPECT_EQ(Events(), std::vector<std::string>{"rewardedVideo"});
    gm->WatchVideo([&] { ++paid; }, "coins", nullptr);
    EXPECT_EQ(Events(), std::vector<std::string>{"rewardedVideo"}) << "another type came between";

    world.Frame();
    auto tips = Tips();
    ASSERT_EQ(tips.size(), 4u) << "a tip for every request";
    EXPECT_EQ(tips[0]->flyText->GetText(), "No video right now. Please try again in a moment!");
    EXPECT_EQ(paid, 0);
    world.Run(3);
    EXPECT_TRUE(Tips().empty()) << "each tip removes itself";
}

// With the switch on, the reward is paid at once although no video is ready, and the same three
// events are reported as for a watched one. In Chinese the switch has no effect and the request
// ends as not ready.
TEST_F(AdPacingTest, DevelopmentSwitchGrantsWithoutVideoExceptInChinese) {
    eng::RemoteSettings::LoadJson(R"({"IsDebugEnglishVideo": true})", "test");
    Rewarded(false);
    gm->WatchVideo([&] { ++paid; }, "coins", nullptr);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"rewardedVideoFinish", "AdImpression", "rewardedVideo"}));
    EXPECT_EQ(Param(Last(), "action"), "\"ok\"");
    EXPECT_EQ(world.bridge->CallsTo("ShowIncentivizedAdForTag").size(), 0u);

    eng::Language::SetOverride(eng::SystemLanguage::ChineseSimplified);
    // The language changes in the middle of the test, so the config is reset to have the tip come
    // from the Chinese table.
    ConfigManager::Reset();
    gm->WatchVideo([&] { ++paid; }, "coins", nullptr);
    // Still the one payment from the English half.
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(Events(), std::vector<std::string>{"rewardedVideo"});
    EXPECT_EQ(Param(Last(), "reason"), "\"notready\"");
    world.Frame();
    ASSERT_EQ(Tips().size(), 1u);
    EXPECT_EQ(Tips()[0]->flyText->GetText(), "暂时没有可播放的视频，请稍后再试～");
}

// The type passed to WatchVideo wins over a "type" among the extra parameters, while other extras
// such as level go through. The reward callback is null here, and the video is still reported.
TEST_F(AdPacingTest, SuccessParametersCannotRelabelTheVideo) {
    eng::AnalyticsParams extra;
    extra.Add("type", "spoofed").Add("level", 2);
    gm->WatchVideo(nullptr, "coins", &extra);
    PlayVideo(true);
    EXPECT_EQ(eng::ToJson(Last().params).dump(), R"({"type":"coins","action":"ok","level":2})");
}

}  // namespace
