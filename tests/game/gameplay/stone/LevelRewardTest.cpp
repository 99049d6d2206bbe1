// The result panel's coins from the player's side: the stars pay and fly to the counter, "x2"
// shows only while a video is ready and pays once, NEXT waits for the level-end interstitial.

#include <gtest/gtest.h>

#include "engine/particles/ParticleSystem.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/gameplay/stone/StoneTest.h"
#include "game/ui/CoinFlight.h"
#include "game/ui/CoinLayer.h"
#include "game/ui/FlyTipPanel.h"
#include "game/ui/HomePanel.h"
#include "game/ui/WinPanel.h"

using namespace crumble;

namespace {

// Wins a level through StoneWorld, then plays the ad service's part: the fake bridge answers
// whether an ad is ready, and posted messages report how it went.
class LevelReward : public ::testing::Test {
protected:
    stonetest::StoneWorld s;
    gametest::GameWorld& w = s.world;

    WinPanel* Panel() { return s.Scene()->winPanel.Get(); }
    eng::SceneObject* Double() { return Panel()->mDoubleBtn->Owner(); }
    // Reads the stored coins, 0 if none were ever saved. This is the paid amount, which may run
    // ahead of the number on the counter while coins are still flying.
    int Balance() { return eng::Prefs::GetInt(GameManager::COIN_STR, 0); }
    // The number on the result panel's counter.
    std::string Counter() {
        auto* layer = Panel()->Owner()->GetComponentInChildren<CoinLayer>(true);
        return layer ? layer->mCoinNumText->GetText() : "<no counter>";
    }
    // Changes only the bridge's answer. The panel notices when it next asks, so the tests let 1.1
    // seconds pass before they look at the button.
    void VideoReady(bool ready) { w.bridge->SetResult("IsIncentivizedAdAvailableForTag", ready); }
    // Delivers an ad callback the way the platform does, as a message to a named object, and runs
    // a frame after it.
    void Message(const char* method, const char* tag) {
        w.engine->PostMessage("__vxapplication__", method, tag);
        s.Frame();
    }
    // Plays out a whole video in order: shown, a second later completed or failed, then hidden.
    // The balance is checked after the last step.
    void EndVideo(bool watched) {
        Message("callback_didShowAdWithTag", "Rewarded");
        s.Seconds(1);
        Message(watched ? "callback_didCompleteAdWithTag" : "callback_didFailToCompleteAdWithTag",
                "Rewarded");
        Message("callback_didHideAdWithTag", "Rewarded");
    }
    // Counts requests to show a video, whether or not it was then watched to the end.
    size_t Videos() { return w.bridge->CallsTo("ShowIncentivizedAdForTag").size(); }
};

TEST_F(LevelReward, ThreeStarsPayThirtyCoinsThatFlyToTheCounter) {
    VideoReady(false);
    s.PlayToWin(1);
    EXPECT_EQ(Balance(), 30) << "banked when the result is known";
    auto* flight = Panel()->mCoinFlight.Get();
    ASSERT_NE(flight, nullptr);
    // Half a second in, the coins are still in the air; the further 2.5 seconds below let them
    // land before the counter is read.
    s.Seconds(0.5);
    int flying = 0;
    for (auto& f : flight->flights)
        if (f->currentParticleSystem->IsAlive()) ++flying;
    EXPECT_EQ(flying, 3) << "one flight from each lit star";
    s.Seconds(2.5);
    EXPECT_EQ(Counter(), "30");
    EXPECT_FALSE(Double()->ActiveSelf()) << "no video ready, no x2";
    EXPECT_TRUE(Panel()->mNextBtn->Owner()->ActiveInHierarchy());
    EXPECT_TRUE(Panel()->mRetryBtn->Owner()->ActiveInHierarchy());

    s.TapUi(Panel()->mNextBtn->Owner());
    s.Seconds(2);
    // The scene is looked up again after NEXT, so this is the counter of the newly loaded level,
    // not the one just left.
    auto* home = s.Scene()->homePanel->Owner()->GetComponentInChildren<CoinLayer>(true);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->mCoinNumText->GetText(), "30") << "the next level's home panel";
}

