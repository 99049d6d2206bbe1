/*
 * Turns string messages from the native side into state and events, and sends custom analytics
 * events to two receivers in turn. The constructor registers the handlers by name, and the
 * creation step then names the owner object and equips it. The ad handlers share two pieces of
 * state, the global volume and the reward flag: showing an ad mutes and clears the flag, a
 * completion or failure message sets or clears it, and hiding unmutes. Shares of a texture are
 * first written to one fixed file and then passed to the virtual path overloads, which subclasses
 * implement.
 */
#include "game/services/VXApplication.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/RemoteSettings.h"
#include "engine/render/Texture.h"

#include "engine/audio/AudioListener.h"
#include "game/audio/Sound2D.h"
#include "game/audio/Sound3D.h"

namespace crumble::VX {

namespace {
void SetGlobalAudioVolume(float volume) {
    eng::AudioListener::SetGlobalVolume(volume);
}

// The presence of this key, not its value, marks the result as reported: a refusal stores 0 and
// still counts. Renaming it would make existing installations report once more.
constexpr const char* REG_NOTIFY_KEY = "regNotifyResult";
}  // namespace

VXApplication::VXApplication() {
    // Native messages reach these by name; each takes one string (ignored by some).
    auto reg = [this](const char* name, void (VXApplication::*fn)(const std::string&)) {
        // The wrapper captures fn by value, because the parameter is gone once reg returns, and
        // keeps the raw this pointer, so the component must stay at its address while the
        // registration can be called.
        RegisterMethod(name, std::function<void(const std::string&)>(
                                 [this, fn](const std::string& arg) { (this->*fn)(arg); }));
    };
    // The texts are the contract with the native side and must stay as they are, even if a C++
    // handler is renamed.
    reg("callback_bannerWasClicked", &VXApplication::callback_bannerWasClicked);
    reg("callback_didClickAdWithTag", &VXApplication::callback_didClickAdWithTag);
    reg("callback_didShowAdWithTag", &VXApplication::callback_didShowAdWithTag);
    reg("callback_didHideAdWithTag", &VXApplication::callback_didHideAdWithTag);
    reg("callback_didCompleteAdWithTag", &VXApplication::callback_didCompleteAdWithTag);
    reg("callback_didFailToCompleteAdWithTag", &VXApplication::callback_didFailToCompleteAdWithTag);
    reg("callback_completeFacebookLogin", &VXApplication::callback_completeFacebookLogin);
    reg("callback_failedFacebookLogin", &VXApplication::callback_failedFacebookLogin);
    reg("callback_didInstallShortcut", &VXApplication::callback_didInstallShortcut);
    reg("callback_fbShareResult", &VXApplication::callback_fbShareResult);
    reg("callback_registerNotificationResult", &VXApplication::callback_registerNotificationResult);
    reg("callback_registerNotification_launch",
        &VXApplication::callback_registerNotification_launch);
}

void VXApplication::OnCreate() {
    Owner()->SetName(OBJECT_NAME);
    Owner()->AddComponent<Sound2D>();
    Owner()->AddComponent<Sound3D>();
    InitRemoteSetting();
    eng::MakePersistent(Owner());
}

// The fallbacks equal the fields' initial values: banners start switched off, ads in general
// switched on. The banner key is "EnableBanner", unlike its field name.
void VXApplication::InitRemoteSetting() {
    CanShowBannerRemote = eng::RemoteSettings::GetBool("EnableBanner", false);
    CanAdsByRemote = eng::RemoteSettings::GetBool("CanAdsByRemote", true);
}

// ---- analytics -----------------------------------------------------------------------

std::string ValueText(const AnyValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // The decayed type is compared because v is a const reference, which would match none
            // of these types. The bool case must stand apart from the last branch, since fmt would
            // write "true" instead of "True".
            if constexpr (std::is_same_v<V, std::nullptr_t>)
                return "";
            else if constexpr (std::is_same_v<V, bool>)
                return v ? "True" : "False";
            else if constexpr (std::is_same_v<V, std::string>)
                return v;
            else
                return fmt::format("{}", v);
        },
        value);
}

