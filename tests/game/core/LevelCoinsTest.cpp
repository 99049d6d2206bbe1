// What a finished level pays: coins by its stars from the gold table, once per result, and
// once more for a rewarded video watched to the end, whatever happens to the scene meanwhile.
// And the level-end interstitial's continuation: the next level waits for the ad to close.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "game/config/ConfigManager.h"
#include "game/config/GoldTemplate.h"
#include "game/core/GameApplication.h"
#include "game/core/GameManager.h"
#include "game/core/GameTest.h"
#include "game/ui/FlyTipPanel.h"

using namespace crumble;

namespace {

// Plays a finished level's coin pay and ads against a fresh world, where the test takes the
// phone's part. BeginLevelResult opens a result, PayLevelStars pays into it, and
// WatchVideoForDoubleCoins asks for a video whose outcome comes back as posted messages. The
// bridge answers whether an ad is ready and records which ones were asked for. Outcomes are read
// from the return values, the stored balance, the change events and the callbacks. Time moves only
// through Run and Frame, so a delayed effect needs one of them before it can be checked.
struct LevelCoinsTest : ::testing::Test {
    LevelCoinsTest() {
        eng::Language::SetOverride(eng::SystemLanguage::English);
        ConfigManager::Reset();
        // The world member is already built when this body runs, so the statics were reset and the
        // engine exists before either instance is fetched.
        app = GameApplication::Instance();
        gm = GameManager::Instance();
        auto* canvas = eng::SceneObject::Create("Canvas");
        canvas->AddComponent<eng::Canvas>();
        gm->OnCoinChange.Subscribe(this, &LevelCoinsTest::Heard);
        // Both kinds of ad start out ready; a test that needs the opposite switches it off itself.
        Rewarded(true);
        Interstitial(true);
    }
    ~LevelCoinsTest() override {
        // The body runs before the members are destroyed, so the world is still up while the
        // language and the config are put back.
        eng::Language::SetOverride(std::nullopt);
        ConfigManager::Reset();
    }
    void Heard(bool smooth) { heard.push_back(smooth); }
    void Rewarded(bool ready) { world.bridge->SetResult("IsIncentivizedAdAvailableForTag", ready); }
    void Interstitial(bool ready) {
        world.bridge->SetResult("IsInterstitialAdAvailableForTag", ready);
    }
    // The frame after the post lets a test check the effect as soon as this returns. The tag says
    // which kind of ad the message is about, so interstitial tests must pass their own.
    void Message(const char* method, const char* tag = "Rewarded") {
        world.engine->PostMessage("__vxapplication__", method, tag);
        world.Frame();
    }
    // The phone's side of a rewarded video: it shows, then ends watched or closed early.
    void PlayVideo(bool toTheEnd) {
        Message("callback_didShowAdWithTag");
        world.Run(1);
        // The verdict comes before the hide message, so the game learns whether the video was
        // watched while it is still up.
        Message(toTheEnd ? "callback_didCompleteAdWithTag" : "callback_didFailToCompleteAdWithTag");
        Message("callback_didHideAdWithTag");
        world.Run(0.1);
    }
    // The default of -1 tells a balance that was never saved from a saved zero.
    int Stored() const { return eng::Prefs::GetInt(GameManager::COIN_STR, -1); }
    size_t VideosAsked() const { return world.bridge->CallsTo("ShowIncentivizedAdForTag").size(); }