// The balance goes 30 after the win, 30 after the skipped video and 60 after the watched one. Both
// attempts count as requests, hence two videos for one payment.
TEST_F(LevelReward, DoubleShowsWhileAVideoIsReadyAndPaysOnce) {
    VideoReady(false);
    s.PlayToWin(1);
    s.Seconds(1);
    EXPECT_FALSE(Double()->ActiveSelf());
    VideoReady(true);
    s.Seconds(1.1);
    ASSERT_TRUE(Double()->ActiveInHierarchy()) << "a video came in";

    s.TapUi(Double());
    EXPECT_FALSE(Double()->ActiveSelf()) << "away while the video plays";
    EndVideo(false);
    EXPECT_EQ(Balance(), 30) << "skipped: nothing";
    s.Seconds(1.1);
    ASSERT_TRUE(Double()->ActiveInHierarchy()) << "the offer stays after a skip";

    s.TapUi(Double());
    EndVideo(true);
    EXPECT_EQ(Balance(), 60);
    EXPECT_EQ(Videos(), 2u);
    s.Seconds(2.5);
    EXPECT_EQ(Counter(), "60");
    EXPECT_FALSE(Double()->ActiveSelf()) << "paid once more: gone for good";
}

TEST_F(LevelReward, ATapThatFindsTheVideoGoneShowsTheTip) {
    s.PlayToWin(1);
    VideoReady(true);
    s.Seconds(1.1);
    ASSERT_TRUE(Double()->ActiveInHierarchy());
    // No frame runs between this and the tap, so the button is still up although the bridge would
    // now say no.
    VideoReady(false);  // gone since the panel last asked
    s.TapUi(Double());
    s.Frame();
    auto tips = w.engine->FindComponentsOfType<FlyTipPanel>();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0]->flyText->GetText(), "No video right now. Please try again in a moment!");
    EXPECT_EQ(Balance(), 30);
    s.Seconds(1.1);
    EXPECT_FALSE(Double()->ActiveSelf());
}

// NEXT is tapped before any callback of the video arrives, so the reward comes in when the panel
// that asked for it has gone with its scene. It must still reach the balance and the new home
// panel.
TEST_F(LevelReward, AVideoThatEndsAfterNextStillPaysOnce) {
    VideoReady(true);
    s.PlayToWin(1);
    s.Seconds(1.1);
    s.TapUi(Double());
    s.TapUi(Panel()->mNextBtn->Owner());
    s.Seconds(2);
    ASSERT_EQ(s.Scene()->currentLevelNo, 2) << "the next level loaded under the video";
    EndVideo(true);
    EXPECT_EQ(Balance(), 60);
    auto* home = s.Scene()->homePanel->Owner()->GetComponentInChildren<CoinLayer>(true);
    s.Seconds(2);
    EXPECT_EQ(home->mCoinNumText->GetText(), "60");
    EXPECT_EQ(Videos(), 1u);
}

TEST_F(LevelReward, NextWaitsForTheIntervalsInterstitialToClose) {
    w.bridge->SetResult("IsInterstitialAdAvailableForTag", true);
    VideoReady(false);
    s.PlayToWin(1);
    // Lets more than a minute go by before NEXT, after which the tap must ask for an interstitial.
    s.Seconds(61);
    // A handle: the next level's controller may take the same address.
    eng::Handle<StoneScene> before(s.Scene());
    s.TapUi(Panel()->mNextBtn->Owner());
    EXPECT_EQ(w.bridge->CallsTo("ShowInterstitialAdForTag").size(), 1u);
    Message("callback_didShowAdWithTag", "Interstitial");
    s.Seconds(4);
    EXPECT_TRUE(before) << "the level waits for the ad";
    // The stage is already stored while the ad is up; only loading the next level waits.
    EXPECT_EQ(eng::Prefs::GetInt("StageLevel", 0), 2);
    Message("callback_didHideAdWithTag", "Interstitial");
    s.Seconds(2);
    // The old scene may go only after the hide message; two seconds are enough for the next one to
    // load.
    EXPECT_FALSE(before);
    EXPECT_EQ(s.Scene()->currentLevelNo, 2);
}

}  // namespace
