// The settings menu of a level as the player uses it: the real stone scene, taps at screen
// points, the phone's answers from a recording native side.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"
#include "game/audio/SampleSound2D.h"
#include "game/bot/BotBase.h"
#include "game/core/GameTest.h"
#include "game/core/TolvaUtils.h"
#include "game/ui/SettingUI.h"

using namespace crumble;

namespace {

// The tests open the settings menu of a loaded level by tapping at screen points, then compare
// what the buttons show with the stored prefs, the analytics events and the calls the native side
// recorded. This list holds the object names of the buttons from top to bottom, so it serves as
// the expected order and as the source of the expected heights. Platform answers and prefs are set
// before the scene loads, and the menu is opened and given half a second before one of its buttons
// is tapped.
const std::vector<std::string> ALL_KINDS = {"Rate",       "Music",   "Sound", "Share",   "Vibrate",
                                            "GameCenter", "Privacy", "Rules", "Feedback"};

// Bundles the game world with a data folder of its own. The constructor leaves the scene unloaded,
// so a test can still change prefs; Menu, Button and Tap work only after Load.
struct SettingWorld {
    gametest::GameWorld world;
    std::filesystem::path dataDir;

    // `phonePages`: the platform answers that it has a leaderboard, privacy and feedback pages.
    explicit SettingWorld(bool phonePages = true, bool leaderboard = true) {
        eng::Screen::SetSize(540, 960);
        // The test's name is part of the folder, so two tests do not share files. The folder is
        // removed before use as well, in case a run that broke off left it behind.
        dataDir = std::filesystem::temp_directory_path() /
                  ("crumble_setting_" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        eng::Paths::SetDataRoot(dataDir);
        world.bridge->SetResult("IsLeaderboardSupported", leaderboard);
        world.bridge->SetResult("IsNeedShowPrivacy", phonePages);
        world.bridge->SetResult("IsNeedShowFeedBack", phonePages);
    }
    ~SettingWorld() {
        // Input and path overrides are shared by the whole process, so they are put back before
        // the next test begins.
        eng::Input::Reset();
        eng::Paths::ResetOverrides();
        std::filesystem::remove_all(dataDir);
    }
    void Load() {
        world.engine->Scenes().LoadSceneNow("GameScene2");
        world.Run(0.5);
    }
    SettingUI* Menu() const { return world.engine->FindComponentOfType<SettingUI>(); }
    // Searches below the menu's own object and gives null for a kind that has no button; Icon and
    // Y therefore need a name that exists.
    eng::SceneObject* Button(const std::string& name) const {
        return TolvaUtils::FindSceneObject(Menu()->Owner(), name);
    }
    void Tap(eng::SceneObject* element) {
        // Goes through the screen point, as a finger would, and not through the click handler.
        // Each tap costs two frames, which count towards the waits in the tests.
        auto at = BotBase::UiCenter(element);
        ASSERT_TRUE(at) << element->Path() << " is not on screen";
        eng::Input::QueuePointerDown(*at);
        world.Frame();
        eng::Input::QueuePointerUp(*at);
        world.Frame();
    }
    void Tap(const std::string& name) { Tap(Button(name)); }
    std::string Icon(const std::string& name) const {
        return Button(name)->GetComponent<eng::Image>()->SpritePath();
    }
    // Names come in list order, so comparing with ALL_KINDS checks the order as well as the
    // presence.
    std::vector<std::string> OpenButtons() const {
        std::vector<std::string> names;
        for (auto& img : Menu()->mImageList)
            if (img && img->Owner()->ActiveSelf()) names.push_back(img->Owner()->Name());
        return names;
    }
    float Y(const std::string& name) const {
        return Button(name)->GetComponent<eng::UiRect>()->AnchoredPosition().y;
    }
    // The last "setting" report of each sink: the engine's analytics and the native side's.
    std::string LastSettingEvent() const {
        // Each match overwrites the one before, so the latest report remains. The engine's part is
        // JSON, the native part a comma-separated list; a sink that heard nothing leaves its side
        // of the bar empty.
        std::string engine;
        for (auto& e : world.analytics->Events())
            if (e.name == "setting") engine = eng::ToJson(e.params).dump();
        std::string native;
        for (auto& c : world.bridge->CallsTo("AnalyticsCustom"))
            if (c.args.size() == 2 && c.args[0].AsString() == "setting")
                native = c.args[1].AsString().value_or("");
        return engine + " | " + native;
    }
};

TEST(SettingUITest, TheNineButtonsDropBelowTheSettingsButtonOverAFaintBackdrop) {
    SettingWorld w;
    w.Load();
    SettingUI* menu = w.Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(w.OpenButtons().empty()) << "closed at start";
    EXPECT_FALSE(menu->mSettingMaskGo->ActiveSelf());

    w.Tap("settingBtn");
    w.world.Run(0.5);
    EXPECT_EQ(w.OpenButtons(), ALL_KINDS);
    // The buttons are 90 units apart, downwards being negative: Rate at -90, Music at -180 and so
    // on to Feedback at -810.
    for (size_t i = 0; i < ALL_KINDS.size(); ++i)
        EXPECT_NEAR(w.Y(ALL_KINDS[i]), -90.0f * float(i + 1), 0.01f) << ALL_KINDS[i];
    EXPECT_NEAR(menu->mSettingMaskImage->Color().a, 10.0f / 255.0f, 1e-4f);
    glm::vec3 turned = glm::degrees(glm::eulerAngles(menu->mSettingGo->LocalRotation()));
    EXPECT_NEAR(turned.z, -90.0f, 0.5f);

    // The backdrop closes it: the buttons slide up into the settings button and switch off.
    w.Tap(menu->mSettingMaskGo.Get());
    // The flag drops only when the closing animation is over, not at the tap.
    EXPECT_TRUE(menu->isSettingShow) << "still closing";
    w.world.Run(0.1);
    // Music rests at -180 when open and at 0 when closed; anything between shows it is sliding and
    // did not jump.
    EXPECT_GT(w.Y("Music"), -180.0f) << "on its way up";
    EXPECT_LT(w.Y("Music"), 0.0f);
    w.world.Run(0.3);
    EXPECT_TRUE(w.OpenButtons().empty());
    // Even the lowest button ends at 0, behind the settings button.
    EXPECT_NEAR(w.Y("Feedback"), 0.0f, 0.01f);
    EXPECT_FALSE(menu->isSettingShow);
    EXPECT_FALSE(menu->mSettingMaskGo->ActiveSelf());
}

TEST(SettingUITest, KindsThePlatformLacksMakeNoButtonAndLeaveNoGap) {
    SettingWorld w(/*phonePages=*/false, /*leaderboard=*/false);
    w.Load();
    w.Tap("settingBtn");
    w.world.Run(0.5);
    EXPECT_EQ(w.OpenButtons(),
              (std::vector<std::string>{"Rate", "Music", "Sound", "Share", "Vibrate"}));
    // The lookup by name finds nothing, so the button is absent and not just hidden.
    EXPECT_EQ(w.Button("GameCenter"), nullptr);
    EXPECT_NEAR(w.Y("Vibrate"), -450.0f, 0.01f);
}

TEST(SettingUITest, SwitchesShowTheirStateStickAndAreReportedOnBothSinks) {
    SettingWorld w;
    // The two prefs run in opposite directions: 1 mutes the music, while 0 turns vibration off.
    // Both must be stored before Load to appear as the starting state.
    eng::Prefs::SetInt("IsBackgroundMute", 1);
    eng::Prefs::SetInt("is_vibrate_on", 0);
    w.Load();
    EXPECT_EQ(w.Icon("Music"), "GameTexture/home/setting/music_off") << "muted before the run";
    EXPECT_EQ(w.Icon("Sound"), "GameTexture/home/setting/sound_on");
    EXPECT_EQ(w.Icon("Vibrate"), "GameTexture/home/setting/vibrate_off");
    eng::AudioSource* music = SampleSound2D::GetBackground();
    ASSERT_NE(music, nullptr) << "the level's music";
    EXPECT_EQ(music->ClipPath(), "Audio/bgm01");
    // The track is loaded even when muted, so switching the music on later only has to lift the
    // mute on the same source.
    EXPECT_TRUE(music->Mute()) << "it stays silent while the switch is off";
    w.Tap("settingBtn");
    w.world.Run(0.5);

    w.Tap("Music");
    EXPECT_EQ(w.Icon("Music"), "GameTexture/home/setting/music_on");
    EXPECT_EQ(eng::Prefs::GetInt("IsBackgroundMute", -1), 0);
    EXPECT_FALSE(music->Mute());
    // The report carries the new state, not the one before the tap: lifting the mute stores 0 and
    // reports isopen true.
    EXPECT_EQ(w.LastSettingEvent(), R"({"type":"Music","isopen":true} | type,Music,isopen,True)");

    w.Tap("Sound");
    EXPECT_EQ(w.Icon("Sound"), "GameTexture/home/setting/sound_off");
    EXPECT_EQ(eng::Prefs::GetInt("IsSoundEffectMute", -1), 1);
    EXPECT_EQ(w.LastSettingEvent(), R"({"type":"Sound","isopen":false} | type,Sound,isopen,False)");

    w.Tap("Vibrate");
    EXPECT_EQ(w.Icon("Vibrate"), "GameTexture/home/setting/vibrate_on");
    EXPECT_EQ(eng::Prefs::GetInt("is_vibrate_on", -1), 1);
    EXPECT_EQ(w.LastSettingEvent(),
              R"({"type":"Vibrate","isopen":true} | type,Vibrate,isopen,True)");

    // This one opens a page and has no state, so its report carries the type alone.
    w.Tap("GameCenter");
    EXPECT_EQ(w.world.bridge->CallsTo("ShowAchievement").size(), 1u);
    EXPECT_EQ(w.LastSettingEvent(), R"({"type":"GameCenter"} | type,GameCenter)");
}

TEST(SettingUITest, VibrationOffSkipsTheNextHapticPulse) {
    SettingWorld w;
    w.Load();
    w.Tap("settingBtn");  // the settings button presses like every button: one light pulse
    ASSERT_EQ(w.world.bridge->CallsTo("TapticImpact").size(), 1u);
    EXPECT_EQ(w.world.bridge->CallsTo("TapticImpact")[0].args[0].AsInt(), 0) << "Light";
    w.world.Run(0.5);
    w.Tap("Vibrate");
    // The calls are cleared after the switch is tapped, so only pulses from the next press can be
    // counted.
    w.world.bridge->ClearCalls();
    w.Tap("settingBtn");
    EXPECT_TRUE(w.world.bridge->CallsTo("TapticImpact").empty());
}

TEST(SettingUITest, TwoShareTapsWithinHalfASecondShareOnePictureOfTheScreen) {
    SettingWorld w;
    w.Load();
    w.Tap("settingBtn");
    w.world.Run(0.5);
    w.Tap("Share");
    // The second tap comes a little over 0.2 s after the first, well inside the half second.
    w.world.Run(0.2);
    w.Tap("Share");
    auto shares = w.world.bridge->CallsTo("Share");
    ASSERT_EQ(shares.size(), 1u);
    std::string path = shares[0].args[0].AsString().value_or("");
    EXPECT_EQ(path, (eng::Paths::PersistentDataDir() / "temp_share_image.png").string());
    std::ifstream png(path, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    // Every PNG file begins with these eight bytes. The buffer starts zeroed, so a missing or
    // short file cannot match, and the explicit length compares all eight.
    EXPECT_EQ(std::string(magic, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    int reports = 0;
    for (auto& e : w.world.analytics->Events())
        if (e.name == "share") {
            ++reports;
            EXPECT_EQ(eng::ToJson(e.params).dump(), R"({"from":"GameScene2"})");
        }
    // The ignored tap must leave no trace in analytics either.
    EXPECT_EQ(reports, 1);

    w.world.Run(0.6);
    w.Tap("Share");
    EXPECT_EQ(w.world.bridge->CallsTo("Share").size(), 2u) << "half a second later it shares again";
}

TEST(SettingUITest, PagesOpenOnceAndShareOneThrottle) {
    SettingWorld w;
    w.Load();
    w.Tap("settingBtn");
    w.world.Run(0.5);
    w.Tap("Privacy");
    w.Tap("Rules");  // within half a second of privacy: ignored
    w.world.Run(0.6);
    w.Tap("Feedback");
    // Rate follows Feedback with no wait and still gets through, so the pause between pages does
    // not hold it back.
    w.Tap("Rate");
    auto pages = w.world.bridge->CallsTo("ShowPrivacy");
    // Two calls for three page taps: Privacy and Feedback, told apart by the number passed along.
    // Rules fell into the wait.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].args[0].AsInt(), 1);
    EXPECT_EQ(pages[1].args[0].AsInt(), 3);
    EXPECT_EQ(w.world.bridge->CallsTo("RateByUrl").size(), 1u);
}

TEST(SettingUITest, ATapWhileClosingClosesAgainFromWhereTheButtonsAre) {
    SettingWorld w;
    w.Load();
    w.Tap("settingBtn");
    w.world.Run(0.5);
    w.Tap("settingBtn");
    w.world.Run(0.05);
    // Feedback has the longest way, from -810 to 0, so 0.05 s into the closing it is plainly
    // between the two.
    float partway = w.Y("Feedback");
    EXPECT_GT(partway, -810.0f);
    EXPECT_LT(partway, 0.0f);
    // A tap during the closing does not reopen the menu. The slide goes on upwards from the
    // present height, so y may only stay or grow.
    w.Tap("settingBtn");
    EXPECT_TRUE(w.Menu()->isSettingShow) << "still closing";
    EXPECT_GE(w.Y("Feedback"), partway) << "no jump back down";
    w.world.Run(0.4);
    EXPECT_FALSE(w.Menu()->isSettingShow);
    EXPECT_TRUE(w.OpenButtons().empty());
}

}  // namespace
