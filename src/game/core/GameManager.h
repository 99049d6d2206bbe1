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

#include "game/core/EventDelegates.h"
#include "game/core/Singleton.h"
#include "game/services/VXApplication.h"

namespace crumble {

class GameManager : public Singleton<GameManager> {
    ENG_COMPONENT(GameManager)
public:
    static constexpr const char* COIN_STR = "coin";
    static constexpr const char* COIN_SHOW_FORMAT_STR = "{0:N0}";
    static constexpr const char* LEVEL_STR = "StageLevel";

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

    // ---- ad pacing ---------------------------------------------------------------------
    static constexpr const char* FINISH_INTERVAL_KEY = "InterstitialAd_FinishAd_intervaltime";
    static constexpr int FINISH_INTERVAL_DEFAULT = 60;
    static constexpr const char* DEBUG_VIDEO_KEY = "IsDebugEnglishVideo";
    static constexpr const char* NO_AD_TIP_KEY = "tips:noad";

    // Shows an interstitial after a finished level when the pacing allows it.
    void ShowFinishInterstitialAd();
    // Offers a rewarded video; `callback` runs once the reward is earned. `videoType` names
    // the reward in analytics, `successParam` (may be none) adds entries to the success
    // event; `rewardNum` is accepted and not used.
    void WatchVideo(std::function<void()> callback, const std::string& videoType,
                    const VX::AnalyticsMap* successParam, const std::string& rewardNum = "");
    // Records the end of a rewarded video (analytics and the interstitial cool-down).
    void RewardVideoFinish();

    // Real seconds since app start when the last finish interstitial was shown.
    float FinishInterstitialAdIntervalTime = 0;
    // No finish interstitial this long after a rewarded video ended.
    float InterstitialAdCoolDownTime = 40;
    float LastRewardVideoEndTime = std::numeric_limits<float>::lowest();
    // The video type of the last "not ready" failure that was reported.
    std::string lastFailVideoType;

    void DumpState(nlohmann::json& out) const override;

protected:
    void OnUpdate() override;
    void OnLateUpdate() override;
};

// "{0:N0}": whole number with "," between groups of three digits.
std::string FormatN0(long long value);

}  // namespace crumble
