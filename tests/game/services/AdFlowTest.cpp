#include <gtest/gtest.h>

#include <optional>

#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameApplication.h"
#include "game/core/GameTest.h"

using crumble::GameApplication;

namespace {
class AdFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.bridge->SetResult("IsInterstitialAdAvailableForTag", true);
        app = GameApplication::Instance();
    }
    void Message(const std::string& method, const std::string& arg = "tag") {
        world.engine->PostMessage("__vxapplication__", method, arg);
        world.Frame();
    }
    size_t Calls(const std::string& method) const { return world.bridge->CallsTo(method).size(); }

    gametest::GameWorld world;
    GameApplication* app = nullptr;
};
}  // namespace

TEST_F(AdFlowTest, RootIsOnePersistentObjectNamedForNativeMessages) {
    EXPECT_EQ(app->Owner()->Name(), "__vxapplication__");
    EXPECT_EQ(app->Owner()->GetScene(), &world.engine->Scenes().PersistentScene());
    EXPECT_EQ(GameApplication::Instance(), app);
    EXPECT_EQ(world.engine->FindComponentsOfType<GameApplication>().size(), 1u);
    EXPECT_TRUE(app->CanAdsByRemote);
    EXPECT_FALSE(app->CanShowBannerRemote);
    EXPECT_EQ(Calls("Login"), 1u);
    EXPECT_EQ(eng::Time::TargetFrameRate(), 60);
    EXPECT_FALSE(eng::Input::MultiTouch());
}

TEST_F(AdFlowTest, InterstitialContinuationRunsOnceWhenTheAdCloses) {
    int done = 0;
    app->ShowInterstitialAd([&] { ++done; });
    ASSERT_EQ(Calls("ShowInterstitialAdForTag"), 1u);
    EXPECT_EQ(world.bridge->CallsTo("IsInterstitialAdAvailableForTag")[0].args[0],
              eng::JValue("Interstitial"));
    Message("callback_didShowAdWithTag");
    EXPECT_EQ(done, 0);
    Message("callback_didHideAdWithTag");
    EXPECT_EQ(done, 1);
    Message("callback_didHideAdWithTag");
    EXPECT_EQ(done, 1) << "never twice for one request";

    world.bridge->SetResult("IsInterstitialAdAvailableForTag", false);
    app->ShowInterstitialAd([&] { ++done; });
    EXPECT_EQ(done, 2) << "no ad: at once";
    EXPECT_EQ(Calls("ShowInterstitialAdForTag"), 1u);
}

TEST_F(AdFlowTest, AnAdOnScreenMutesTheGame) {
    eng::AudioListener::SetGlobalVolume(0.5f);
    Message("callback_didShowAdWithTag", "x");
    EXPECT_EQ(eng::AudioListener::GlobalVolume(), 0.0f);
    Message("callback_didHideAdWithTag", "x");
    EXPECT_EQ(eng::AudioListener::GlobalVolume(), 1.0f);
}

TEST(AdRemoteSwitch, OffAnswersWithoutNativeCalls) {
    gametest::GameWorld world;
    eng::RemoteSettings::LoadJson(R"({"CanAdsByRemote": false, "EnableBanner": true})", "test");
    world.bridge->SetResult("IsInterstitialAdAvailableForTag", true);
    auto* app = GameApplication::Instance();
    EXPECT_FALSE(app->CanAdsByRemote);
    EXPECT_FALSE(app->IsInterstitialAdAvailable());
    EXPECT_FALSE(app->IsIncentivizedAdAvailable());
    EXPECT_FALSE(app->IsStaticInterstitialAdAvailable());
    bool done = false;
    app->ShowInterstitialAd([&] { done = true; });
    EXPECT_TRUE(done);
    app->ShowBanner(true);
    app->ShowBannerNoRemote(true);
    for (auto& c : world.bridge->Calls())
        EXPECT_TRUE(c.method == "Login") << "unexpected native call " << c.method;
}

