/*
 * Loads settings from a JSON file and checks that each value read is either the stored one or the
 * caller's default. A table of cases drives one test: it writes the file, loads it, reads three
 * keys and looks for the expected log text. A separate test loads JSON text directly to show that
 * a failed load leaves earlier values in place. The settings are static, so both clear them when
 * done.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "engine/core/Log.h"
#include "engine/platform/RemoteSettings.h"
#include "support/TempDir.h"

namespace {

using eng::RemoteSettings;

// One file content with the values it must produce. The expected values equal the defaults in the
// comments below wherever the file gives nothing usable.
struct RemoteCase {
    const char* name;
    std::optional<std::string> file;  // none: the file does not exist
    bool canAds, banner;  // GetBool("CanAdsByRemote", true), GetBool("EnableBanner", false)
    int interval;         // GetInt("InterstitialAd_FinishAd_intervaltime", 60)
    const char* logged;   // a log line containing this, or ""
};

class RemoteSettingsCases : public ::testing::TestWithParam<RemoteCase> {
protected:
    // Without this, values from one case would remain for the next, and a load that fails would
    // appear to have read them.
    void TearDown() override { RemoteSettings::Clear(); }
    test::TempDir mDir;
};

TEST_P(RemoteSettingsCases, ReadsValuesOrFallsBackToDefaults) {
    const RemoteCase& c = GetParam();
    auto path = mDir.Path() / "remote.json";
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // Load runs. With no content, no file is created.
    if (c.file) std::ofstream(path) << *c.file;
    eng::LogCapture log;
    RemoteSettings::Load(path.string());
    EXPECT_EQ(RemoteSettings::GetBool("CanAdsByRemote", true), c.canAds);
    EXPECT_EQ(RemoteSettings::GetBool("EnableBanner", false), c.banner);
    EXPECT_EQ(RemoteSettings::GetInt("InterstitialAd_FinishAd_intervaltime", 60), c.interval);
    // An empty text means that the log is not examined for this case, not that it must be empty.
    if (*c.logged) {
        EXPECT_TRUE(log.Contains(c.logged)) << "expected a log line with: " << c.logged;
    }
}

// Types are matched strictly: the string "no", the number 1 and the string "90" all give defaults.
// Numbers count as ints by value, so 30.0 reads as 30 while 30.5 is refused. 4294967296 is 2^32,
// which would wrap to 0 in 32 bits, and is refused too. The malformed case stops after a complete
// pair, and even that pair is not taken over.
INSTANTIATE_TEST_SUITE_P(
    Files, RemoteSettingsCases,
    ::testing::Values(
        RemoteCase{"Missing", std::nullopt, true, false, 60, "no file"},
        RemoteCase{"Valid", R"({"CanAdsByRemote": false, "EnableBanner": true,
                               "InterstitialAd_FinishAd_intervaltime": 90})",
                   false, true, 90, ""},
        RemoteCase{"Partial", R"({"EnableBanner": true})", true, true, 60, ""},
        RemoteCase{"Malformed", R"({"CanAdsByRemote": false,)", true, false, 60, "not valid JSON"},
        RemoteCase{"NotAnObject", R"([false, true, 90])", true, false, 60, "expected an object"},
        RemoteCase{"WrongTypes", R"({"CanAdsByRemote": "no", "EnableBanner": 1,
                                    "InterstitialAd_FinishAd_intervaltime": "90"})",
                   true, false, 60, "'CanAdsByRemote'"},
        RemoteCase{"IntegralFloatIsAnInt", R"({"InterstitialAd_FinishAd_intervaltime": 30.0})",
                   true, false, 30, ""},
        RemoteCase{"FractionIsNoInt", R"({"InterstitialAd_FinishAd_intervaltime": 30.5})", true,
                   false, 60, "not an int"},
        RemoteCase{"IntOutOfRange", R"({"InterstitialAd_FinishAd_intervaltime": 4294967296})", true,
                   false, 60, "not an int"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoteSettings, AFailedReloadKeepsTheLastGoodValues) {
    eng::LogCapture log;
    // The second argument labels the source, and the log line for the failed load must mention it.
    ASSERT_TRUE(RemoteSettings::LoadJson(
        R"({"isDebugAds": false, "host": "https://example.invalid/"})", "first"));
    EXPECT_FALSE(RemoteSettings::LoadJson("{oops", "second"));
    // The default is the opposite of the stored value, so false can only come from the first load;
    // after Clear the same call returns true.
    EXPECT_FALSE(RemoteSettings::GetBool("isDebugAds", true));
    EXPECT_EQ(RemoteSettings::GetString("host", ""), "https://example.invalid/");
    EXPECT_TRUE(log.Contains("second"));
    RemoteSettings::Clear();
    EXPECT_TRUE(RemoteSettings::GetBool("isDebugAds", true));
}

}  // namespace