// Appends a comma after every key and every value, then drops the last one. For level=3, win=true
// the text grows to "level,3,win,True," and ends as "level,3,win,True".
std::string FlattenParams(const AnalyticsMap& parameters) {
    std::string text;
    for (const auto& [key, value] : parameters.Entries()) {
        text += key;
        text += ',';
        text += ValueText(value);
        text += ',';
    }
    // The check is needed because pop_back on an empty string is undefined. Only one comma goes,
    // so a final none value keeps its place: "a,," becomes "a,".
    if (!text.empty()) text.pop_back();
    return text;
}

void VXApplication::EngineAnalyticsCustom(const std::string& eventName,
                                          const AnalyticsMap* parameters) {
    if (parameters)
        eng::Analytics::CustomEvent(eventName, *parameters);
    else
        eng::Analytics::CustomEvent(eventName);
    // Runs for both cases, and as a virtual call it lands in the subclass; a null pointer is
    // handed on unchanged.
    AnalyticsCustom(eventName, parameters);
}

void VXApplication::EngineAnalyticsCustom(const std::string& eventName, const std::string& key,
                                          const AnyValue& value) {
    // The map lives only for this call, so an AnalyticsCustom override must not keep the pointer
    // it receives.
    AnalyticsMap map;
    map.Add(key, value);
    EngineAnalyticsCustom(eventName, &map);
}

void VXApplication::EngineAnalyticsCustom(const std::string& eventName) {
    EngineAnalyticsCustom(eventName, static_cast<const AnalyticsMap*>(nullptr));
}

// ---- defaults without a social service -----------------------------------------------
// This engine has no built-in social platform: with leaderboardSupported false (the
// facade's default) the reports and views do nothing and answer false.

void VXApplication::ReportScoreToLeaderboard(std::int64_t, const std::string&) {}

bool VXApplication::ShowLeaderboard() {
    return false;
}

bool VXApplication::ShowAchievements() {
    return false;
}

bool VXApplication::ReportAchievement(std::int64_t, const std::string&) {
    return false;
}

void VXApplication::Login() {}

void VXApplication::OnMiniMoreGameClick(const std::string& url) {
    eng::Log::Info("OnMiniMoreGameClick:{}", url);
}

VXApplication::Channel VXApplication::ParseChannel(const std::string& name) {
    // The order must follow the Channel enumeration, because the index found is cast straight to
    // it. "OPPO" becomes "oppo", matches index 2 and gives Channel::oppo. A new channel needs an
    // entry here and a higher loop bound.
    static const char* const NAMES[] = {
        "ios_appstore", "android_googleplay", "oppo",   "vivo", "m4399",
        "lumora",       "oppo_mini",          "unknown"};
    std::string lower = name;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (int i = 0; i < 8; ++i)
        if (lower == NAMES[i]) return Channel(i);
    return Channel::unknown;
}

void VXApplication::DumpState(nlohmann::json& out) const {
    out["HasGettedADRewards"] = mHasGettedADRewards;
    out["CanAdsByRemote"] = CanAdsByRemote;
    out["CanShowBannerRemote"] = CanShowBannerRemote;
}

// ---- native messages -----------------------------------------------------------------
// Each handler changes its state before raising its event, so that a failing subscriber
// cannot keep the game muted.

void VXApplication::callback_bannerWasClicked(const std::string& tag) {
    eng::Log::Info("NAV-callback_bannerWasClicked{}", tag);
    if (onBannerWasClicked) onBannerWasClicked();
}

void VXApplication::callback_didClickAdWithTag(const std::string& tag) {
    eng::Log::Info("NAV-callback_didClickAdWithTag{}", tag);
    if (onADWasClicked) onADWasClicked();
}

void VXApplication::callback_didShowAdWithTag(const std::string& tag) {
    eng::Log::Info("NAV-callback_didShowAdWithTag{}", tag);
    // Cleared at each show, so that a reward earned by an earlier ad is not read as belonging to
    // this one.
    mHasGettedADRewards = false;
    SetGlobalAudioVolume(0);
    if (onDidShowAd) onDidShowAd();
}

