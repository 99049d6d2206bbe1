/*
 * Answers the game's native calls on a desktop by logging them, simulating them or showing a card.
 * The constructor fills a table of handlers, CallStatic picks the one whose name and types match
 * exactly, and the handlers consult the shared mSettings. Ads run in mAds, cards in mOverlay and
 * web pages go through UrlOpener, while results that the phone would report later return as
 * messages to the application root. A static initializer registers the one instance, and
 * DesktopNativeSystem ticks it and resets it for each new engine.
 */
#include "native/desktop/DesktopBridge.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cctype>

#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/FileRead.h"
#include "engine/platform/Paths.h"
#include "engine/render/Texture.h"
#include "native/desktop/NotificationSchedule.h"
#include "native/desktop/UrlOpener.h"

namespace crumble::desktop {

namespace {
using eng::JType;
using eng::JValue;
// Short names for the signature table below. Z, I, J, F and V agree with JNI's descriptor letters,
// but S means a string here, not JNI's short.
constexpr JType Z = JType::Boolean, I = JType::Int, J = JType::Long, F = JType::Float,
                S = JType::String, V = JType::Void;

// A null string becomes the text "null". A handler that must tell the two apart checks IsNull
// first, as Share does.
std::string Str(const JValue& v) {
    return v.AsString().value_or("null");
}

void PostToRoot(const char* method, const std::string& arg) {
    if (eng::Engine::HasCurrent())
        eng::Engine::Current().PostMessage("__vxapplication__", method, arg);
}

// False in a headless run, which keeps Page from opening anything there.
bool Windowed() {
    return eng::Engine::HasCurrent() &&
           eng::Engine::Current().Config().renderMode == eng::RenderMode::Window;
}
}  // namespace

std::shared_ptr<DesktopBridge> DesktopBridge::Instance() {
    // Built on first use, because the static initializer below asks for it before main starts,
    // when the order of globals across source files is not fixed.
    static std::shared_ptr<DesktopBridge> instance = std::make_shared<DesktopBridge>();
    return instance;
}

void DesktopBridge::Install() {
    eng::NativeBridge::Register(Instance());
}

// Present from the start, as the phone's Java class is present in its package.
static const bool sInstalled = (DesktopBridge::Install(), true);

void DesktopBridge::Add(const std::string& name, std::vector<JType> args, JType result,
                        Handler fn) {
    // One name may be added several times with different signatures; CallStatic walks all entries
    // of a name.
    mMethods.emplace(name, Method{std::move(args), result, std::move(fn)});
}

std::optional<JValue> DesktopBridge::CallStatic(const std::string& method, Args args,
                                                JType resultType) {
    auto [lo, hi] = mMethods.equal_range(method);
    for (auto it = lo; it != hi; ++it) {
        const Method& m = it->second;
        // Types must match exactly, result included, with no conversion between Int, Long and
        // Float. UmengLevelFail with a string and an Int passes over the one-string entry and runs
        // the {S, I} one.
        if (m.result != resultType || m.args.size() != args.size()) continue;
        bool match = true;
        for (size_t i = 0; i < args.size(); ++i) match &= args[i].Type() == m.args[i];
        if (match) return m.fn(args);
    }
    return std::nullopt;  // no such signature: the bridge logs it
}

std::vector<std::string> DesktopBridge::Signatures() const {
    std::vector<std::string> out;
    for (auto& [name, m] : mMethods) {
        std::vector<JValue> probe;
        // MethodDescriptor reads types off values, so each parameter is represented by a default
        // value. ShowGifAds comes out as "ShowGifAds(IIIF)V".
        for (JType t : m.args) probe.push_back(JValue::DefaultOf(t));
        out.push_back(name + eng::MethodDescriptor(probe, m.result));
    }
    return out;
}

void DesktopBridge::Tick() {
    mAds.Tick();
    mOverlay.Tick();
    UrlOpener::Reap();
}

std::string DesktopBridge::DeviceId() {
    // A configured id wins and is neither cached nor written to the file.
    if (!mSettings.deviceId.empty()) return mSettings.deviceId;
    auto file = eng::Paths::PersistentDataDir() / "device_id.txt";
    // Kept in memory too: the id must not change within a run when the file cannot be
    // written, and asking again costs no file read.
    if (file == mDeviceIdFile) return mDeviceId;
    std::string id;
    if (auto read = eng::ReadRegularFile(file, eng::FileKind::Settings)) {
        // The id is saved with a line end, which has to come off again or the id would differ
        // between the first run and the next.
        id = std::move(read.bytes);
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    }
    if (id.empty()) {
        // Reached when the file is missing, unreadable or blank. Four numbers padded to eight hex
        // digits make an id of 32 characters; 0x1a contributes "0000001a".
        for (int i = 0; i < 4; ++i)
            id += fmt::format("{:08x}", uint32_t(eng::Random::CryptoSeed()));
        std::ofstream out(file, std::ios::trunc);
        out << id << "\n";
        // Testing the stream here also catches a failed open, since writing to an unopened stream
        // leaves it failed.
        if (!out) eng::Log::Warn("device id: cannot keep {} (a new id next run)", file.string());
    }
    // The path is remembered with the id, so a changed data directory leads to a fresh read
    // instead of the other directory's id.
    mDeviceIdFile = file;
    mDeviceId = id;
    return id;
}

std::string DesktopBridge::CheckAdScript(const nlohmann::json& value) {
    // Returns an empty string for a valid script, otherwise the tail of an error sentence whose
    // subject the caller supplies. An empty object is valid and changes nothing.
    if (!value.is_object()) return "expects an object";
    const std::pair<const char*, std::vector<std::string>> keys[] = {
        {"rewarded", {"ready", "none", "fail"}},
        {"watch", {"full", "skip"}},
        {"interstitial", {"ready", "none"}}};
    for (auto& item : value.items()) {
        // Named copies: lambdas cannot capture structured bindings on every compiler we build with.
        const std::string& key = item.key();
        const nlohmann::json& v = item.value();
        auto it = std::find_if(std::begin(keys), std::end(keys),
                               // clang 14 cannot capture a structured binding itself
                               [&name = key](auto& k) { return name == k.first; });
        if (it == std::end(keys)) return "has no key '" + key + "'";
        auto& allowed = it->second;
        // The type is tested first, because get<std::string> throws on a value that is not a
        // string.
        if (!v.is_string() ||
            std::find(allowed.begin(), allowed.end(), v.get<std::string>()) == allowed.end())
            return "'" + key + "' must be one of " + fmt::format("{}", fmt::join(allowed, ", "));
    }
    return {};
}

std::string DesktopBridge::CheckNativeMessageScript(const nlohmann::json& value) {
    bool ok = value.is_array() && (value.size() == 1 || value.size() == 2);
    // The ok in the loop condition also keeps value[i] from being used on anything but an array:
    // an object with one member fails the first test and is not indexed.
    for (size_t i = 0; ok && i < value.size(); ++i) ok = value[i].is_string();
    return ok ? "" : "expects [method, argument] (strings; the argument may be left out)";
}

void DesktopBridge::ApplyAdScript(const nlohmann::json& value) {
    // A script with any bad key or value is ignored as a whole, so the settings are not left half
    // changed. Keys that are absent keep their present setting.
    if (!CheckAdScript(value).empty()) return;
    if (value.contains("rewarded")) {
        std::string r = value["rewarded"];
        // "fail" leaves the fill rate at 1, so the game can be told a video is available and still
        // see showing it fail. "none" sets the rate to 0.
        mSettings.rewarded.fillRate = r == "none" ? 0.0f : 1.0f;
        mSettings.rewardedShowFails = r == "fail";
    }
    // "skip" makes AdSimulator close the ad by itself after SKIP_AFTER_SECONDS; -1 turns that off
    // and the ad runs to its end.
    if (value.contains("watch"))
        mSettings.closeAfter = value["watch"] == "skip" ? SKIP_AFTER_SECONDS : -1.0f;
    if (value.contains("interstitial"))
        mSettings.interstitial.fillRate = value["interstitial"] == "ready" ? 1.0f : 0.0f;
    eng::Log::Info("desktop native: ads now {}", value.dump());
}

namespace {
// What a card says when the string tables lack its key (English, as in the tables).
const std::map<std::string, const char*>& EnglishTexts() {
    static const std::map<std::string, const char*> texts = {
        {"rate", "Rate us"},
        {"privacy", "Privacy Policy"},
        {"rules", "Terms of Service"},
        {"feedback", "Feedback"},
        {"e-mail", "E-mail"},
        {"page", "Web page"},
        {"more_games", "More Games"},
        {"more_games_line", "The phone opens the more-games page here"},
        {"share", "Share"},
        {"share_line", "The picture that goes out"},
        {"share_nothing", "Nothing to share"},
        {"achievements", "Achievements"},
        {"achievements_line", "The phone opens its achievements here"},
        {"leaderboard", "Leaderboard"},
        {"leaderboard_line", "The phone opens its leaderboard here"},
        {"close", "Tap the card to close it"},
    };
    return texts;
}
}  // namespace

std::string DesktopBridge::Text(const std::string& name) {
    // The name "share" is looked up as "page:share". The source may be unset or may lack the key,
    // and both cases fall through to the English text.
    const std::string key = "page:" + name;
    if (mTextSource)
        if (auto text = mTextSource(key)) return *text;
    eng::Log::Warn("desktop native: no text under '{}' in the string table; shown in English", key);
    auto it = EnglishTexts().find(name);
    // A name without an English text is shown as it stands.
    return it != EnglishTexts().end() ? it->second : name;
}

void DesktopBridge::ShowCard(const std::string& title, const std::string& line,
                             std::shared_ptr<eng::Texture2D> picture) {
    mOverlay.Show(title, line, std::move(picture), Text("close"));
}

void DesktopBridge::Page(const char* what, const std::string& url) {
    // Logged before the checks, so a headless run still records which page was asked for.
    eng::Log::Info("desktop native: {} -> {}", what, url);
    if (!mSettings.openPages || !Windowed() || url.empty()) return;
    // With no opener on the desktop the press would do nothing visible: say where it goes.
    if (UrlOpener::Open(url)) return;
    ShowCard(PageTitle(what), url);
}

DesktopBridge::DesktopBridge() {
    // Makes a handler that only writes a log line with its arguments. It keeps the bare pointer
    // what, so callers must pass text that outlives the bridge, as the string literals below do.
    auto logged = [](const char* what) {
        return [what](Args a) {
            std::string text = what;
            // The replace mode swaps invalid UTF-8 for a substitute character; the default mode of
            // dump would throw on it.
            for (auto& v : a)
                text +=
                    " " + v.ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            eng::Log::Info("desktop native: {}", text);
            return JValue();
        };
    };

    // ---- ads ---------------------------------------------------------------------------
    Add("ShowBanner", {Z, S}, V, logged("banner shown"));
    Add("HideBanner", {}, V, logged("banner hidden"));
    // Each question draws afresh and the answer is not stored. ShowInterstitialAdForTag does not
    // draw at all, so it shows an ad whatever was answered here.
    Add("IsInterstitialAdAvailableForTag", {S}, Z,
        [this](Args) { return JValue(mSettings.interstitial.Draw()); });
    Add("IsStaticInterstitialAdAvailableForTag", {S}, Z,
        [this](Args) { return JValue(mSettings.staticInterstitial.Draw()); });
    Add("IsIncentivizedAdAvailableForTag", {S}, Z,
        [this](Args) { return JValue(mSettings.rewarded.Draw()); });
    Add("ShowInterstitialAdForTag", {S}, V, [this](Args a) {
        mAds.Show(AdSimulator::Kind::Interstitial, Str(a[0]), mSettings);
        return JValue();
    });
    Add("ShowStaticInterstitialAdForTag", {S}, V, [this](Args a) {
        mAds.Show(AdSimulator::Kind::StaticInterstitial, Str(a[0]), mSettings);
        return JValue();
    });
    Add("ShowIncentivizedAdForTag", {S}, V, [this](Args a) {
        // No fill: the video closes at once without a reward, as the phone's side answers.
        if (mSettings.rewardedShowFails || !mSettings.rewarded.Draw()) {
            // The verdict goes before the hide, the same order as in AdSimulator::Finish. No show
            // message is sent, as no ad came on screen.
            PostToRoot("callback_didFailToCompleteAdWithTag", Str(a[0]));
            PostToRoot("callback_didHideAdWithTag", Str(a[0]));
            return JValue();
        }
        mAds.Show(AdSimulator::Kind::Rewarded, Str(a[0]), mSettings);
        return JValue();
    });
    Add("ShowGifAds", {I, I, I, F}, V, logged("gif ad shown"));
    Add("HideGifAds", {}, V, logged("gif ad hidden"));

    // ---- app, pages, sharing -----------------------------------------------------------
    Add("SendEmail", {S, S, S}, V, [this](Args a) {
        // The first two arguments swap places: MailTo takes the call's second argument first.
        Page("e-mail", UrlOpener::MailTo(Str(a[1]), Str(a[0]), Str(a[2])));
        return JValue();
    });
    Add("QuitApp", {}, V, [](Args) {
        eng::Log::Info("desktop native: quit");
        if (eng::Engine::HasCurrent()) eng::Engine::Current().Quit();
        return JValue();
    });
    Add("RateByUrl", {}, V, [this](Args) {
        Page("rate", mSettings.rateUrl);
        return JValue();
    });
    Add("TapticImpact", {I}, V, [](Args a) {
        static constexpr const char* TYPES[] = {"Light", "Medium", "Heavy"};
        // Checked against the table before it is used as an index: 2 logs "Heavy", while 3 logs
        // "of unknown type 3".
        int type = a[0].AsInt();
        eng::Log::Info(
            "desktop native: haptic pulse {}",
            type >= 0 && type < 3 ? TYPES[type] : fmt::format("of unknown type {}", type));
        return JValue();
    });
    Add("Share", {S}, V, [this](Args a) {
        // The phone's share sheet: here the picture that would go out, on a card.
        std::string path = a[0].IsNull() ? std::string() : Str(a[0]);
        eng::Log::Info("desktop native: share {}", path.empty() ? "(no picture)" : path);
        std::shared_ptr<eng::Texture2D> picture;
        if (!path.empty()) {
            picture = std::make_shared<eng::Texture2D>();
            auto read = eng::ReadRegularFile(path, eng::FileKind::Asset);
            if (!read || !picture->LoadImage(reinterpret_cast<const uint8_t*>(read.bytes.data()),
                                             read.bytes.size())) {
                eng::Log::Warn("desktop native: share: {} is no picture", path);
                // Dropping the texture makes the card below choose the "nothing to share" text, as
                // it does for an empty path.
                picture.reset();
            }
        }
        ShowCard(Text("share"), Text(picture ? "share_line" : "share_nothing"), picture);
        return JValue();
    });
    Add("FBShareImage", {S, S}, V, [](Args a) {
        eng::Log::Info("desktop native: share image {} {}", Str(a[0]), Str(a[1]));
        // Sharing succeeds at once here; the game gets the result as a message, not as the return
        // value.
        PostToRoot("callback_fbShareResult", "success");
        return JValue();
    });
    Add("FBShareText", {S, S}, V, [](Args a) {
        eng::Log::Info("desktop native: share text {} {}", Str(a[0]), Str(a[1]));
        PostToRoot("callback_fbShareResult", "success");
        return JValue();
    });
    Add("IsNeedShowMoreGame", {}, Z, [this](Args) { return JValue(mSettings.showMoreGame); });
    Add("MoreGameClick", {}, V, [this](Args) {
        // The address is only logged. A card takes the place of the page, even when openPages is
        // set.
        eng::Log::Info("desktop native: more games page ({})", mSettings.moreGamesUrl);
        ShowCard(Text("more_games"), Text("more_games_line"));
        return JValue();
    });
    Add("IsNeedShowPrivacy", {}, Z, [this](Args) { return JValue(mSettings.showPrivacy); });
    Add("IsNeedShowFeedBack", {}, Z, [this](Args) { return JValue(mSettings.showFeedback); });
    Add("ShowPrivacy", {I}, V, [this](Args a) {
        // Types 1, 2 and 3 pick the privacy, rules and feedback pages. Another number warns and
        // opens nothing, and the call still returns normally.
        switch (a[0].AsInt()) {
            case 1:
                Page("privacy", mSettings.privacyUrl);
                break;
            case 2:
                Page("rules", mSettings.rulesUrl);
                break;
            case 3:
                Page("feedback", mSettings.feedbackUrl);
                break;
            default:
                eng::Log::Warn("ShowPrivacy: unknown page type {}", a[0].AsInt());
        }
        return JValue();
    });

    // ---- analytics (the events log records each call with its types) -------------------
    Add("AnalyticsCustom", {S, S}, V, logged("analytics"));
    Add("AnalyticsCustomSingleParam", {S, S}, V, logged("analytics"));
    Add("UmengLevelStart", {S}, V, logged("level start"));
    Add("UmengLevelFail", {S}, V, logged("level fail"));
    // The second signature of the same name. Exact matching means a call with the extra Int would
    // not find the entry above.
    Add("UmengLevelFail", {S, I}, V, logged("level fail"));
    Add("UmengLevelFinish", {S}, V, logged("level finish"));
    Add("UmengLevelFinish", {S, I}, V, logged("level finish"));
    Add("UmengSetUserLevel", {I}, V, logged("user level"));
    Add("ReYunTrackEvent", {S}, V, logged("track event"));

    // ---- notifications -----------------------------------------------------------------
    Add("RegisterLocalNotification", {}, V, [this](Args) {
        // The permission answer travels as a message, "1" or "0", because the call itself returns
        // nothing.
        PostToRoot("callback_registerNotificationResult",
                   mSettings.notificationsAllowed ? "1" : "0");
        return JValue();
    });
    Add("AddLocalNotification", {S, F}, V, [](Args a) {
        NotificationSchedule::Add(Str(a[0]), a[1].AsFloat());
        return JValue();
    });
    Add("ClearAllLocalNotifications", {}, V, [](Args) {
        NotificationSchedule::Clear();
        return JValue();
    });

    // ---- identity, leaderboard, log-in -------------------------------------------------
    Add("GetChannel", {}, S, [this](Args) { return JValue(mSettings.channel); });
    // The id is worked out when first asked for, so the file is not touched while the bridge is
    // being constructed.
    Add("GetUDID", {}, S, [this](Args) { return JValue(DeviceId()); });
    Add("GetAndroidSDKVersion", {}, I,
        [this](Args) { return JValue(std::int32_t(mSettings.systemVersion)); });
    Add("Login", {}, V, logged("log-in"));
    Add("IsLeaderboardSupported", {}, Z, [this](Args) { return JValue(mSettings.leaderboard); });
    // The score is declared as a Long, so a call that passes an Int does not match and CallStatic
    // reports no such method.
    Add("ReportScoreToLeaderboard", {J, S}, V, logged("leaderboard: score"));
    Add("ShowLeaderboard", {}, V, [this](Args) {
        eng::Log::Info("desktop native: leaderboard page");
        ShowCard(Text("leaderboard"), Text("leaderboard_line"));
        return JValue();
    });
    Add("ShowAchievement", {}, V, [this](Args) {
        eng::Log::Info("desktop native: achievements page");
        ShowCard(Text("achievements"), Text("achievements_line"));
        return JValue();
    });
    Add("ReportAchievement", {J, S}, V, logged("leaderboard: achievement"));
}

// Ticks the native side once per frame, and starts each engine's run with no ad showing.
class DesktopNativeSystem : public eng::EngineSystem {
public:
    // The bridge lives as long as the process, while a system is built for each engine, so the
    // state of an earlier run is cleared here.
    explicit DesktopNativeSystem(eng::Engine&) { DesktopBridge::Instance()->ResetRun(); }
    int Priority() const override { return -40; }  // the native side answers first
    void OnAfterUpdate() override { DesktopBridge::Instance()->Tick(); }
};
ENG_REGISTER_SYSTEM(DesktopNativeSystem);

}  // namespace crumble::desktop
