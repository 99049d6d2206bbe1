#pragma once
// The platform services facade: one scene component through which the game reaches every
// service of the operating system or the app's native side (ads, analytics, reminders,
// share, rating, leaderboard, pages, channel, vibration, quitting). It declares the whole
// vocabulary as virtual operations, with defaults for some, and owns the state and events
// that the native side drives through its callback messages, which arrive by method name
// on the object "__vxapplication__" with one string argument (main thread).
//
// Hierarchy: VXApplication -> VXApplicationAndroidImp -> VXApplicationImp -> GameApplication.
// Exactly one exists in a run; reach it as GameApplication::Instance().

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/platform/Analytics.h"
#include "game/EventDelegates.h"

namespace eng {
class Texture2D;
}

namespace crumble::VX {

// Parameters of a custom event: ordered, typed values (strings, ints, floats, bools; an
// enumeration travels by its name as a string).
using AnalyticsMap = eng::AnalyticsParams;
using AnyValue = eng::AnalyticsValue;
using StringMap = std::map<std::string, std::string>;

class VXApplication : public eng::Component {
public:
    enum class TapticImpactType : std::int32_t { Light = 0, Medium = 1, Heavy = 2 };
    enum class Channel : std::int32_t {
        ios_appstore = 0,
        android_googleplay = 1,
        oppo = 2,
        vivo = 3,
        m4399 = 4,
        lumora = 5,
        oppo_mini = 6,
        unknown = 7
    };
    enum class PrivacyType : std::int32_t { Privacy = 1, Rules = 2, Feedback = 3 };

    using Callback = std::function<void()>;
    using RewardCallback = std::function<void(bool)>;
    using ShareCallback = std::function<void(const std::string&)>;
    using LoginCallback = std::function<void(bool, const std::string&)>;

    // The name native messages are addressed to.
    static constexpr const char* OBJECT_NAME = "__vxapplication__";

    VXApplication();

    // ---- events raised by native messages ----------------------------------------------
    ED_Void onBannerWasClicked;
    ED_Void onADWasClicked;
    ED_Void onDidShowAd;
    ED_Void onDidHideAd;
    ED_Void onDidCompleteAdRewards;
    ED_Void onDidCompleteAdRewardsFailed;
    eng::Action<bool, const std::string&> onFacebookLogin;
    ED_Void onInstallShortcutSuccess;

    // Whether the rewarded video showing (or shown last) paid out.
    bool HasGettedADRewards() const { return mHasGettedADRewards; }
    void SetHasGettedADRewards(bool v) { mHasGettedADRewards = v; }
    // Remote switches, read once at creation.
    bool CanAdsByRemote = true;
    bool CanShowBannerRemote = false;
    // Result callback of the share started last; never cleared.
    ShareCallback mShareCallback;

    // ---- banner, interstitial, rewarded ------------------------------------------------
    virtual void ShowBanner(bool isTop, const std::string& tag) = 0;
    virtual void ShowBanner(bool isTop) = 0;
    virtual void ShowBannerNoRemote(bool isTop) = 0;
    virtual void HideBanner() = 0;
    virtual void ShowInterstitialAd(Callback completed) = 0;
    virtual void ShowInterstitialAd() = 0;
    virtual void ShowInterstitialAdForTag(const std::string& tag, Callback completed) = 0;
    virtual void ShowInterstitialAdForTag(const std::string& tag) = 0;
    virtual bool IsInterstitialAdAvailable() = 0;
    virtual bool IsInterstitialAdAvailableForTag(const std::string& tag) = 0;
    virtual void ShowStaticInterstitialAd(Callback completed) = 0;
    virtual void ShowStaticInterstitialAd() = 0;
    virtual void ShowStaticInterstitialAdForTag(const std::string& tag, Callback completed) = 0;
    virtual void ShowStaticInterstitialAdForTag(const std::string& tag) = 0;
    virtual bool IsStaticInterstitialAdAvailable() = 0;
    virtual bool IsStaticInterstitialAdAvailableForTag(const std::string& tag) = 0;
    virtual void ShowIncentivizedAd(RewardCallback completed, float maxWaitingtimeForRewards) = 0;
    virtual void ShowIncentivizedAd(RewardCallback completed) = 0;
    virtual void ShowIncentivizedAdForTag(const std::string& tag, RewardCallback completed,
                                          float maxWaitingtimeForRewards) = 0;
    virtual void ShowIncentivizedAdForTag(const std::string& tag, RewardCallback completed) = 0;
    virtual bool IsIncentivizedAdAvailable() = 0;
    virtual bool IsIncentivizedAdAvailableForTag(const std::string& tag) = 0;
    virtual bool IsNativeAdAvailable() { return true; }
    virtual std::string LoadNativeAdInfo() { return ""; }
    virtual void ClickNativeAd(const std::string& /*adId*/) {}
    virtual void ShowGifAds(int /*x*/, int /*y*/, int /*rotate*/, float /*scale*/) {}
    virtual void HideGifAds() {}

