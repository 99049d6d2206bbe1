#include <gtest/gtest.h>

#include <functional>

#include "game/core/GameApplication.h"
#include "game/core/GameTest.h"
#include "game/services/VXAnalyticsCustom.h"

using crumble::GameApplication;
using crumble::VX::AnalyticsMap;
using crumble::VX::VXApplication;

namespace {
class BridgeCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = GameApplication::Instance();
        world.bridge->ClearCalls();
    }
    // "Method(descriptor) args..." of every call since the last look.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        for (auto& c : world.bridge->Calls()) {
            std::string line = c.method + eng::MethodDescriptor(c.args, c.resultType);
            for (auto& a : c.args) line += " " + a.ToJson()["value"].dump();
            out.push_back(line);
        }
        world.bridge->ClearCalls();
        return out;
    }
    gametest::GameWorld world;
    GameApplication* app = nullptr;
};
}  // namespace

TEST_F(BridgeCallsTest, FacadeOperationsReachTheNativeSideWithJavaTypes) {
    using T = VXApplication::TapticImpactType;
    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"banner without remote switch", [&] { app->ShowBanner(true); }, {}},
        {"banner ignoring the switch",
         [&] { app->ShowBannerNoRemote(true); },
         {R"(ShowBanner(ZLjava/lang/String;)V true "Banner")"}},
        {"hide banner", [&] { app->HideBanner(); }, {"HideBanner()V"}},
        {"rewarded availability",
         [&] { app->IsIncentivizedAdAvailable(); },
         {R"(IsIncentivizedAdAvailableForTag(Ljava/lang/String;)Z "")"}},
        {"static interstitial",
         [&] { app->IsStaticInterstitialAdAvailable(); },
         {R"(IsStaticInterstitialAdAvailableForTag(Ljava/lang/String;)Z "StaticInterstitial")"}},
        {"gif ads", [&] { app->ShowGifAds(1, 2, 90, 0.5f); }, {"ShowGifAds(IIIF)V 1 2 90 0.5"}},
        {"e-mail",
         [&] { app->SendEmail("s", "a@b", "body"); },
         {R"(SendEmail(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V "s" "a@b" "body")"}},
        {"haptics, key absent", [&] { app->TapticImpact(T::Heavy); }, {"TapticImpact(I)V 2"}},
        {"share passes only the path",
         [&] { app->Share("text", "/p.png"); },
         {R"(Share(Ljava/lang/String;)V "/p.png")"}},
        {"level fail with score",
         [&] { app->UmengLevelFail("4", 3); },
         {R"(UmengLevelFail(Ljava/lang/String;I)V "4" 3)"}},
        {"user level", [&] { app->UmengSetUserLevel(9); }, {"UmengSetUserLevel(I)V 9"}},
        {"reminder",
         [&] { app->AddLocalNotification("Come back", 86400.0f); },
         {R"(AddLocalNotification(Ljava/lang/String;F)V "Come back" 86400.0)"}},
        {"leaderboard score",
         [&] { app->ReportScoreToLeaderboard(123, "best"); },
         {R"(ReportScoreToLeaderboard(JLjava/lang/String;)V 123 "best")"}},
        {"achievements",
         [&] { app->ShowAchievements(); },
         {"ShowAchievement()V", "IsLeaderboardSupported()Z"}},
        {"privacy page",
         [&] { app->ShowPrivacy(VXApplication::PrivacyType::Rules); },
         {"ShowPrivacy(I)V 2"}},
        {"system version", [&] { app->GetSystemVersion(); }, {"GetAndroidSDKVersion()I"}},
        {"device id", [&] { app->udid(); }, {"GetUDID()Ljava/lang/String;"}},
        {"rate in game only logs", [&] { app->RateInGame(); }, {}},
        {"dropped analytics", [&] { app->KochavaCustomEvent("e"); }, {}},
    };
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(Take(), c.expected) << c.name;
    }
    world.prefs->SetInt("is_vibrate_on", 0);
    app->TapticImpact(T::Heavy);
    EXPECT_TRUE(Take().empty()) << "vibration switched off";
}

TEST_F(BridgeCallsTest, ChannelNamesParseIgnoringCase) {
    const std::pair<const char*, VXApplication::Channel> cases[] = {
        {"OPPO", VXApplication::Channel::oppo},
        {"oppo_mini", VXApplication::Channel::oppo_mini},
        {"Android_GooglePlay", VXApplication::Channel::android_googleplay},
        {"huawei", VXApplication::Channel::unknown},
        {"", VXApplication::Channel::unknown}};
    for (auto& [text, channel] : cases) {
        world.bridge->SetResult("GetChannel", eng::JValue(text));
        EXPECT_EQ(app->channel(), channel) << text;
    }
}

