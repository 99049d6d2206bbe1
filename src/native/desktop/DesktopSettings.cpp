/*
 * Turns a JSON text into the settings the desktop bridge runs on, starting from the defaults in
 * the struct. Load picks the file through DefaultFile, reads it and hands the text to ApplyJson,
 * which overwrites one field per key it finds. A bad value costs only its own field: it is logged
 * and the field keeps what it held. Draw is used later, when an ad's availability is asked for.
 */
#include "native/desktop/DesktopSettings.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/FileRead.h"
#include "engine/data/JsonText.h"
#include "engine/platform/Paths.h"

namespace crumble::desktop {

// The two ends answer without a random number, so a rate of 1 cannot miss and a rate of 0 cannot
// hit. In between, 0.7 gives true when the number drawn is below 0.7, so two queries in a row may
// differ.
bool AdAvailability::Draw() const {
    if (fillRate >= 1) return true;
    if (fillRate <= 0) return false;
    return eng::Random::Value01() < fillRate;
}

namespace {
bool ReadAvailability(const nlohmann::json& v, AdAvailability& out, const std::string& where) {
    if (v.is_string() && v == "always") {
        out.fillRate = 1;
    } else if (v.is_string() && v == "never") {
        out.fillRate = 0;
    } else if (v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 1) {
        out.fillRate = v.get<float>();
    } else {
        // A rate such as 1.5 lands here as well; `out` is left untouched.
        eng::Log::Warn("{}: expected \"always\", \"never\" or a fill rate 0..1", where);
        return false;
    }
    return true;
}

template <class T>
void Read(const nlohmann::json& j, const char* key, T& out, const std::string& origin) {
    if (!j.contains(key)) return;
    try {
        // get throws on a mismatched type before the assignment happens, so `out` still holds its
        // earlier value in the handler.
        out = j.at(key).get<T>();
    } catch (const nlohmann::json::exception&) {
        eng::Log::Warn("{}: '{}' has the wrong type; keeping the default", origin, key);
    }
}
}  // namespace

// Returns false only when the text as a whole is unusable; rejected single keys still give true.
bool DesktopSettings::ApplyJson(const std::string& text, const std::string& origin) {
    std::string why = "not an object";
    auto doc = eng::ParseJson(text, &why);
    if (!doc || !doc->is_object()) {
        eng::Log::Error("{}: not a JSON object ({}); the native side keeps its defaults", origin,
                        why);
        return false;
    }
    const nlohmann::json& j = *doc;
    if (j.contains("ads")) {
        // `j` is const, so operator[] cannot insert and needs the contains check first. If "ads"
        // is not an object, contains is false for every key below and the block changes nothing.
        const auto& ads = j["ads"];
        if (ads.contains("interstitial"))
            ReadAvailability(ads["interstitial"], interstitial, origin + " ads.interstitial");
        if (ads.contains("staticInterstitial"))
            ReadAvailability(ads["staticInterstitial"], staticInterstitial,
                             origin + " ads.staticInterstitial");
        if (ads.contains("rewarded"))
            ReadAvailability(ads["rewarded"], rewarded, origin + " ads.rewarded");
        Read(ads, "seconds", adSeconds, origin);
        Read(ads, "closeAfter", closeAfter, origin);
    }
    Read(j, "channel", channel, origin);
    Read(j, "deviceId", deviceId, origin);
    Read(j, "systemVersion", systemVersion, origin);
    Read(j, "packageId", packageId, origin);
    Read(j, "contentServer", contentServer, origin);
    Read(j, "notificationsAllowed", notificationsAllowed, origin);
    Read(j, "openPages", openPages, origin);
    Read(j, "showMoreGame", showMoreGame, origin);
    Read(j, "leaderboard", leaderboard, origin);
    Read(j, "showPrivacy", showPrivacy, origin);
    Read(j, "showFeedback", showFeedback, origin);
    if (j.contains("pages")) {
        const auto& p = j["pages"];
        Read(p, "rate", rateUrl, origin);
        Read(p, "privacy", privacyUrl, origin);
        Read(p, "rules", rulesUrl, origin);
        Read(p, "feedback", feedbackUrl, origin);
        Read(p, "moreGames", moreGamesUrl, origin);
    }
    return true;
}

std::filesystem::path DesktopSettings::DefaultFile() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("CRUMBLE_NATIVE_SETTINGS"); env && *env) return env;
    return eng::Paths::PersistentDataDir() / "native_settings.json";
}

DesktopSettings DesktopSettings::Load() {
    DesktopSettings s;
    auto file = DefaultFile();
    // A missing file is the normal case and stays silent; other read faults are logged.
    auto read = eng::ReadRegularFile(file, eng::FileKind::Settings);
    if (read.Ok())
        s.ApplyJson(read.bytes, file.string());
    else if (read.fault != eng::FileFault::Missing)
        eng::Log::Error("native settings {} {}; using the defaults", file.string(), read.why);
    return s;
}

}  // namespace crumble::desktop
