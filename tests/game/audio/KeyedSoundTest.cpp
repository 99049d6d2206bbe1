/*
 * Checks sounds that are played by key. A key goes through the hooks of SampleSound2D to a table
 * row, whose clip is then played by Sound2D or Sound3D under a numeric id, and SampleSound2D
 * remembers which id belongs to which key. Hooks, key maps and id counters are static, so the
 * tests rely on them starting clean. The hooks must be in place before a keyed call: one test sets
 * them by hand, the others create the GameApplication root first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/audio/SampleSound2D.h"
#include "game/audio/Sound2D.h"
#include "game/audio/Sound2DKey2AudioProxy.h"
#include "game/audio/Sound3D.h"
#include "game/core/GameApplication.h"
#include "game/core/GameTest.h"

using crumble::SampleSound2D;
using crumble::Sound2D;
using crumble::Sound3D;

namespace {
class KeyedSoundTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each gets its own world. The tests count
    // ids from 1, so they need the counters to start again.
    gametest::GameWorld world;
};

// The warnings and errors the log got, as "level:text".
struct LevelCapture {
    // The sink keeps a pointer to this object, so the capture must stay where it was built until
    // the destructor removes the sink. Other log levels are dropped.
    LevelCapture() {
        id = eng::Log::AddSink([this](eng::LogLevel l, std::string_view t) {
            if (l == eng::LogLevel::Warning) lines.push_back("warning:" + std::string(t));
            if (l == eng::LogLevel::Error) lines.push_back("error:" + std::string(t));
        });
    }
    ~LevelCapture() { eng::Log::RemoveSink(id); }
    int id;
    std::vector<std::string> lines;
};
}  // namespace

TEST_F(KeyedSoundTest, RefusedCallsLogTheirMessageAndPlayNothing) {
    struct Case {
        const char* name;
        bool hooks;  // whether the root's start-up has installed the key-to-audio hooks
        std::function<void()> call;
        std::string line;
    };
    // Three cases are refused with the hooks present, because of the key; four are refused because
    // there are no hooks, even though their keys are valid.
    const Case cases[] = {
        {"empty key", true, [] { SampleSound2D::PlayEffect(""); }, "warning:音效Key为空。输入错误"},
        {"key not in the table", true, [] { SampleSound2D::PlayEffect("Button9"); },
         "warning:确认音效配置表！key不存在Button9"},
        {"positional, key not in the table", true,
         [] { SampleSound2D::Play3DEffect(glm::vec3(0), "Button9", 5); },
         "error:确实音效配置表！Button9"},
        {"no hooks yet", false, [] { SampleSound2D::PlayEffect("Button1"); },
         "error:必须做一个Key转audio信息的代理！"},
        {"no hooks yet, caller's parameters", false,
         [] { SampleSound2D::PlayEffect("Button1", true, 0, 1); },
         "error:必须做一个Key转audio信息的代理！"},
        {"no hooks yet, music", false, [] { SampleSound2D::PlayBackground("Button1", 1); },
         "error:必须做一个Key转audio信息的代理！"},
        {"no hooks yet, positional", false,
         [] { SampleSound2D::Play3DEffect(glm::vec3(0), "FlyGold", 5); },
         "error:必须做一个Key转audio信息的代理！"},
    };
    // The players without the root: its start-up is what installs the hooks.
    eng::SceneObject* players = eng::SceneObject::Create("players");
    players->AddComponent<Sound2D>();
    players->AddComponent<Sound3D>();
    for (const auto& c : cases) {
        // The hooks set for the earlier cases must be gone before the cases without hooks run. The
        // reset comes before each case and not after it, so the entry the last case leaves for
        // FlyGold can still be read after the loop.
        SampleSound2D::ResetStatics();
        if (c.hooks) {
            SampleSound2D::OnKey2Audio = &crumble::Sound2DKey2AudioProxy::OnKey2Audio;
            SampleSound2D::OnKey2AudioNoParam = &crumble::Sound2DKey2AudioProxy::OnKey2AudioNoParam;
        }
        // Created after the reset and the hook set-up, so that it collects only what the call
        // itself logs.
        LevelCapture log;
        c.call();
        // The whole list is compared, so a second message fails the case just as a missing one
        // does.
        EXPECT_EQ(log.lines, std::vector<std::string>{c.line}) << c.name;
        // Ids are counted up from 0, so a counter still at 0 shows that no effect was started, not
        // merely that none is playing now.
        EXPECT_EQ(Sound2D::sAutomaticId, 0) << c.name << ": nothing played";
        EXPECT_EQ(Sound3D::sAutomaticId, 0) << c.name << ": nothing played";
        EXPECT_EQ(SampleSound2D::GetBackground(), nullptr) << c.name;
        EXPECT_FALSE(SampleSound2D::sSoundKeys.contains("") ||
                     SampleSound2D::sSoundKeys.contains("Button9"))
            << c.name << ": a refused key gets no id";
    }
    // A positional key missing from the table is still remembered, with no effect.
    EXPECT_EQ(SampleSound2D::s3DSoundKeys.at("FlyGold"), 0);
}

TEST_F(KeyedSoundTest, TheRootInstallsTheTableAnswersAndAKeyMapsToItsLastEffect) {
    // Called for its side effect: creating the root installs both hooks, which the next two lines
    // require.
    crumble::GameApplication::Instance();
    ASSERT_TRUE(SampleSound2D::OnKey2Audio);
    ASSERT_TRUE(SampleSound2D::OnKey2AudioNoParam);
    std::string clip;
    // The starting values differ from the expected ones (true against false, -1 against 0 and
    // 0.8), so the checks below prove that the hook wrote each of them.
    bool loop = true;
    float delay = -1, volume = -1;
    SampleSound2D::OnKey2Audio("Button1", clip, loop, delay, volume);
    EXPECT_EQ(clip, "Audio/Button1");
    EXPECT_FALSE(loop);
    EXPECT_EQ(delay, 0.0f);
    EXPECT_EQ(volume, 0.8f);

    // The two plays get ids 1 and 2, and the second replaces the first in the key map. From then
    // on the key reaches only effect 2.
    SampleSound2D::PlayEffect("Button1");
    SampleSound2D::PlayEffect("Button1");
    EXPECT_EQ(SampleSound2D::sSoundKeys.at("Button1"), 2);
    EXPECT_EQ(SampleSound2D::QueryEffect("Button1"), Sound2D::QueryEffect(2));
    EXPECT_EQ(Sound2D::QueryEffect(2)->Volume(), 0.8f) << "the row's volume";

    // The caller's parameters, the row's clip.
    SampleSound2D::PlayEffect("FlyGold", true, 0, 0.5f);
    eng::AudioSource* gold = SampleSound2D::QueryEffect("FlyGold");
    ASSERT_NE(gold, nullptr);
    EXPECT_TRUE(gold->Loop());
    EXPECT_EQ(gold->Volume(), 0.5f);

    // Stopping by key stops id 2 and erases the key. Effect 1 plays on, but can no longer be
    // reached through the key, so the keyed queries answer false, 0 and null.
    SampleSound2D::StopEffect("Button1");
    EXPECT_TRUE(Sound2D::IsEffectPlaying(1)) << "only the key's last effect stops";
    EXPECT_FALSE(Sound2D::IsEffectPlaying(2));
    EXPECT_FALSE(SampleSound2D::sSoundKeys.contains("Button1"));
    EXPECT_FALSE(SampleSound2D::IsEffectPlaying("Button1"));
    EXPECT_EQ(SampleSound2D::GetEffectTime("Button1"), 0.0f);
    EXPECT_EQ(SampleSound2D::QueryEffect("Button1"), nullptr);
    EXPECT_TRUE(SampleSound2D::IsEffectPlaying("FlyGold"));
}

TEST_F(KeyedSoundTest, StopAllEffectForgetsTwoDimensionalKeysOnly) {
    crumble::GameApplication::Instance();
    SampleSound2D::PlayEffect("Button1");
    SampleSound2D::PlayEffect("FlyGold", true, 0, 1);
    eng::SceneObject* at = eng::SceneObject::Create("emitter");
    at->SetPosition({3, 0, 4});
    SampleSound2D::Play3DEffect(*at, "FlyGold", 2);
    // Two-dimensional and positional effects are numbered separately: FlyGold is the second 2D
    // effect but the first positional one, so id 1 means a different sound in each player.
    ASSERT_EQ(SampleSound2D::s3DSoundKeys.at("FlyGold"), 1);
    eng::AudioSource* positional = Sound3D::QueryEffect(1);
    ASSERT_NE(positional, nullptr);
    EXPECT_EQ(positional->Owner()->Position(), glm::vec3(3, 0, 4));
    // The last argument of Play3DEffect, 2 here, ends up as the minimum distance of the source.
    EXPECT_EQ(positional->MinDistance(), 2.0f);

    SampleSound2D::StopAllEffect();
    EXPECT_TRUE(SampleSound2D::sSoundKeys.empty());
    EXPECT_FALSE(Sound2D::IsEffectPlaying(1));
    EXPECT_FALSE(Sound2D::IsEffectPlaying(2));
    EXPECT_EQ(SampleSound2D::s3DSoundKeys.at("FlyGold"), 1);
    EXPECT_TRUE(Sound3D::IsEffectPlaying(1)) << "positional effects go on";
}

TEST_F(KeyedSoundTest, KeyedMusicTakesTheRowVolume) {
    crumble::GameApplication::Instance();
    // The 0 passed here is not the volume; the 0.8 expected below comes from the table row.
    SampleSound2D::PlayBackground("Button1", 0);
    world.Frame();
    ASSERT_NE(SampleSound2D::GetBackground(), nullptr);
    EXPECT_EQ(Sound2D::sLastClipResName, "Audio/Button1");
    EXPECT_NEAR(SampleSound2D::GetBackground()->Volume(), 0.8f, 1e-4);
    SampleSound2D::StopBackground();
    EXPECT_EQ(SampleSound2D::GetBackground(), nullptr);
}
