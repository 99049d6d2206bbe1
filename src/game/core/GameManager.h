#pragma once
// The player's progress between runs: the stage number (which level comes next) and the
// coin balance, both in the preference store and cached after the first read. Coin changes
// are announced through OnCoinChange. Every frame it also watches the back key (quits the
// app) and the development key F5 (to the developer scene, where no level reloads itself).
//
// It also paces the two ads that belong to the game: an interstitial after a finished level
// (not within the remote interval of the last one, default 60 s from app start, nor within
// 40 s after a rewarded video) and the rewarded video, which pays only when watched to the
// end. Every step goes out as an analytics event on both sinks. The pacing state lives for
// the run and is not saved.

#include <functional>
#include <limits>
#include <string>

#include "game/EventDelegates.h"
#include "game/core/Singleton.h"
#include "game/services/VXApplication.h"

namespace crumble {

class GameManager : public Singleton<GameManager> {
    ENG_COMPONENT(GameManager)
public:
    static constexpr const char* COIN_STR = "coin";
    static constexpr const char* COIN_SHOW_FORMAT_STR = "{0:N0}";
    static constexpr const char* LEVEL_STR = "StageLevel";
    // Shows a short tip that flies away (the panels set it: game/ui/FlyTipPanel).
    static inline void (*showTip)(const std::string& text) = nullptr;

    // The balance, read lazily.
    int GetCurrentCoin();
    // The balance with group separators ("12,345").
    std::string GetShowCurrentCoin();
    static std::string GetShowCoin(int coin);
    // Adds (or, negative, removes) coins, stores them and raises OnCoinChange(isSmooth).
    void AddCoin(int addCoin, bool isSmooth);
    // AddCoin(addCoin, true) after delayTime seconds.
    void AddCoinDelaySmooth(int addCoin, float delayTime);
    // Raises OnCoinChange(isSmooth) only.
    void RefreshCoin(bool isSmooth);
    // Spends when the balance suffices (raising OnCoinChange(false)); false otherwise.
    bool UseCoin(int useCoin);
    // The stage number, read lazily (1 on a first run).
    int GetCurrentStageLevel();
    // Stage number plus one, stored.
    void AddStageLevel();

    int currentCoin = -1;
    ED_Void_B OnCoinChange;
    int currentStageLevel = -1;

    // ---- the level in play ---------------------------------------------------------------
    // "StageLevel" always names the stage the next level scene opens. A win is kept the
    // moment its result is known (a phone app is often closed on its result panel), so the
    // stored stage then already names the next one; NEXT only loads it, and RETRY asks for
    // the level just won once more.
    struct LevelToOpen {
        int stage = 1;
        int layout = 0;  // 0: the stage's own layout (or a random one past the last)
    };
    // What the next level scene builds: the stored stage, or the level asked for by
    // ReplayLevelInPlay. Take consumes the replay request; Peek (for reading ahead) does not.
    LevelToOpen TakeLevelToOpen();
    LevelToOpen PeekLevelToOpen();
    // The level scene built `stage` with `layout`: its result belongs to them.
    void SetLevelInPlay(int stage, int layout);
    // The stage of the level in play (the stored stage before any level was built).
    int StageInPlay();
    // The stored stage moves past the level in play (at a win, and at NEXT): once per
    // level, and never back.
    void PassLevelInPlay();
    // Whether the stored stage has moved past the level in play.
    bool LevelPassed() const { return mPassed; }
    // The next level scene builds the level in play again, its stage and layout.
    void ReplayLevelInPlay();

    // ---- ad pacing ---------------------------------------------------------------------
    static constexpr const char* FINISH_INTERVAL_KEY = "InterstitialAd_FinishAd_intervaltime";
    static constexpr int FINISH_INTERVAL_DEFAULT = 60;
    static constexpr const char* DEBUG_VIDEO_KEY = "IsDebugEnglishVideo";
    static constexpr const char* NO_AD_TIP_KEY = "tips:noad";

    // Shows an interstitial after a finished level when the pacing allows it.
    void ShowFinishInterstitialAd();
    // The same; `whenClosed` runs once: when the ad has closed, or at once when none shows.
    void ShowFinishInterstitialAd(std::function<void()> whenClosed);
    // Offers a rewarded video; `callback` runs once the reward is earned. `videoType` names
    // the reward in analytics, `successParam` (may be none) adds entries to the success
    // event; `rewardNum` is accepted and not used. `noReward` (optional) runs when the request
    // ends without one: the video closed early or failed, or none was ready.
    void WatchVideo(std::function<void()> callback, const std::string& videoType,
                    const VX::AnalyticsMap* successParam, const std::string& rewardNum = "",
                    std::function<void()> noReward = {});
    // Records the end of a rewarded video (analytics and the interstitial cool-down).
    void RewardVideoFinish();

    // Real seconds since app start when the last finish interstitial was shown.
    float FinishInterstitialAdIntervalTime = 0;
    // No finish interstitial this long after a rewarded video ended.
    float InterstitialAdCoolDownTime = 40;
    float LastRewardVideoEndTime = std::numeric_limits<float>::lowest();
    // The video type of the last "not ready" failure that was reported.
    std::string lastFailVideoType;

    // ---- coins for a finished level -----------------------------------------------------
    // A won level pays by its stars (GoldTemplate rows "stars:1" to "stars:3"), and once more
    // for a rewarded video watched to the end. The offer lives here, not on the result panel:
    // a video that ends after its scene has gone still pays, and only once.
    static constexpr const char* STAR_COINS_KEY = "stars";
    static constexpr const char* DOUBLE_VIDEO_TYPE = "doubleCoins";
    // Coins a result of `stars` pays; 0 for none (and, logged, for a star count with no row).
    static int CoinsForStars(int stars);
    // Adds and stores coins at once (a quit while they fly keeps them); the counters hear of
    // it after `showAfter` seconds and count up as the coins land.
    void AddCoinShowLater(int addCoin, float showAfter);
    // A new level result: closes the last one's offer. Returns the new result's id.
    int BeginLevelResult();
    // Pays result `result` up to what `stars` earn (a later, higher count pays the
    // difference). Returns the coins added now.
    int PayLevelStars(int result, int stars, float showAfter);
    // Coins result `result` has paid (0 for any result but the last).
    int LevelCoinsPaid(int result) const;
    // Whether a video may still double result `result`: it paid, was not doubled, and no
    // video for it is on screen.
    bool CanDoubleLevelCoins(int result) const;
    // Asks for the video that pays result `result`'s coins once more; `onPaid(coins)` runs
    // when it did (after the coins were stored). False when the offer is not open.
    bool WatchVideoForDoubleCoins(int result, std::function<void(int coins)> onPaid,
                                  float showAfter);

    void DumpState(nlohmann::json& out) const override;

protected:
    void OnUpdate() override;
    void OnLateUpdate() override;

private:
    int mStageInPlay = 0;  // 0: no level built yet
    int mLayoutInPlay = 0;
    bool mPassed = false;
    bool mReplay = false;        // the next level scene builds the level in play again
    int mLevelResult = 0;        // id of the last level result
    int mLevelCoins = 0;         // coins it paid
    bool mLevelDoubled = false;  // a video paid them once more
    bool mDoubleVideoShowing = false;
};

// "{0:N0}": whole number with "," between groups of three digits.
std::string FormatN0(long long value);

}  // namespace crumble