    // Declared first, so it is built before the other members and destroyed after them.
    gametest::GameWorld world;
    GameApplication* app = nullptr;
    GameManager* gm = nullptr;
    std::vector<bool> heard;
    // Callbacks add to this instead of setting it, so a reward reported twice would show as 60
    // where 30 is expected.
    int paidTo = 0;
};

TEST_F(LevelCoinsTest, StarsPayTheTableRowOncePerResult) {
    struct Case {
        int stars, coins;
    } cases[] = {{0, 0}, {1, 10}, {2, 20}, {3, 30}};
    for (auto c : cases) EXPECT_EQ(GameManager::CoinsForStars(c.stars), c.coins) << c.stars;

    int result = gm->BeginLevelResult();
    // The 1.5 is the flight time in seconds: the balance rises at once, but the change event waits
    // for it, which is why the run below lasts 1.6.
    EXPECT_EQ(gm->PayLevelStars(result, 1, 1.5f), 10);
    EXPECT_EQ(Stored(), 10) << "banked at once: a quit while the coins fly keeps them";
    EXPECT_TRUE(heard.empty()) << "the counter hears of them as they land";
    world.Run(1.6);
    EXPECT_EQ(heard, std::vector<bool>{true});

    // Pay is topped up to the table's amount for the new count: three stars are worth 30, 10 were
    // already paid, so 20 follow.
    EXPECT_EQ(gm->PayLevelStars(result, 3, 0), 20) << "a later, higher count pays the rest";
    EXPECT_EQ(gm->PayLevelStars(result, 3, 0), 0) << "the same stars again pay nothing";
    // A lower count pays nothing and takes nothing back; the result stays at 30.
    EXPECT_EQ(gm->PayLevelStars(result, 2, 0), 0);
    EXPECT_EQ(gm->LevelCoinsPaid(result), 30);
    EXPECT_EQ(gm->GetCurrentCoin(), 30);

    // Opening a result closes the one before it, so a late call with the old number cannot pay
    // again.
    int next = gm->BeginLevelResult();
    EXPECT_EQ(gm->PayLevelStars(result, 3, 0), 0) << "an old result is closed";
    EXPECT_EQ(gm->LevelCoinsPaid(next), 0);
    EXPECT_FALSE(gm->CanDoubleLevelCoins(next)) << "nothing paid, nothing to double";
    EXPECT_EQ(gm->PayLevelStars(next, 2, 0), 20);
    // 30 from the first result and 20 from the second.
    EXPECT_EQ(Stored(), 50);
}

TEST_F(LevelCoinsTest, TheTableTunesThePayAndABadRowPaysNothing) {
    // Rows are parted by %-% and cells by %^%, so this table holds 15 for one star, -5 for two, a
    // word for three, and no row for four.
    GoldTemplate::SetSerializeCsv("stars:1%^%15%-%stars:2%^%-5%-%stars:3%^%lots");
    EXPECT_EQ(GameManager::CoinsForStars(1), 15);
    EXPECT_EQ(GameManager::CoinsForStars(2), 0) << "a negative pay is refused";
    EXPECT_EQ(GameManager::CoinsForStars(3), 0) << "not a number";
    EXPECT_EQ(GameManager::CoinsForStars(4), 0) << "no row";
    int result = gm->BeginLevelResult();
    EXPECT_EQ(gm->PayLevelStars(result, 4, 0), 0);
    EXPECT_EQ(gm->GetCurrentCoin(), 0);
}

TEST_F(LevelCoinsTest, AWatchedVideoPaysTheLevelsCoinsOnceMore) {
    int result = gm->BeginLevelResult();
    gm->PayLevelStars(result, 3, 0);
    ASSERT_TRUE(gm->CanDoubleLevelCoins(result));
    // True means that the request was taken; the coins come only with the completion message.
    EXPECT_TRUE(gm->WatchVideoForDoubleCoins(
        result, [&](int coins) { paidTo += coins; }, 0));
    EXPECT_FALSE(gm->WatchVideoForDoubleCoins(
        result, [&](int coins) { paidTo += coins; }, 0))
        << "a second tap before the video shows";
    EXPECT_EQ(VideosAsked(), 1u);
    PlayVideo(true);
    EXPECT_EQ(paidTo, 30);
    EXPECT_EQ(Stored(), 60);
    EXPECT_FALSE(gm->CanDoubleLevelCoins(result));
    EXPECT_FALSE(gm->WatchVideoForDoubleCoins(result, nullptr, 0)) << "paid once more, closed";
    // A stray completion from the phone's side pays nothing more.
    Message("callback_didCompleteAdWithTag");
    Message("callback_didHideAdWithTag");
    world.Run(3);
    EXPECT_EQ(Stored(), 60);
    EXPECT_EQ(VideosAsked(), 1u);
    // The report must be the latest event, so this also shows that the stray messages above added
    // none after it.
    auto& last = world.analytics->Events().back();
    EXPECT_EQ(last.name, "rewardedVideo");
    // The coin field carries the bonus of 30, not the new balance of 60.
    EXPECT_EQ(eng::ToJson(last.params).dump(),
              R"({"type":"doubleCoins","action":"ok","level":1,"coin":30})");
    auto native = world.bridge->CallsTo("AnalyticsCustom");
    ASSERT_FALSE(native.empty());
    EXPECT_EQ(native.back().args[0], eng::JValue("rewardedVideo"));
    // The native call gets the same parameters flattened into one comma-separated text, each name
    // followed by its value.
    EXPECT_EQ(native.back().args[1], eng::JValue("type,doubleCoins,action,ok,level,1,coin,30"))
        << "the native sink too";
}

TEST_F(LevelCoinsTest, NoRewardPaysNothingAndKeepsTheOfferOpen) {
    int result = gm->BeginLevelResult();
    gm->PayLevelStars(result, 2, 0);
    // Each round below ends without a reward and must leave the offer open, so the same request is
    // made again and has to be accepted.
    auto watch = [&] {
        return gm->WatchVideoForDoubleCoins(
            result, [&](int coins) { paidTo += coins; }, 0);
    };

    ASSERT_TRUE(watch());
    PlayVideo(false);  // closed early
    EXPECT_EQ(paidTo, 0);
    EXPECT_EQ(Stored(), 20);

    ASSERT_TRUE(watch()) << "a skipped video leaves the offer open";
    // The phone reports a video, then cannot play it: fail and close at once.
    Message("callback_didFailToCompleteAdWithTag");
    // No show message came first, so the failure has to be handled without one.
    Message("callback_didHideAdWithTag");
    world.Run(3);
    EXPECT_EQ(paidTo, 0);

    Rewarded(false);
    // Still true with no video ready: the request is answered with a tip panel instead of a
    // refusal.
    ASSERT_TRUE(watch());
    world.Frame();
    EXPECT_EQ(world.engine->FindComponentsOfType<FlyTipPanel>().size(), 1u) << "tips:noad";
    EXPECT_EQ(paidTo, 0);
    EXPECT_EQ(Stored(), 20);

    Rewarded(true);
    ASSERT_TRUE(watch());
    PlayVideo(true);
    EXPECT_EQ(paidTo, 20);
    // The 20 for two stars, paid once more after three rounds that paid nothing.
    EXPECT_EQ(Stored(), 40);
}

TEST_F(LevelCoinsTest, AVideoThatOutlivesItsSceneStillPaysOnce) {
    int result = gm->BeginLevelResult();
    gm->PayLevelStars(result, 3, 0);
    // The panel that asked goes with its scene while the video plays; the next level's result
    // opens before the video ends.
    auto* panel = eng::SceneObject::Create("WinPanel");
    // The handle turns false once its object is destroyed, so the callback can test it after the
    // scene has gone; a plain pointer would dangle.
    eng::Handle<eng::SceneObject> asker(panel);
    ASSERT_TRUE(gm->WatchVideoForDoubleCoins(
        result,
        [&, asker](int coins) {
            if (asker) paidTo += coins;
        },
        0));
    world.engine->Scenes().LoadSceneNow("LoadingBlankScene");
    world.Frame();
    ASSERT_FALSE(asker);
    int next = gm->BeginLevelResult();
    gm->PayLevelStars(next, 1, 0);
    // This result has been paid 10 and could be doubled, but the video asked for by the old result
    // is still pending.
    EXPECT_FALSE(gm->CanDoubleLevelCoins(next)) << "one video at a time";
    PlayVideo(true);
    // The bonus follows the result that asked, 30, and not the open one, which would have given
    // 10.
    EXPECT_EQ(Stored(), 30 + 10 + 30) << "the old result's coins, once more";
    EXPECT_EQ(paidTo, 0) << "nobody left to show the flight";
    EXPECT_TRUE(gm->CanDoubleLevelCoins(next)) << "the new result has its own offer";
}

TEST_F(LevelCoinsTest, NextLevelWaitsForTheInterstitialToClose) {
    int loads = 0;
    auto next = [&] { ++loads; };
    world.Run(30);
    gm->ShowFinishInterstitialAd(next);
    EXPECT_EQ(loads, 1) << "within the interval from start: at once";

    // Together with the 30 seconds above this makes 61 since the start, enough for an ad to be
    // due.
    world.Run(31);
    gm->ShowFinishInterstitialAd(next);
    EXPECT_EQ(world.bridge->CallsTo("ShowInterstitialAdForTag").size(), 1u);
    EXPECT_EQ(loads, 1) << "not while the ad is up";
    Message("callback_didShowAdWithTag", "Interstitial");
    world.Run(5);
    EXPECT_EQ(loads, 1);
    Message("callback_didHideAdWithTag", "Interstitial");
    // The hide message alone releases the continuation; the show message and the five seconds
    // after it did not.
    EXPECT_EQ(loads, 2);

    world.Run(61);
    Interstitial(false);
    gm->ShowFinishInterstitialAd(next);
    EXPECT_EQ(loads, 3) << "due, none ready: at once";

    // A watched video holds the next interstitial back for 40 s.
    int result = gm->BeginLevelResult();
    gm->PayLevelStars(result, 1, 0);
    gm->WatchVideoForDoubleCoins(result, nullptr, 0);
    PlayVideo(true);
    // Made ready again so that a missing ad cannot be the reason why none is shown below.
    Interstitial(true);
    world.Run(20);
    gm->ShowFinishInterstitialAd(next);
    EXPECT_EQ(loads, 4);
    // Still the one call from earlier: the continuation ran at once because only about 20 of the
    // 40 seconds had passed.
    EXPECT_EQ(world.bridge->CallsTo("ShowInterstitialAdForTag").size(), 1u);
}

}  // namespace