TEST_F(BridgeCallsTest, AnalyticsReachBothSinksWithTheFlattenedText) {
    struct Case {
        const char* name;
        std::function<void()> send;
        std::string expected;  // the native call
    };
    const Case cases[] = {
        {"map in order",
         [&] {
             AnalyticsMap m;
             m.Add("type", "finish").Add("action", "start");
             app->EngineAnalyticsCustom("interstitial", m);
         },
         R"(AnalyticsCustom "interstitial" "type,finish,action,start")"},
        {"no map is null", [&] { app->EngineAnalyticsCustom("AdImpression"); },
         R"(AnalyticsCustom "AdImpression" null)"},
        {"empty map is the empty text", [&] { app->EngineAnalyticsCustom("e", AnalyticsMap{}); },
         R"(AnalyticsCustom "e" "")"},
        {"bools as True/False",
         [&] {
             AnalyticsMap m;
             m.Add("type", "Music").Add("isopen", false);
             app->EngineAnalyticsCustom("setting", m);
         },
         R"(AnalyticsCustom "setting" "type,Music,isopen,False")"},
        {"key and value", [&] { app->EngineAnalyticsCustom("LevelStart", "level", 4); },
         R"(AnalyticsCustom "LevelStart" "level,4")"},
        {"float and commas pass unescaped",
         [&] {
             AnalyticsMap m;
             m.Add("Time", 12.5f).Add("a,b", "c,d").Add("none", nullptr);
             app->EngineAnalyticsCustom("LevelFinish", m);
         },
         R"(AnalyticsCustom "LevelFinish" "Time,12.5,a,b,c,d,none,")"},
        {"single parameter", [&] { app->AnalyticsCustomSingleParam("p", true); },
         R"(AnalyticsCustomSingleParam "p" "True")"},
    };
    for (const Case& c : cases) {
        world.analytics->Clear();
        c.send();
        auto calls = world.bridge->Calls();
        ASSERT_EQ(calls.size(), 1u) << c.name;
        std::string line = calls[0].method;
        for (auto& a : calls[0].args) line += " " + a.ToJson()["value"].dump();
        EXPECT_EQ(line, c.expected) << c.name;
        EXPECT_EQ(eng::MethodDescriptor(calls[0].args, calls[0].resultType),
                  "(Ljava/lang/String;Ljava/lang/String;)V");
        world.bridge->ClearCalls();
    }
    // The engine's service got the typed map, none staying none.
    world.analytics->Clear();
    app->EngineAnalyticsCustom("AdImpression");
    app->EngineAnalyticsCustom("LevelStart", "level", 4);
    ASSERT_EQ(world.analytics->Events().size(), 2u);
    EXPECT_FALSE(world.analytics->Events()[0].params.has_value());
    EXPECT_EQ(std::get<std::int32_t>(*world.analytics->Events()[1].params->Find("level")), 4);

    // The catalogue reports nothing.
    world.bridge->ClearCalls();
    world.analytics->Clear();
    crumble::VX::VXAnalyticsCustom::LevelComplete(3, 100);
    crumble::VX::VXAnalyticsCustom::InterstitalVideoClicked("p", 1);
    EXPECT_TRUE(world.bridge->Calls().empty());
    EXPECT_TRUE(world.analytics->Events().empty());
}

TEST_F(BridgeCallsTest, NotificationPermissionIsReportedOncePerInstallation) {
    auto post = [&](const char* arg) {
        world.engine->PostMessage("__vxapplication__", "callback_registerNotificationResult", arg);
        world.Frame();
    };
    post("yes");
    EXPECT_FALSE(world.prefs->HasKey("regNotifyResult"));
    post("1");
    post("1");
    post("0");
    ASSERT_EQ(world.analytics->Events().size(), 1u);
    EXPECT_EQ(world.analytics->Events()[0].name, "regNotifyResult");
    EXPECT_EQ(world.prefs->GetInt("regNotifyResult", -1), 1);
    auto calls = world.bridge->CallsTo("AnalyticsCustom");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[1], eng::JValue("result,True"));
}

TEST_F(BridgeCallsTest, FacadeDefaults) {
    EXPECT_TRUE(app->IsNativeAdAvailable());
    EXPECT_EQ(app->LoadNativeAdInfo(), "");
    EXPECT_TRUE(app->IsInstallShortcut());
    EXPECT_FALSE(app->CanRateInGame());
    EXPECT_TRUE(app->GetAvidlyAdConfigWithPlacementID("x").empty());
    EXPECT_TRUE(Take().empty());
}
