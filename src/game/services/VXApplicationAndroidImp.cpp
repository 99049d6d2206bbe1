/*
 * Forwards the game's service requests to static Java methods and supplies the control flow that
 * ads need around those calls. OnCreate binds the class handles, so it has to run before any other
 * operation. A show call stores the caller's continuation, subscribes a handler to the inherited
 * ad events and then starts the ad; the later close event runs the handler, which unsubscribes and
 * calls the continuation. Rewarded videos add a timed wait, because their verdict can arrive
 * before or after the close. Services without a native counterpart here do nothing, log, or return
 * a fixed answer.
 */
#include "game/services/VXApplicationAndroidImp.h"

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"

namespace crumble::VX {

namespace {
// Default tags for the overloads that take none; the tagged overloads do the real work, so gates
// and bookkeeping exist once per ad kind.
constexpr const char* INTERSTITIAL_TAG = "Interstitial";
constexpr const char* STATIC_INTERSTITIAL_TAG = "StaticInterstitial";
constexpr const char* BANNER_TAG = "Banner";
constexpr const char* REWARD_TAG = "";
constexpr const char* COMPLETE_METHOD = "onShowIncentivizedAdCompleted";
}  // namespace

using Self = VXApplicationAndroidImp;

VXApplicationAndroidImp::VXApplicationAndroidImp() {
    // The delayed completion of a closed rewarded video is invoked, cancelled and queried by
    // this name.
    RegisterMethod(COMPLETE_METHOD, [this] { onShowIncentivizedAdCompleted(); });
}

void VXApplicationAndroidImp::OnCreate() {
    // The handles are bound before the base step, so a bridge call made during that step already
    // has a class to go to.
    mJavaClassUBridge = eng::NativeClassHandle(BRIDGE_CLASS);
    mJavaClassAppActivity = eng::NativeClassHandle(ACTIVITY_CLASS);
    VXApplication::OnCreate();
}

// ---- banner --------------------------------------------------------------------------

void VXApplicationAndroidImp::ShowBanner(bool isTop, const std::string& tag) {
    // Two switches must both be on: CanAdsByRemote for ads in general and CanShowBannerRemote for
    // banners. With either off, the request is dropped silently.
    if (CanAdsByRemote && CanShowBannerRemote)
        mJavaClassUBridge.CallStatic("ShowBanner", isTop, tag);
}

void VXApplicationAndroidImp::ShowBanner(bool isTop) {
    ShowBanner(isTop, BANNER_TAG);
}

// Skips the banner switch but still obeys CanAdsByRemote, so with CanShowBannerRemote off and
// CanAdsByRemote on, this shows a banner where ShowBanner would not.
void VXApplicationAndroidImp::ShowBannerNoRemote(bool isTop) {
    if (CanAdsByRemote) mJavaClassUBridge.CallStatic("ShowBanner", isTop, BANNER_TAG);
}

void VXApplicationAndroidImp::HideBanner() {
    // No switch is tested, so a banner already on screen can still be removed after ads have been
    // turned off.
    mJavaClassUBridge.CallStatic("HideBanner");
}

// ---- interstitials -------------------------------------------------------------------

bool VXApplicationAndroidImp::IsInterstitialAdAvailableForTag(const std::string& tag) {
    // With ads switched off the answer is false without crossing the bridge. The show method
    // relies on this query too, so the switch blocks showing as well as asking.
    if (!CanAdsByRemote) return false;
    return mJavaClassUBridge.CallStatic<bool>("IsInterstitialAdAvailableForTag", tag);
}

bool VXApplicationAndroidImp::IsInterstitialAdAvailable() {
    return IsInterstitialAdAvailableForTag(INTERSTITIAL_TAG);
}

// Shows an ad if one is ready and calls completed once it closes. With none ready, completed runs
// synchronously, before this method returns, so the caller's flow continues either way and its
// state must be ready before the call.
void VXApplicationAndroidImp::ShowInterstitialAdForTag(const std::string& tag, Callback completed) {
    if (!IsInterstitialAdAvailableForTag(tag)) {
        if (completed) completed();
        return;
    }
    // Exactly one subscription however often ads are requested.
    onDidHideAd.Unsubscribe(this, &Self::onInterstitialAdDidHideAd);
    onDidHideAd.Subscribe(this, &Self::onInterstitialAdDidHideAd);
    // One slot holds the continuation of the latest show. Storing a null one matters too: it
    // clears the previous ad's callback, which the next close would otherwise call again. Slot and
    // subscription are set before the native call so that they are in place when the close
    // arrives.
    _lastCompleteInterstitialAdCallback = std::move(completed);
    mJavaClassUBridge.CallStatic("ShowInterstitialAdForTag", tag);
}

void VXApplicationAndroidImp::ShowInterstitialAdForTag(const std::string& tag) {
    ShowInterstitialAdForTag(tag, nullptr);
}

void VXApplicationAndroidImp::ShowInterstitialAd(Callback completed) {
    ShowInterstitialAdForTag(INTERSTITIAL_TAG, std::move(completed));
}

void VXApplicationAndroidImp::ShowInterstitialAd() {
    ShowInterstitialAdForTag(INTERSTITIAL_TAG, nullptr);
}

void VXApplicationAndroidImp::onInterstitialAdDidHideAd() {
    // Unsubscribing comes before the callback because the callback may show another interstitial.
    // Done afterwards, it would remove the subscription that new ad had just made, and its close
    // would go unnoticed.
    onDidHideAd.Unsubscribe(this, &Self::onInterstitialAdDidHideAd);
    if (_lastCompleteInterstitialAdCallback) _lastCompleteInterstitialAdCallback();
}

bool VXApplicationAndroidImp::IsStaticInterstitialAdAvailableForTag(const std::string& tag) {
    if (!CanAdsByRemote) return false;
    return mJavaClassUBridge.CallStatic<bool>("IsStaticInterstitialAdAvailableForTag", tag);
}

bool VXApplicationAndroidImp::IsStaticInterstitialAdAvailable() {
    return IsStaticInterstitialAdAvailableForTag(STATIC_INTERSTITIAL_TAG);
}

// Same protocol as the plain interstitial, with its own slot and handler. Both kinds listen to the
// same onDidHideAd event, which carries no tag, so the current subscriptions decide which
// continuation a close reaches.
void VXApplicationAndroidImp::ShowStaticInterstitialAdForTag(const std::string& tag,
                                                             Callback completed) {
    if (!IsStaticInterstitialAdAvailableForTag(tag)) {
        if (completed) completed();
        return;
    }
    onDidHideAd.Unsubscribe(this, &Self::onStaticInterstitialAdDidHideAd);
    onDidHideAd.Subscribe(this, &Self::onStaticInterstitialAdDidHideAd);
    _lastCompleteStaticInterstitialAdCallback = std::move(completed);
    mJavaClassUBridge.CallStatic("ShowStaticInterstitialAdForTag", tag);
}

void VXApplicationAndroidImp::ShowStaticInterstitialAdForTag(const std::string& tag) {
    ShowStaticInterstitialAdForTag(tag, nullptr);
}

void VXApplicationAndroidImp::ShowStaticInterstitialAd(Callback completed) {
    ShowStaticInterstitialAdForTag(STATIC_INTERSTITIAL_TAG, std::move(completed));
}

void VXApplicationAndroidImp::ShowStaticInterstitialAd() {
    ShowStaticInterstitialAdForTag(STATIC_INTERSTITIAL_TAG, nullptr);
}

void VXApplicationAndroidImp::onStaticInterstitialAdDidHideAd() {
    // As with the plain interstitial, the subscription goes first so that a callback which shows
    // the next ad keeps its new one.
    onDidHideAd.Unsubscribe(this, &Self::onStaticInterstitialAdDidHideAd);
    if (_lastCompleteStaticInterstitialAdCallback) _lastCompleteStaticInterstitialAdCallback();
}

// ---- rewarded videos -----------------------------------------------------------------

bool VXApplicationAndroidImp::IsIncentivizedAdAvailableForTag(const std::string& tag) {
    if (!CanAdsByRemote) return false;
    return mJavaClassUBridge.CallStatic<bool>("IsIncentivizedAdAvailableForTag", tag);
}

bool VXApplicationAndroidImp::IsIncentivizedAdAvailable() {
    return IsIncentivizedAdAvailableForTag(REWARD_TAG);
}

// Starts a rewarded video and reports through completed whether the reward was earned.
// Availability is not tested here, unlike for interstitials, and completed is not called from this
// method: it waits for the close event. maxWaitingtimeForRewards is the longest wait for a verdict
// after the close, in the time unit of Invoke; zero or less completes right at the close.
void VXApplicationAndroidImp::ShowIncentivizedAdForTag(const std::string& tag,
                                                       RewardCallback completed,
                                                       float maxWaitingtimeForRewards) {
    _DelayCompleted = maxWaitingtimeForRewards;
    _lastCompleteIncentivizedADCallback = std::move(completed);
    // All three handlers are removed before being added again, so a show that follows an
    // unfinished one does not leave double subscriptions that would complete twice.
    onDidHideAd.Unsubscribe(this, &Self::onIncentivizedAdDidHideAd);
    onDidCompleteAdRewards.Unsubscribe(this, &Self::onIncentivizedAdDidCompleted);
    onDidCompleteAdRewardsFailed.Unsubscribe(this, &Self::onIncentivizedAdDidCompleted);
    onDidHideAd.Subscribe(this, &Self::onIncentivizedAdDidHideAd);
    // Success and failure share one handler, since it needs to know just that a verdict has come;
    // the outcome itself is read from HasGettedADRewards at completion.
    onDidCompleteAdRewards.Subscribe(this, &Self::onIncentivizedAdDidCompleted);
    onDidCompleteAdRewardsFailed.Subscribe(this, &Self::onIncentivizedAdDidCompleted);
    // A completion still scheduled for the previous video would fire during this one and call the
    // new callback too early, so it is cancelled before the ad starts.
    if (IsInvoking(COMPLETE_METHOD)) CancelInvoke(COMPLETE_METHOD);
    mJavaClassUBridge.CallStatic("ShowIncentivizedAdForTag", tag);
}

void VXApplicationAndroidImp::ShowIncentivizedAdForTag(const std::string& tag,
                                                       RewardCallback completed) {
    ShowIncentivizedAdForTag(tag, std::move(completed), DEFAULT_REWARD_WAIT);
}

void VXApplicationAndroidImp::ShowIncentivizedAd(RewardCallback completed,
                                                 float maxWaitingtimeForRewards) {
    ShowIncentivizedAdForTag(REWARD_TAG, std::move(completed), maxWaitingtimeForRewards);
}

void VXApplicationAndroidImp::ShowIncentivizedAd(RewardCallback completed) {
    ShowIncentivizedAd(std::move(completed), DEFAULT_REWARD_WAIT);
}

void VXApplicationAndroidImp::onIncentivizedAdDidCompleted() {
    // A verdict: after the close it completes now; before the close it makes the close
    // complete at once.
    if (IsInvoking(COMPLETE_METHOD)) {
        // The scheduled completion is cancelled first, otherwise it would fire later and call the
        // callback a second time. Example with a wait of 2: close at 10.0 schedules completion for
        // 12.0, a verdict at 10.5 cancels that and completes at 10.5.
        CancelInvoke(COMPLETE_METHOD);
        onShowIncentivizedAdCompleted();
    } else {
        // Zero marks that the verdict is already in, so the close handler takes its immediate
        // branch. The next show sets the wait afresh.
        _DelayCompleted = 0;
    }
}

// Closing does not settle the reward by itself. With a wait of 2 and no verdict yet, completion is
// scheduled 2 seconds ahead and runs then with whatever HasGettedADRewards says; if the verdict
// came first, the wait is 0 and completion runs at once.
void VXApplicationAndroidImp::onIncentivizedAdDidHideAd() {
    if (_DelayCompleted > 0)
        Invoke(COMPLETE_METHOD, _DelayCompleted);
    else
        onShowIncentivizedAdCompleted();
}

// Common end of the three paths: close after the verdict, verdict after the close, and timeout.
// Dropping all three subscriptions means a verdict that arrives after the timeout no longer
// reaches this flow. They are dropped before the callback so that it can start another video and
// keep the new subscriptions.
void VXApplicationAndroidImp::onShowIncentivizedAdCompleted() {
    onDidHideAd.Unsubscribe(this, &Self::onIncentivizedAdDidHideAd);
    onDidCompleteAdRewards.Unsubscribe(this, &Self::onIncentivizedAdDidCompleted);
    onDidCompleteAdRewardsFailed.Unsubscribe(this, &Self::onIncentivizedAdDidCompleted);
    if (_lastCompleteIncentivizedADCallback)
        _lastCompleteIncentivizedADCallback(HasGettedADRewards());
}

void VXApplicationAndroidImp::ShowGifAds(int x, int y, int rotate, float scale) {
    // Goes straight to the bridge; the remote ad switches are not consulted.
    mJavaClassUBridge.CallStatic("ShowGifAds", x, y, rotate, scale);
}

void VXApplicationAndroidImp::HideGifAds() {
    mJavaClassUBridge.CallStatic("HideGifAds");
}

// ---- app, rating, vibration, sharing -------------------------------------------------

void VXApplicationAndroidImp::SendEmail(const std::string& subject, const std::string& recipients,
                                        const std::string& emailBody) {
    mJavaClassUBridge.CallStatic("SendEmail", subject, recipients, emailBody);
}

void VXApplicationAndroidImp::QuitApp() {
    mJavaClassUBridge.CallStatic("QuitApp");
}

void VXApplicationAndroidImp::RateByUrl() {
    mJavaClassUBridge.CallStatic("RateByUrl");
}

void VXApplicationAndroidImp::RateInGame() {
    // There is no in-app rating here, so the request is just logged; CanRateInGame answers false
    // to match, and RateByUrl is the route that reaches the native side.
    eng::Log::Info("未提供内评价");
}

bool VXApplicationAndroidImp::CanRateInGame() {
    return false;
}

void VXApplicationAndroidImp::TapticImpact(TapticImpactType tapticImpactType) {
    // A missing preference reads as 1, so vibration is on until the player's setting is stored as
    // 0.
    if (eng::Prefs::GetInt("is_vibrate_on", 1) == 0) return;
    // The enum crosses the bridge as its number, so changing an enumerator's value changes what
    // the Java side receives.
    mJavaClassUBridge.CallStatic("TapticImpact", static_cast<std::int32_t>(tapticImpactType));
}

void VXApplicationAndroidImp::Share(const std::optional<std::string>&,
                                    const std::string& imagePath) {
    // The text argument is not forwarded; the image path is all the native side gets.
    mJavaClassUBridge.CallStatic("Share", imagePath);
}

void VXApplicationAndroidImp::FBShareText(const std::string& text, const std::string& hashTag,
                                          ShareCallback shareCallback) {
    // The callback is stored before the native call, ready for the result message. Text and image
    // shares use the same slot, so starting a second share replaces the callback of the first.
    mShareCallback = std::move(shareCallback);
    mJavaClassUBridge.CallStatic("FBShareText", text, hashTag);
}

void VXApplicationAndroidImp::FBShareImage(const std::string& hashTag, const std::string& imagePath,
                                           ShareCallback shareCallback) {
    mShareCallback = std::move(shareCallback);
    mJavaClassUBridge.CallStatic("FBShareImage", hashTag, imagePath);
}

// ---- analytics -----------------------------------------------------------------------

void VXApplicationAndroidImp::KochavaCustomEvent(const std::string&, const StringMap&) {}
// The Kochava events are accepted and discarded, which lets shared game code send them without
// checking the platform.
void VXApplicationAndroidImp::KochavaCustomEvent(const std::string&, const std::string&,
                                                 const std::string&) {}
void VXApplicationAndroidImp::KochavaCustomEvent(const std::string&) {}
void VXApplicationAndroidImp::KochavaAdViewEvent(const std::string&) {}

// A null map is legal and means an event without parameters: it is passed on as a Java null.
// Otherwise the map is flattened first, as the bridge takes simple argument types.
void VXApplicationAndroidImp::AnalyticsCustom(const std::string& eventName,
                                              const AnalyticsMap* parameters) {
    if (parameters)
        mJavaClassUBridge.CallStatic("AnalyticsCustom", eventName, FlattenParams(*parameters));
    else
        mJavaClassUBridge.CallStatic("AnalyticsCustom", eventName, nullptr);
}

void VXApplicationAndroidImp::AnalyticsCustom(const std::string& eventName, const std::string& key,
                                              const AnyValue& value) {
    // The local map need only outlive the nested call, which flattens it before returning.
    AnalyticsMap map;
    map.Add(key, value);
    AnalyticsCustom(eventName, &map);
}

void VXApplicationAndroidImp::AnalyticsCustom(const std::string& eventName) {
    AnalyticsCustom(eventName, static_cast<const AnalyticsMap*>(nullptr));
}

void VXApplicationAndroidImp::AnalyticsCustomSingleParam(const std::string& eventName,
                                                         const AnyValue& parameter) {
    // The value is turned into text and sent without a key, unlike the key and value overload,
    // which sends a map.
    mJavaClassUBridge.CallStatic("AnalyticsCustomSingleParam", eventName, ValueText(parameter));
}

void VXApplicationAndroidImp::UmengLevelStart(const std::string& level) {
    mJavaClassUBridge.CallStatic("UmengLevelStart", level);
}

void VXApplicationAndroidImp::UmengLevelFail(const std::string& level) {
    mJavaClassUBridge.CallStatic("UmengLevelFail", level);
}

void VXApplicationAndroidImp::UmengLevelFail(const std::string& level, int score) {
    // Shares its native name with the overload without a score, so the argument list tells the two
    // Java methods apart. The explicit 32-bit type matches a Java int.
    mJavaClassUBridge.CallStatic("UmengLevelFail", level, std::int32_t(score));
}

void VXApplicationAndroidImp::UmengLevelFinish(const std::string& level) {
    mJavaClassUBridge.CallStatic("UmengLevelFinish", level);
}

void VXApplicationAndroidImp::UmengLevelFinish(const std::string& level, int score) {
    mJavaClassUBridge.CallStatic("UmengLevelFinish", level, std::int32_t(score));
}

void VXApplicationAndroidImp::UmengSetUserLevel(int levelNo) {
    mJavaClassUBridge.CallStatic("UmengSetUserLevel", std::int32_t(levelNo));
}

void VXApplicationAndroidImp::ReYunTrackEvent(const std::string& eventName) {
    mJavaClassUBridge.CallStatic("ReYunTrackEvent", eventName);
}

// Does nothing, and the callback is not called, so no caller may wait for it.
void VXApplicationAndroidImp::InitAvidlyAdConfigWithGameAccountId(const std::string&, bool, int,
                                                                  Callback) {}

StringMap VXApplicationAndroidImp::GetAvidlyAdConfigWithPlacementID(const std::string&) {
    // An empty map stands for no configuration; callers must cope with missing keys.
    return {};
}

// ---- notifications -------------------------------------------------------------------

void VXApplicationAndroidImp::RegisterLocalNotification() {
    mJavaClassUBridge.CallStatic("RegisterLocalNotification");
}

void VXApplicationAndroidImp::AddLocalNotification(const std::string& notifiText,
                                                   float waitSecond) {
    mJavaClassUBridge.CallStatic("AddLocalNotification", notifiText, waitSecond);
}

void VXApplicationAndroidImp::ClearAllLocalNotifications() {
    mJavaClassUBridge.CallStatic("ClearAllLocalNotifications");
}

// ---- leaderboard, identity, log-in ---------------------------------------------------

bool VXApplicationAndroidImp::leaderboardSupported() {
    return mJavaClassUBridge.CallStatic<bool>("IsLeaderboardSupported");
}

void VXApplicationAndroidImp::ReportScoreToLeaderboard(std::int64_t score,
                                                       const std::string& boardId) {
    // The score stays 64 bits wide, matching a Java long, so large scores are not cut.
    mJavaClassUBridge.CallStatic("ReportScoreToLeaderboard", score, boardId);
}

// The result tells whether leaderboards are supported, not whether a page opened. The show request
// is sent first in either case.
bool VXApplicationAndroidImp::ShowLeaderboard() {
    mJavaClassUBridge.CallStatic("ShowLeaderboard");
    return leaderboardSupported();
}

bool VXApplicationAndroidImp::ShowAchievements() {
    // The native name is singular, unlike this method's; the string must match the Java method
    // exactly.
    mJavaClassUBridge.CallStatic("ShowAchievement");
    return leaderboardSupported();
}

bool VXApplicationAndroidImp::ReportAchievement(std::int64_t score, const std::string& boardId) {
    mJavaClassUBridge.CallStatic("ReportAchievement", score, boardId);
    return leaderboardSupported();
}

VXApplication::Channel VXApplicationAndroidImp::channel() {
    // The native side names the channel as text, and ParseChannel maps it to the enum the game
    // uses.
    return ParseChannel(mJavaClassUBridge.CallStatic<std::string>("GetChannel"));
}

std::string VXApplicationAndroidImp::udid() {
    return mJavaClassUBridge.CallStatic<std::string>("GetUDID");
}

void VXApplicationAndroidImp::Login() {
    mJavaClassUBridge.CallStatic("Login");
}

bool VXApplicationAndroidImp::FacebookHasAuthorized() {
    eng::Log::Error("FacebookHasAuthorized: this platform has no such service (unsupported)");
    return false;
}

std::string VXApplicationAndroidImp::FacebookUserId() {
    eng::Log::Error("FacebookUserId: this platform has no such service (unsupported)");
    return "";
}

// The callback is dropped without being called, so a caller must not block its flow on a log-in
// result.
void VXApplicationAndroidImp::FacebookLogin(LoginCallback) {
    eng::Log::Error("FacebookLogin: this platform has no such service (unsupported)");
}

void VXApplicationAndroidImp::FacebookLogout() {
    eng::Log::Error("FacebookLogout: this platform has no such service (unsupported)");
}

// ---- pages ---------------------------------------------------------------------------

bool VXApplicationAndroidImp::IsNeedShowMoreGame() {
    return mJavaClassUBridge.CallStatic<bool>("IsNeedShowMoreGame");
}

void VXApplicationAndroidImp::MoreGameClick() {
    mJavaClassUBridge.CallStatic("MoreGameClick");
}

bool VXApplicationAndroidImp::IsNeedShowPrivacy() {
    return mJavaClassUBridge.CallStatic<bool>("IsNeedShowPrivacy");
}

bool VXApplicationAndroidImp::IsNeedShowFeedBack() {
    return mJavaClassUBridge.CallStatic<bool>("IsNeedShowFeedBack");
}

void VXApplicationAndroidImp::ShowPrivacy(PrivacyType privacyType) {
    // Passed as a number, so the enumerator values are a contract with the Java side.
    mJavaClassUBridge.CallStatic("ShowPrivacy", static_cast<std::int32_t>(privacyType));
}

int VXApplicationAndroidImp::GetSystemVersion() {
    return mJavaClassUBridge.CallStatic<std::int32_t>("GetAndroidSDKVersion");
}

// Adds the reward flow's state to what the base class writes. DelayCompleted is the wait that was
// set, not a countdown: after a default show it reads 2, and 0 once a verdict has come before the
// close. rewardPending is true from a close that still awaits its verdict until that verdict or
// the timeout.
void VXApplicationAndroidImp::DumpState(nlohmann::json& out) const {
    VXApplication::DumpState(out);
    out["DelayCompleted"] = _DelayCompleted;
    out["rewardPending"] = IsInvoking(COMPLETE_METHOD);
}

}  // namespace crumble::VX
