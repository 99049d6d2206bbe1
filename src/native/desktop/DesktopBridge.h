#pragma once
// The desktop's native side: the class "com.vudeve.UBridge" behind the engine's native
// bridge, implementing every static method the game calls with the Java argument and result
// types a phone build would look up. Ads are simulated with a visible overlay and a timer,
// reminders are kept in a schedule file, pages open with the desktop's opener (windowed
// runs), analytics and the rest are logged; answers arrive as messages to the root on the
// main thread. Registered when the program starts; configured by DesktopSettings.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/NativeBridge.h"
#include "native/desktop/AdSimulator.h"
#include "native/desktop/DesktopSettings.h"
#include "native/desktop/PageOverlay.h"

namespace crumble::desktop {

class DesktopBridge : public eng::NativeClass {
public:
    static constexpr const char* CLASS_NAME = "com.vudeve.UBridge";

    DesktopBridge();

    // The registered instance (created and registered on first use).
    static std::shared_ptr<DesktopBridge> Instance();
    // Registers the instance with the native bridge (again, after a test cleared it).
    static void Install();

    const std::string& ClassName() const override { return mName; }
    std::optional<eng::JValue> CallStatic(const std::string& method,
                                          std::span<const eng::JValue> args,
                                          eng::JType resultType) override;

    DesktopSettings& Settings() { return mSettings; }
    void SetSettings(DesktopSettings s) { mSettings = std::move(s); }
    AdSimulator& Ads() { return mAds; }
    PageOverlay& Overlay() { return mOverlay; }

    // Steering of the simulated ads from a script (the "ads" event): what the native side
    // answers from now on. Keys, each optional:
    //   "rewarded": "ready" (available, shows) | "none" (not available) | "fail" (reported
    //               available, then fails to show: closed at once without a reward)
    //   "watch": "full" (the player watches to the end) | "skip" (closes after 1 s)
    //   "interstitial": "ready" | "none"
    // CheckAdScript returns what is wrong with a value (empty when fine).
    static std::string CheckAdScript(const nlohmann::json& value);
    void ApplyAdScript(const nlohmann::json& value);
    static constexpr float SKIP_AFTER_SECONDS = 1.0f;
    // A script's "native" event: [method, argument] as strings, the argument optional.
    static std::string CheckNativeMessageScript(const nlohmann::json& value);

    // Every frame (the engine system calls it): the ad timeline, finished openers.
    void Tick();
    // A new engine: forget the ad on screen.
    void ResetRun() {
        mAds.Reset();
        mOverlay.Reset();
    }

    // The device id: from the settings, else generated once and kept in device_id.txt in
    // the persistent-data directory.
    std::string DeviceId();
    // Logs a page and opens it with the desktop's opener (windowed runs, when allowed).
    void OpenPage(const char* what, const std::string& url) { Page(what, url); }

    // The texts of the stand-ins for the phone's pages come from the game's string tables,
    // in the player's language, through this lookup (the app sets it). A key it lacks, or
    // no lookup at all, gives the English text and a log line naming the key.
    using TextSource = std::function<std::optional<std::string>(const std::string& key)>;
    void SetTextSource(TextSource source) { mTextSource = std::move(source); }
    // The text under "page:" + `name` ("page:share").
    std::string Text(const std::string& name);
    // The card title of a page the phone would open ("rate", "privacy", "rules",
    // "feedback", "e-mail", "page").
    std::string PageTitle(const std::string& what) { return Text(what); }
    // Every method name with its JNI descriptor, as the table holds them.
    std::vector<std::string> Signatures() const;

private:
    // A card in the player's language that says how to close it.
    void ShowCard(const std::string& title, const std::string& line,
                  std::shared_ptr<eng::Texture2D> picture = nullptr);
    using Args = std::span<const eng::JValue>;
    using Handler = std::function<eng::JValue(Args)>;
    struct Method {
        std::vector<eng::JType> args;
        eng::JType result;
        Handler fn;
    };
    void Add(const std::string& name, std::vector<eng::JType> args, eng::JType result, Handler fn);
    void Page(const char* what, const std::string& url);

    std::string mName = CLASS_NAME;
    std::multimap<std::string, Method> mMethods;
    DesktopSettings mSettings;
    AdSimulator mAds;
    PageOverlay mOverlay;
    TextSource mTextSource;
    std::filesystem::path mDeviceIdFile;  // where mDeviceId was read or generated for
    std::string mDeviceId;
};

}  // namespace crumble::desktop