void VXApplication::callback_didHideAdWithTag(const std::string& tag) {
    eng::Log::Info("NAV-callback_didHideAdWithTag{}", tag);
    // Sets full volume outright; the show handler stores no earlier level to return to.
    SetGlobalAudioVolume(1);
    if (onDidHideAd) onDidHideAd();
}

// Records the reward and leaves the volume alone, since unmuting belongs to the hide message.
void VXApplication::callback_didCompleteAdWithTag(const std::string& tag) {
    eng::Log::Info("NAV-callback_didCompleteAdWithTag{}", tag);
    mHasGettedADRewards = true;
    if (onDidCompleteAdRewards) onDidCompleteAdRewards();
}

void VXApplication::callback_didFailToCompleteAdWithTag(const std::string& tag) {
    eng::Log::Info("NAV-callback_didFailToCompleteAdWithTag{}", tag);
    mHasGettedADRewards = false;
    if (onDidCompleteAdRewardsFailed) onDidCompleteAdRewardsFailed();
}

void VXApplication::callback_completeFacebookLogin(const std::string& userId) {
    // The user id goes to the subscribers but is left out of the log line.
    eng::Log::Info("NAV-callback_completeFacebookLogin");
    if (onFacebookLogin) onFacebookLogin(true, userId);
}

void VXApplication::callback_failedFacebookLogin(const std::string&) {
    eng::Log::Info("NAV-callback_failedFacebookLogin");
    // Failure uses the same event as success, with false and an empty id, so one subscriber sees
    // both outcomes.
    if (onFacebookLogin) onFacebookLogin(false, "");
}

void VXApplication::callback_didInstallShortcut(const std::string&) {
    if (onInstallShortcutSuccess) onInstallShortcutSuccess();
}

std::string VXApplication::ShareImagePath() {
    return eng::Paths::PersistentDataDir().string() + "/temp_share_image.png";
}

namespace {
// Writes the picture where shares read it; false (logged) when there is none to write.
bool SaveShareImage(const eng::Texture2D* image, const std::string& path) {
    // A texture can be destroyed while pointers to it remain, so a non-null pointer alone is not
    // enough; null is tested first because IsDestroyed needs an object.
    if (!image || image->IsDestroyed()) {
        eng::Log::Warn("share: no picture to share");
        return false;
    }
    if (!image->SavePng(path)) {
        eng::Log::Warn("share: cannot write {}", path);
        return false;
    }
    return true;
}
}  // namespace

void VXApplication::Share(const std::optional<std::string>& text, const eng::Texture2D* image) {
    std::string path = ShareImagePath();
    if (SaveShareImage(image, path)) Share(text, path);
}

void VXApplication::FBShareImage(const std::string& hashTag, const eng::Texture2D* image,
                                 ShareCallback shareCallback) {
    std::string path = ShareImagePath();
    // If saving fails, shareCallback is dropped without being called, so a caller must not wait
    // for it to continue.
    if (SaveShareImage(image, path)) FBShareImage(hashTag, path, std::move(shareCallback));
}

void VXApplication::callback_fbShareResult(const std::string& result) {
    eng::Log::Info("callback_fbShareResult :{}", result);
    // The callback stays set after the call, so a second result message for the same share calls
    // it again.
    if (mShareCallback) mShareCallback(result);
}

void VXApplication::callback_registerNotificationResult(const std::string& result) {
    // Reported once per installation: the stored key says it was.
    if (eng::Prefs::HasKey(REG_NOTIFY_KEY)) return;
    bool granted;
    // Only "1" and "0" count as answers. Other text returns before the key is written, so a later
    // valid message can still be reported.
    if (result == "1")
        granted = true;
    else if (result == "0")
        granted = false;
    else
        return;
    EngineAnalyticsCustom("regNotifyResult", "result", granted);
    // Stored after the event is sent, so an exception during reporting leaves the key unset and
    // the next message tries again.
    eng::Prefs::SetInt(REG_NOTIFY_KEY, granted ? 1 : 0);
}

// No stored key limits this one: each launch message sends an event.
void VXApplication::callback_registerNotification_launch(const std::string&) {
    EngineAnalyticsCustom("regNotifyLanuch");
}

}  // namespace crumble::VX