// Rewarded video: scripted native messages against the time the continuation runs.
TEST_F(AdFlowTest, RewardedVideoVerdictAndTheTwoSecondWait) {
    struct Step {
        double at;  // game seconds after the request
        const char* message;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool reward;
        double calledAt;
    };
    const Case cases[] = {
        {"verdict before close",
         {{0.1, "callback_didShowAdWithTag"},
          {1.0, "callback_didCompleteAdWithTag"},
          {1.5, "callback_didHideAdWithTag"}},
         true,
         1.5},
        {"fail after close",
         {{0.1, "callback_didShowAdWithTag"},
          {1.0, "callback_didHideAdWithTag"},
          {2.0, "callback_didFailToCompleteAdWithTag"}},
         false,
         2.0},
        {"reward after close",
         {{0.1, "callback_didShowAdWithTag"},
          {1.0, "callback_didHideAdWithTag"},
          {2.5, "callback_didCompleteAdWithTag"}},
         true,
         2.5},
        {"no verdict",
         {{0.1, "callback_didShowAdWithTag"}, {1.0, "callback_didHideAdWithTag"}},
         false,
         3.0},
        {"verdict too late",
         {{0.1, "callback_didShowAdWithTag"},
          {1.0, "callback_didHideAdWithTag"},
          {3.5, "callback_didCompleteAdWithTag"}},
         false,
         3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        std::optional<bool> got;
        double calledAt = -1;
        double start = eng::Time::GameTime();
        app->ShowIncentivizedAd([&](bool ok) {
            ++calls;
            got = ok;
            calledAt = eng::Time::GameTime() - start;
        });
        EXPECT_EQ(world.bridge->CallsTo("ShowIncentivizedAdForTag").back().args[0],
                  eng::JValue(""));
        size_t next = 0;
        while (eng::Time::GameTime() - start < 5) {
            if (next < c.steps.size() && eng::Time::GameTime() - start >= c.steps[next].at - 1e-6)
                world.engine->PostMessage("__vxapplication__", c.steps[next++].message, "");
            world.Frame(0.05);
        }
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got, c.reward);
        EXPECT_NEAR(calledAt, c.calledAt, 0.11);
        EXPECT_EQ(app->onDidHideAd.Count(), 0u) << "handlers leave once the video completed";
        EXPECT_EQ(app->onDidCompleteAdRewards.Count(), 0u);
    }
}

TEST_F(AdFlowTest, TwoRewardedRequestsInARowCompleteOnlyTheSecondOnce) {
    int first = 0, second = 0;
    bool secondResult = false;
    app->ShowIncentivizedAd([&](bool) { ++first; });
    app->ShowIncentivizedAd([&](bool ok) {
        ++second;
        secondResult = ok;
    });
    EXPECT_EQ(app->onDidHideAd.Count(), 1u);
    EXPECT_EQ(app->onDidCompleteAdRewards.Count(), 1u);
    EXPECT_EQ(app->onDidCompleteAdRewardsFailed.Count(), 1u);
    Message("callback_didShowAdWithTag");
    Message("callback_didCompleteAdWithTag");
    Message("callback_didHideAdWithTag");
    world.Run(3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(secondResult);
}

TEST_F(AdFlowTest, RewardFlagFollowsTheMessages) {
    Message("callback_didCompleteAdWithTag");
    EXPECT_TRUE(app->HasGettedADRewards());
    Message("callback_didHideAdWithTag");
    EXPECT_TRUE(app->HasGettedADRewards()) << "the close leaves it";
    Message("callback_didShowAdWithTag");
    EXPECT_FALSE(app->HasGettedADRewards());

    std::optional<std::pair<bool, std::string>> login;
    app->onFacebookLogin.Subscribe(
        static_cast<const void*>(this),
        decltype(app->onFacebookLogin)::Fn([&](bool ok, const std::string& id) {
            login = {ok, id};
        }));
    Message("callback_completeFacebookLogin", "u42");
    EXPECT_EQ(login, (std::pair<bool, std::string>{true, "u42"}));
    Message("callback_failedFacebookLogin", "whatever");
    EXPECT_EQ(login, (std::pair<bool, std::string>{false, ""}));

    std::string shared;
    app->FBShareText("hi", "#tag", [&](const std::string& r) { shared = r; });
    Message("callback_fbShareResult", "ok");
    EXPECT_EQ(shared, "ok");
}