    // ---- app, rating, vibration, sharing -----------------------------------------------
    virtual void SendEmail(const std::string& subject, const std::string& recipients,
                           const std::string& emailBody) = 0;
    virtual void QuitApp() = 0;
    virtual void RateByUrl() = 0;
    virtual void RateInGame() = 0;
    virtual bool CanRateInGame() = 0;
    virtual void TapticImpact(TapticImpactType tapticImpactType) = 0;
    virtual void Share(const std::optional<std::string>& text, const std::string& imagePath) = 0;
    virtual void FBShareText(const std::string& text, const std::string& hashTag,
                             ShareCallback shareCallback) = 0;
    virtual void FBShareImage(const std::string& hashTag, const std::string& imagePath,
                              ShareCallback shareCallback) = 0;
    // Share(none, imagePath).
    void Share(const std::string& imagePath) { Share(std::nullopt, imagePath); }
    // Saves `image` as a PNG at ShareImagePath() (replacing an earlier one; the file stays
    // after the share) and shares that file. No image, or a file that cannot be written,
    // shares nothing (logged): the player would otherwise send an old or missing picture.
    void Share(const std::optional<std::string>& text, const eng::Texture2D* image);
    void Share(const eng::Texture2D* image) { Share(std::nullopt, image); }
    void FBShareImage(const std::string& hashTag, const eng::Texture2D* image,
                      ShareCallback shareCallback);
    // The persistent-data directory + "/temp_share_image.png".
    static std::string ShareImagePath();

    // ---- analytics ---------------------------------------------------------------------
    virtual void KochavaCustomEvent(const std::string& eventName, const StringMap& parameters) = 0;
    virtual void KochavaCustomEvent(const std::string& eventName, const std::string& key,
                                    const std::string& value) = 0;
    virtual void KochavaCustomEvent(const std::string& eventName) = 0;
    virtual void KochavaAdViewEvent(const std::string& value) = 0;
    // `parameters` may be none (nullptr), which is not the same as an empty map.
    virtual void AnalyticsCustom(const std::string& eventName, const AnalyticsMap* parameters) = 0;
    virtual void AnalyticsCustom(const std::string& eventName, const std::string& key,
                                 const AnyValue& value) = 0;
    virtual void AnalyticsCustom(const std::string& eventName) = 0;
    virtual void AnalyticsCustomSingleParam(const std::string& eventName,
                                            const AnyValue& parameter) = 0;
    virtual void UmengLevelStart(const std::string& /*level*/) {}
    virtual void UmengLevelFail(const std::string& /*level*/) {}
    virtual void UmengLevelFail(const std::string& /*level*/, int /*score*/) {}
    virtual void UmengLevelFinish(const std::string& /*level*/) {}
    virtual void UmengLevelFinish(const std::string& /*level*/, int /*score*/) {}
    virtual void UmengSetUserLevel(int /*levelNo*/) {}
    virtual void GameLoad(const std::string& /*step*/) {}
    virtual void HeEventTrack(const std::string& /*eventName*/,
                              const AnalyticsMap& /*parameters*/) {}
    virtual void ReYunTrackEvent(const std::string& /*eventName*/) {}
    virtual void InitAvidlyAdConfigWithGameAccountId(const std::string& gameAccountId,
                                                     bool completeTask, int isPaid,
                                                     Callback callback) = 0;
    virtual StringMap GetAvidlyAdConfigWithPlacementID(const std::string& placementID) = 0;

    // The game's one entry for custom events: the engine's analytics service, then the
    // native side through AnalyticsCustom, with the same map (none stays none).
    void EngineAnalyticsCustom(const std::string& eventName, const AnalyticsMap* parameters);
    void EngineAnalyticsCustom(const std::string& eventName, const AnalyticsMap& parameters) {
        EngineAnalyticsCustom(eventName, &parameters);
    }
    void EngineAnalyticsCustom(const std::string& eventName, const std::string& key,
                               const AnyValue& value);
    void EngineAnalyticsCustom(const std::string& eventName);

