/*
 * Exercises the 2D and 3D effect players and the background music through their static calls,
 * against the players attached to the application root. The fixture builds a new world and creates
 * that root before each test, so the static calls have components to work on. Tests then start
 * sounds, let time pass with world.Run where it matters, and read back ids, sources, mute flags
 * and volume. Ids and source counts are asserted as exact numbers, so the tests rely on starting
 * with no earlier effects.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "game/audio/Sound2D.h"
#include "game/audio/Sound3D.h"
#include "game/core/GameApplication.h"
#include "game/core/GameTest.h"

using crumble::Sound2D;
using crumble::Sound3D;

namespace {
class SoundPlayersTest : public ::testing::Test {
protected:
    // The world member is constructed before SetUp runs, so the engine is there when the root is
    // asked for.
    void SetUp() override { crumble::GameApplication::Instance(); }
    gametest::GameWorld world;
};
constexpr const char* CLIP = "Audio/Button1";
}  // namespace

TEST_F(SoundPlayersTest, TheRootCarriesBothPlayers) {
    auto& root = *crumble::GameApplication::Instance()->Owner();
    EXPECT_NE(root.GetComponent<Sound2D>(), nullptr);
    EXPECT_NE(root.GetComponent<Sound3D>(), nullptr);
    EXPECT_NE(root.GetComponent<eng::AudioListener>(), nullptr);
}

TEST_F(SoundPlayersTest, EffectIdsCountFromOneAndSilentSourcesAreReused) {
    EXPECT_EQ(Sound2D::PlayEffect(CLIP), 1);
    EXPECT_EQ(Sound2D::PlayEffect("Audio/NoSuchClip"), 2) << "a missing clip still gets an id";
    EXPECT_EQ(Sound3D::PlayEffect({0, 0, 0}, CLIP), 1) << "positional ids count apart";
    // Queried before any time passes, because once the clip has ended the same query returns null
    // and could not be dereferenced.
    EXPECT_EQ(Sound3D::QueryEffect(1)->MinDistance(), 5.0f);
    EXPECT_TRUE(Sound2D::IsEffectPlaying(1));
    world.Run(3);  // every clip has ended
    EXPECT_FALSE(Sound2D::IsEffectPlaying(1));
    EXPECT_EQ(Sound2D::GetEffectTime(1), 0.0f);
    EXPECT_EQ(Sound3D::QueryEffect(1), nullptr);
    // Counted while everything is silent, so an unchanged count after the third effect means it
    // took an existing source.
    size_t sources = Sound2D::sAudioEffectSourceBuffer.size();
    EXPECT_EQ(Sound2D::PlayEffect(CLIP), 3);
    EXPECT_EQ(Sound2D::sAudioEffectSourceBuffer.size(), sources) << "a silent source is reused";
}

TEST_F(SoundPlayersTest, AReusedSourceAnswersToItsNewIdOnly) {
    // A missing clip leaves its source silent while its id is still registered; the next
    // effect in the same frame takes that source.
    int missing = Sound2D::PlayEffect("Audio/NoSuchClip");
    int next = Sound2D::PlayEffect(CLIP);
    ASSERT_EQ(Sound2D::sAudioEffectSourceBuffer.size(), 1u) << "the silent source was reused";
    EXPECT_EQ(Sound2D::QueryEffect(missing), nullptr);
    // Stopping by the outdated id must do nothing, although the source it once named is now
    // playing the other clip.
    Sound2D::StopEffect(missing);
    EXPECT_TRUE(Sound2D::IsEffectPlaying(next)) << "the old id no longer reaches the new effect";
    Sound2D::StopEffect(next);
    EXPECT_FALSE(Sound2D::IsEffectPlaying(next));
}

TEST_F(SoundPlayersTest, MuteSwitchesPersistAndReachPlayingEffects) {
    world.prefs->SetInt("IsSoundEffectMute", 2);
    EXPECT_FALSE(Sound2D::IsSoundEffectMute()) << "only 1 means muted";
    Sound2D::SetIsSoundEffectMute(true);
    EXPECT_EQ(world.prefs->GetInt("IsSoundEffectMute", -1), 1);
    int id = Sound2D::PlayEffect(CLIP, true, 0, 1);
    // The effect is started while the switch is on, so it has to begin muted without a further
    // call.
    EXPECT_TRUE(Sound2D::QueryEffect(id)->Mute());
    Sound2D::SetIsSoundEffectMute(false);
    EXPECT_FALSE(Sound2D::QueryEffect(id)->Mute()) << "unmuting reaches a playing effect";
    Sound2D::SetIsBackgroundMute(true);
    EXPECT_EQ(world.prefs->GetInt("IsBackgroundMute", -1), 1);
}

TEST_F(SoundPlayersTest, SameMusicGoesOnUntouched) {
    Sound2D::PlayBackground(CLIP, 0.8f, 1.0f);
    world.Run(0.5);
    float mid = Sound2D::GetBackground()->Volume();
    EXPECT_GT(mid, 0.0f);
    Sound2D::PlayBackground(CLIP, 0.8f, 1.0f);
    // No frame runs between the two readings, so exact equality holds unless the second
    // PlayBackground call itself changes the volume.
    EXPECT_EQ(Sound2D::GetBackground()->Volume(), mid) << "no restart, no new fade";
    Sound2D::StopBackground();
    EXPECT_EQ(Sound2D::GetBackground(), nullptr);
    EXPECT_EQ(Sound2D::sLastClipResName, "");
}
