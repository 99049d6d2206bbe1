#pragma once
// How the desktop stand-in for the phone's native side behaves. Read from a JSON file: the
// path in $CRUMBLE_NATIVE_SETTINGS, else native_settings.json in the persistent-data
// directory; every key is optional.
//
//   { "ads": { "interstitial": "always", "staticInterstitial": "never", "rewarded": 0.7,
//              "seconds": 5, "closeAfter": -1 },
//     "channel": "android_googleplay", "deviceId": "", "systemVersion": 30,
//     "packageId": "com.vudeve.crumble",
//     "contentServer": "https://content.crumble.example.com/moregame/",
//     "notificationsAllowed": true, "openPages": true,
//     "showMoreGame": true, "showPrivacy": true, "showFeedback": true, "leaderboard": true,
//     "pages": { "rate": "https://...", "privacy": "...", "rules": "...", "feedback": "...",
//                "moreGames": "..." } }
//
// Availability: "always", "never" or a fill rate 0..1 drawn per query. "closeAfter" >= 0
// makes the simulated player close every ad after that many seconds (a rewarded video closed
// before its end pays nothing).

#include <filesystem>
#include <string>

namespace crumble::desktop {

struct AdAvailability {
    float fillRate = 1;  // 1: always, 0: never
    // One draw: is an ad there now?
    bool Draw() const;
};

struct DesktopSettings {
    AdAvailability interstitial, staticInterstitial, rewarded;
    float adSeconds = 5;
    float closeAfter = -1;
    // A rewarded video reported available that still fails to show (no fill at show time).
    bool rewardedShowFails = false;
    std::string channel = "android_googleplay";
    std::string deviceId;  // empty: generated once and kept in the data directory
    int systemVersion = 30;
    // The app's package identifier and the more-games content server (https, ending in "/").
    std::string packageId = "com.vudeve.crumble";
    std::string contentServer = "https://content.crumble.example.com/moregame/";
    bool notificationsAllowed = true;
    bool openPages = true;  // open pages with the desktop's opener (windowed runs only)
    // As a phone with every page: each button of the settings menu and the home screen shows.
    bool showMoreGame = true, showPrivacy = true, showFeedback = true;
    bool leaderboard = true;  // the platform's leaderboard and achievements service
    std::string rateUrl = "https://play.example.com/store/apps/details?id=com.vudeve.crumble";
    std::string privacyUrl = "https://crumble.example.com/privacy";
    std::string rulesUrl = "https://crumble.example.com/terms";
    std::string feedbackUrl = "https://crumble.example.com/feedback";
    std::string moreGamesUrl = "https://play.example.com/store/apps/developer?id=vudeve";

    // Applies a JSON text; problems are logged with `origin` and leave the defaults.
    bool ApplyJson(const std::string& text, const std::string& origin);
    // The settings from the usual file (see above), or the defaults.
    static DesktopSettings Load();
    static std::filesystem::path DefaultFile();
};

}  // namespace crumble::desktop