    // ---- notifications -----------------------------------------------------------------
    virtual void RegisterLocalNotification() = 0;
    virtual void AddLocalNotification(const std::string& notifiText, float waitSecond) = 0;
    virtual void ClearAllLocalNotifications() = 0;

    // The return reminders, scheduled when the app loses focus: one for the next day
    // (`morrowMsg`), three at 12:15 on days 3, 5 and 7 (`day357Msg`) and three at 18:15 on
    // days 4, 6 and 8 (`day468Msg`), counting the day of leaving as day 1; before 06:00
    // the night still belongs to the previous day. Each text holds alternatives separated by
    // "|||"; every reminder picks one afresh.
    void AddCommonLocalNotifications(const std::string& morrowMsg, const std::string& day357Msg,
                                     const std::string& day468Msg);
    // One of the "|||"-separated pieces of `str`, uniformly at random; empty pieces count.
    static std::string getRandomString(const std::string& str);

    // The moment the reminder schedule counts from (tests set a fixed one): the real
    // current time, so that the local wall time is derived from it and never rebuilt from
    // an ambiguous wall time (the repeated hour of an autumn clock change).
    using NowClock = std::function<std::time_t()>;
    static NowClock sNowClock;
    static std::time_t SystemNow();
    // A fresh run (tests): the system clock again.
    static void ResetStatics();

    // ---- leaderboard, identity, log-in -------------------------------------------------
    virtual bool leaderboardSupported() { return false; }
    virtual void LoginLeaderboard() {}
    virtual void ReportScoreToLeaderboard(std::int64_t score, const std::string& boardId);
    virtual bool ShowLeaderboard();
    virtual bool ShowAchievements();
    virtual bool ReportAchievement(std::int64_t score, const std::string& boardId);
    virtual Channel channel() = 0;
    virtual std::string udid() = 0;
    virtual void Login();
    virtual bool FacebookHasAuthorized() = 0;
    virtual std::string FacebookUserId() = 0;
    virtual void FacebookLogin(LoginCallback callback) = 0;
    virtual void FacebookLogout() = 0;

    // ---- pages -------------------------------------------------------------------------
    virtual bool IsNeedShowMoreGame() { return false; }
    virtual void MoreGameClick() {}
    virtual bool IsInstallShortcut() { return true; }
    virtual void InstallShortcut() {}
    virtual void OnMiniMoreGameClick(const std::string& url);
    virtual bool IsNeedShowPrivacy() { return false; }
    virtual bool IsNeedShowFeedBack() { return false; }
    virtual void ShowPrivacy(PrivacyType /*privacyType*/) {}
    virtual int GetSystemVersion() { return -1; }

    // Reads the remote switches; called by the creation step only.
    void InitRemoteSetting();

    // The enumeration value of a channel name, ignoring letter case; unknown otherwise.
    static Channel ParseChannel(const std::string& name);

    void DumpState(nlohmann::json& out) const override;

protected:
    // Creation step: names the object, adds the sound players, reads the remote switches
    // and keeps the object across scene loads.
    void OnCreate() override;

    // ---- native messages ---------------------------------------------------------------
    void callback_bannerWasClicked(const std::string& tag);
    void callback_didClickAdWithTag(const std::string& tag);
    void callback_didShowAdWithTag(const std::string& tag);
    void callback_didHideAdWithTag(const std::string& tag);
    void callback_didCompleteAdWithTag(const std::string& tag);
    void callback_didFailToCompleteAdWithTag(const std::string& tag);
    void callback_completeFacebookLogin(const std::string& userId);
    void callback_failedFacebookLogin(const std::string&);
    void callback_didInstallShortcut(const std::string&);
    void callback_fbShareResult(const std::string& result);
    void callback_registerNotificationResult(const std::string& result);
    void callback_registerNotification_launch(const std::string&);

private:
    bool mHasGettedADRewards = false;
};

// Text of a value as the native side receives it: decimal integers, True/False, strings as
// they are, none as the empty text, floats in their shortest exact decimal form.
std::string ValueText(const AnyValue& value);
// "k1,v1,k2,v2" in the map's order; the empty text for an empty map.
std::string FlattenParams(const AnalyticsMap& parameters);

}  // namespace crumble::VX
