#pragma once
// The phone implementation of the services facade: almost every operation is one
// synchronous call of a static method of the native class "com.vudeve.UBridge", by method
// name with Java-typed arguments; outcomes of ads and shares come back later as messages.
// On top of the plain calls it keeps the continuations of interstitials and rewarded videos
// and turns the native show, close and reward messages into one callback per ad.

#include "engine/platform/NativeBridge.h"
#include "game/services/VXApplication.h"

namespace crumble::VX {

class VXApplicationAndroidImp : public VXApplication {
public:
    static constexpr const char* BRIDGE_CLASS = "com.vudeve.UBridge";
    static constexpr const char* ACTIVITY_CLASS = "com.vudeve.AppActivity";
    // How long a closed rewarded video waits for its verdict by default.
    static constexpr float DEFAULT_REWARD_WAIT = 2.0f;

    VXApplicationAndroidImp();

    void ShowBanner(bool isTop, const std::string& tag) override;
    void ShowBanner(bool isTop) override;
    void ShowBannerNoRemote(bool isTop) override;
    void HideBanner() override;
    void ShowInterstitialAd(Callback completed) override;
    void ShowInterstitialAd() override;
    void ShowInterstitialAdForTag(const std::string& tag, Callback completed) override;
    void ShowInterstitialAdForTag(const std::string& tag) override;
    bool IsInterstitialAdAvailable() override;
    bool IsInterstitialAdAvailableForTag(const std::string& tag) override;
    void ShowStaticInterstitialAd(Callback completed) override;
    void ShowStaticInterstitialAd() override;
    void ShowStaticInterstitialAdForTag(const std::string& tag, Callback completed) override;
    void ShowStaticInterstitialAdForTag(const std::string& tag) override;
    bool IsStaticInterstitialAdAvailable() override;
    bool IsStaticInterstitialAdAvailableForTag(const std::string& tag) override;
    void ShowIncentivizedAd(RewardCallback completed, float maxWaitingtimeForRewards) override;
    void ShowIncentivizedAd(RewardCallback completed) override;
    void ShowIncentivizedAdForTag(const std::string& tag, RewardCallback completed,
                                  float maxWaitingtimeForRewards) override;
    void ShowIncentivizedAdForTag(const std::string& tag, RewardCallback completed) override;
    bool IsIncentivizedAdAvailable() override;
    bool IsIncentivizedAdAvailableForTag(const std::string& tag) override;
    void ShowGifAds(int x, int y, int rotate, float scale) override;
    void HideGifAds() override;

    void SendEmail(const std::string& subject, const std::string& recipients,
                   const std::string& emailBody) override;
    void QuitApp() override;
    void RateByUrl() override;
    void RateInGame() override;
    bool CanRateInGame() override;
    void TapticImpact(TapticImpactType tapticImpactType) override;
    using VXApplication::Share;
    void Share(const std::optional<std::string>& text, const std::string& imagePath) override;
    void FBShareText(const std::string& text, const std::string& hashTag,
                     ShareCallback shareCallback) override;
    using VXApplication::FBShareImage;
    void FBShareImage(const std::string& hashTag, const std::string& imagePath,
                      ShareCallback shareCallback) override;

    void KochavaCustomEvent(const std::string& eventName, const StringMap& parameters) override;
    void KochavaCustomEvent(const std::string& eventName, const std::string& key,
                            const std::string& value) override;
    void KochavaCustomEvent(const std::string& eventName) override;
    void KochavaAdViewEvent(const std::string& value) override;
    void AnalyticsCustom(const std::string& eventName, const AnalyticsMap* parameters) override;
    void AnalyticsCustom(const std::string& eventName, const std::string& key,
                         const AnyValue& value) override;
    void AnalyticsCustom(const std::string& eventName) override;
    void AnalyticsCustomSingleParam(const std::string& eventName,
                                    const AnyValue& parameter) override;
    void UmengLevelStart(const std::string& level) override;
    void UmengLevelFail(const std::string& level) override;
    void UmengLevelFail(const std::string& level, int score) override;
    void UmengLevelFinish(const std::string& level) override;
    void UmengLevelFinish(const std::string& level, int score) override;
    void UmengSetUserLevel(int levelNo) override;
    void ReYunTrackEvent(const std::string& eventName) override;
    void InitAvidlyAdConfigWithGameAccountId(const std::string& gameAccountId, bool completeTask,
                                             int isPaid, Callback callback) override;
    StringMap GetAvidlyAdConfigWithPlacementID(const std::string& placementID) override;

    void RegisterLocalNotification() override;
    void AddLocalNotification(const std::string& notifiText, float waitSecond) override;
    void ClearAllLocalNotifications() override;

    bool leaderboardSupported() override;
    void ReportScoreToLeaderboard(std::int64_t score, const std::string& boardId) override;
    bool ShowLeaderboard() override;
    bool ShowAchievements() override;
    bool ReportAchievement(std::int64_t score, const std::string& boardId) override;
    Channel channel() override;
    std::string udid() override;
    void Login() override;
    // Not supported on this side: each logs an error and answers false or "".
    bool FacebookHasAuthorized() override;
    std::string FacebookUserId() override;
    void FacebookLogin(LoginCallback callback) override;
    void FacebookLogout() override;

    bool IsNeedShowMoreGame() override;
    void MoreGameClick() override;
    bool IsNeedShowPrivacy() override;
    bool IsNeedShowFeedBack() override;
    void ShowPrivacy(PrivacyType privacyType) override;
    int GetSystemVersion() override;

    // Inspection (tests, dumps): the seconds a closed rewarded video still waits.
    float DelayCompleted() const { return _DelayCompleted; }
    void DumpState(nlohmann::json& out) const override;

protected:
    // Binds the native classes, then runs the facade's creation step.
    void OnCreate() override;

    // Handlers of the ad flows.
    void onInterstitialAdDidHideAd();
    void onStaticInterstitialAdDidHideAd();
    void onIncentivizedAdDidHideAd();
    void onIncentivizedAdDidCompleted();
    void onShowIncentivizedAdCompleted();

    eng::NativeClassHandle mJavaClassUBridge;
    eng::NativeClassHandle mJavaClassAppActivity;
    Callback _lastCompleteInterstitialAdCallback;
    Callback _lastCompleteStaticInterstitialAdCallback;
    float _DelayCompleted = 0;
    RewardCallback _lastCompleteIncentivizedADCallback;
};

}  // namespace crumble::VX
