/*
 * Checks the playback model of audio sources, and then that the mixer's output agrees with it. The
 * fixture steps the engine in frames of 1/60 s without waiting, so play heads, delays and endings
 * can be compared with exact game times. Gain tests read the effective gain directly after
 * changing volume, mute, distance or blend. Loopback tests switch the audio system to a memory
 * device, sync the sources to it and measure peaks in the rendered samples. Settings that are not
 * part of a source, such as the time scale and global volume, are put back to 1.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"

using namespace eng;

namespace {

// Builds a 440 Hz sine with a peak of 10000, the same in each channel. The frame count is seconds
// * rate cut to a whole number, so 0.05 s at 8 kHz gives 400 frames.
std::shared_ptr<AudioClip> ToneClip(float seconds, int rate = 8000, int channels = 1) {
    size_t frames = size_t(seconds * float(rate));
    std::vector<int16_t> s(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * size_t(channels) + size_t(c)] =
                int16_t(10000 * std::sin(2 * M_PI * 440.0 * double(i) / rate));
    return std::make_shared<AudioClip>("Audio/tone", channels, rate, std::move(s));
}

class AudioSourceTest : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
    }
    // The returned pointer is borrowed from the scene object that holds the component; tests must
    // not delete it. A null clip is allowed.
    AudioSource* MakeSource(std::shared_ptr<AudioClip> clip) {
        auto* src = SceneObject::Create("Sound")->AddComponent<AudioSource>();
        src->SetClip(std::move(clip));
        return src;
    }
    Engine engine;
};

}  // namespace

TEST_F(AudioSourceTest, OneSecondClipPlaysForOneSecondOfGameTime) {
    auto* src = MakeSource(ToneClip(1.0f));
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    // 30 frames are 0.5 s. The end is then checked at 59 and 61 frames, so rounding at exactly 60
    // can't decide the result.
    Frames(30);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_NEAR(src->Time(), 0.5f, 1e-3f);
    Frames(29);
    EXPECT_TRUE(src->IsPlaying()) << "59 frames are less than a second";
    Frames(2);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_FLOAT_EQ(src->EffectiveGain(), 0.0f);

    // Playing again restarts from the beginning; a loop never ends and wraps its play head.
    src->SetLoop(true);
    src->Play();
    // 90 frames are 1.5 s, which wraps to 0.5 in a one-second clip.
    Frames(90);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_NEAR(src->Time(), 0.5f, 1e-3f);
}

TEST_F(AudioSourceTest, FollowsTheScaledGameClock) {
    auto* src = MakeSource(ToneClip(1.0f));
    Time::SetTimeScale(0.5f);
    src->Play();
    Frames(90);  // 1.5 s of real time, 0.75 s of game time
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_NEAR(src->Time(), 0.75f, 1e-3f);
    // The scale is set through Time and not on the source, so it is put back for whatever runs
    // next.
    Time::SetTimeScale(1.0f);
}

TEST_F(AudioSourceTest, DelayedPlayStartsAfterItsDelay) {
    auto* src = MakeSource(ToneClip(1.0f));
    // The sound should run from 0.5 s to 1.5 s. The checks fall at 15, 45, 89 and 91 frames, on
    // either side of both limits.
    src->PlayDelayed(0.5f);
    Frames(15);
    // Waiting counts as playing (a pool must not hand the source out again), but is silent.
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_TRUE(src->IsWaiting());
    EXPECT_FLOAT_EQ(src->Time(), 0.0f);
    EXPECT_FLOAT_EQ(src->EffectiveGain(), 0.0f);
    Frames(30);  // 0.75 s in: 0.25 s of sound
    EXPECT_FALSE(src->IsWaiting());
    EXPECT_NEAR(src->Time(), 0.25f, 1e-3f);
    EXPECT_FLOAT_EQ(src->EffectiveGain(), 1.0f);
    Frames(44);  // 1.4833 s
    EXPECT_TRUE(src->IsPlaying());
    Frames(2);  // 1.5167 s: delay + length passed
    EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioSourceTest, MuteAndGlobalVolumeSilence) {
    auto* src = MakeSource(ToneClip(2.0f));
    src->SetVolume(0.8f);
    src->Play();
    EXPECT_FLOAT_EQ(src->EffectiveGain(), 0.8f);
    src->SetMute(true);
    EXPECT_FLOAT_EQ(src->EffectiveGain(), 0.0f);
    EXPECT_TRUE(src->IsPlaying()) << "a muted source keeps its timeline";
    src->SetMute(false);
    AudioListener::SetGlobalVolume(0.0f);
    EXPECT_FLOAT_EQ(src->EffectiveGain(), 0.0f);
    AudioListener::SetGlobalVolume(0.5f);
    // Volume and global volume multiply: 0.8 * 0.5 = 0.4. Restoring the global volume must bring
    // back 0.8, which shows that the source's own volume was left alone.
    EXPECT_FLOAT_EQ(src->EffectiveGain(), 0.4f);
    AudioListener::SetGlobalVolume(1.0f);
    EXPECT_FLOAT_EQ(src->EffectiveGain(), 0.8f);
}

TEST_F(AudioSourceTest, SpatialGainFallsWithDistanceBeyondMinDistance) {
    auto* listenerObj = SceneObject::Create("Listener");
    listenerObj->AddComponent<AudioListener>();
    // The listener stands away from the origin, and the source moves along Z from it. A gain
    // computed from the origin would give wrong values.
    listenerObj->SetPosition({10, 0, 0});
    auto* src = MakeSource(ToneClip(5.0f));
    src->SetSpatialBlend(1.0f);
    src->SetMinDistance(5.0f);
    src->SetMaxDistance(100.0f);
    src->Play();
    struct Case {
        float distance, gain;
    };
    // Logarithmic roll-off is the minimum distance divided by the distance: 5 / 20 = 0.25. Below 5
    // it stays at 1, and beyond the maximum of 100 it holds at 5 / 100 = 0.05.
    for (Case c : std::vector<Case>{
             {0, 1}, {3, 1}, {5, 1}, {10, 0.5f}, {20, 0.25f}, {100, 0.05f}, {400, 0.05f}}) {
        src->Owner()->SetPosition({10, 0, c.distance});
        EXPECT_NEAR(src->EffectiveGain(), c.gain, 1e-5f) << "at distance " << c.distance;
    }
    // Linear roll-off reaches silence at the maximum distance.
    src->SetRolloff(AudioRolloff::Linear);
    // 52.5 is halfway between 5 and 100: (100 - 52.5) / (100 - 5) = 0.5.
    src->Owner()->SetPosition({10, 0, 52.5f});
    EXPECT_NEAR(src->EffectiveGain(), 0.5f, 1e-5f);
    src->Owner()->SetPosition({10, 0, 100});
    EXPECT_NEAR(src->EffectiveGain(), 0.0f, 1e-5f);
    // A 2D source ignores distance; half blend mixes the two.
    src->SetRolloff(AudioRolloff::Logarithmic);
    src->Owner()->SetPosition({10, 0, 20});
    src->SetSpatialBlend(0.0f);
    EXPECT_FLOAT_EQ(src->EffectiveGain(), 1.0f);
    src->SetSpatialBlend(0.5f);
    // At distance 20 the spatial gain is 0.25, so half blend gives 0.5 * 1 + 0.5 * 0.25 = 0.625.
    EXPECT_FLOAT_EQ(src->EffectiveGain(), 0.625f);
}

TEST_F(AudioSourceTest, PausePitchAndSeekMoveThePlayHead) {
    auto* src = MakeSource(ToneClip(1.0f));
    src->Play();
    Frames(12);  // 0.2 s
    src->Pause();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_TRUE(src->IsPaused());
    // A whole second passes while paused, and the play head has to stay at 0.2 s.
    Frames(60);
    EXPECT_NEAR(src->Time(), 0.2f, 1e-3f);
    src->UnPause();
    src->SetPitch(2.0f);  // the remaining 0.8 s of clip take 0.4 s
    // 0.4 s are 24 frames, so the source must still play after 23 and be done after 25.
    Frames(23);
    EXPECT_TRUE(src->IsPlaying());
    Frames(2);
    EXPECT_FALSE(src->IsPlaying());

    src->SetPitch(1.0f);
    src->Play();
    // Seeking to 0.9 s leaves 0.1 s, or 6 frames, checked at 5 and 7.
    src->SetTime(0.9f);
    Frames(5);
    EXPECT_TRUE(src->IsPlaying());
    Frames(2);
    EXPECT_FALSE(src->IsPlaying());
    src->Stop();
    EXPECT_FLOAT_EQ(src->Time(), 0.0f);
}

TEST_F(AudioSourceTest, WithoutAClipNothingPlays) {
    auto* src = MakeSource(nullptr);
    src->Play();
    EXPECT_FALSE(src->IsPlaying());
    // The capture starts before the path is set, so it sees the message whether the load happens
    // there or in Play.
    LogCapture log;
    src->SetClipPath("Audio/does_not_exist");
    src->Play();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_TRUE(log.Contains("Audio/does_not_exist"));
}

TEST_F(AudioSourceTest, LoadsFromAFileAndPlaysWhenEnabled) {
    Resources::SetAssetsRoot(CRUMBLE_TEST_DATA);
    // The object starts inactive, which separates loading the settings from starting to play:
    // nothing sounds until SetActive(true).
    auto tpl = Template::Parse(R"({ "objects": [ { "name": "Music", "active": false, "components": [
        { "type": "AudioSource", "clip": "Audio/tone_half", "loop": true, "volume": 0.5,
          "spatialBlend": 1, "minDistance": 2, "rolloffMode": "Linear" } ] } ] })",
                               "music.json");
    ASSERT_TRUE(tpl);
    SceneObject* obj = tpl->InstantiateRoot(nullptr);
    auto* src = obj->GetComponent<AudioSource>();
    ASSERT_TRUE(src);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(src->Rolloff(), AudioRolloff::Linear);
    obj->SetActive(true);
    EXPECT_TRUE(src->IsPlaying()) << "play when enabled is on by default";
    // One second is twice the length of the half-second clip, so a source that is still playing
    // must have looped.
    Frames(60);
    EXPECT_TRUE(src->IsPlaying()) << "looping";
    nlohmann::json dump;
    src->DumpState(dump);
    EXPECT_EQ(dump["clip"], "Audio/tone_half");
    EXPECT_EQ(dump["isPlaying"], true);
    obj->SetActive(false);
    EXPECT_FALSE(src->IsPlaying()) << "disabling stops";
}

TEST_F(AudioSourceTest, LoopbackDeviceRendersWhatTheModelSays) {
    auto* sys = engine.GetSystem<AudioSystem>();
    ASSERT_TRUE(sys);
    if (!sys->UseLoopbackDevice(8000)) GTEST_SKIP() << "no loopback device";
    // Peak of the mix after the mixer's gain ramp has settled; dither and the ramp's tail
    // leave a little noise in silence (tone peaks are about 10000).
    auto peak = [&](int frames) {
        sys->SyncDevice();
        sys->Device().RenderSamples(2000);
        auto pcm = sys->Device().RenderSamples(frames);
        int p = 0;
        for (int16_t s : pcm) p = std::max(p, std::abs(int(s)));
        return p;
    };
    auto* src = MakeSource(ToneClip(1.0f));
    src->SetLoop(true);  // the device renders ahead of the (unstepped) game clock here
    constexpr int SILENT = 64;
    EXPECT_LT(peak(800), SILENT);
    src->Play();
    int loud = peak(800);
    EXPECT_GT(loud, 2000);
    src->SetMute(true);
    EXPECT_LT(peak(800), SILENT);
    src->SetMute(false);
    src->SetVolume(0.25f);
    int quiet = peak(800);
    EXPECT_GT(quiet, SILENT);
    // A quarter of the volume should give about a quarter of the peak, so half of the loud level
    // is a generous upper limit.
    EXPECT_LT(quiet, loud / 2);
    src->SetVolume(1.0f);
    AudioListener::SetGlobalVolume(0.0f);
    EXPECT_LT(peak(800), SILENT);
    AudioListener::SetGlobalVolume(1.0f);
    EXPECT_GT(peak(800), 2000);
    src->Stop();
    EXPECT_LT(peak(800), SILENT);
}

TEST(AudioDeviceTest, HeadlessDeviceFollowsTheModel) {
    // With SDL_AUDIODRIVER=dummy a real (silent) device opens; without any, the game still runs.
    EngineConfig cfg;
    // This test builds its own engine because audio output has to be enabled in the configuration.
    cfg.audio = true;
    Engine engine(cfg);
    auto* src = SceneObject::Create("S")->AddComponent<AudioSource>();
    src->SetClip(ToneClip(0.5f));
    src->Play();
    // 20 frames are 0.33 s and 40 are 0.67 s, on either side of the 0.5 s clip. The steps run
    // faster than real time, so the ending must follow the game clock and not the device.
    for (int i = 0; i < 20; ++i) engine.Step(1.0 / 60);
    EXPECT_TRUE(src->IsPlaying());
    for (int i = 0; i < 20; ++i) engine.Step(1.0 / 60);
    EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioSourceTest, LoopbackHearsASpatialSourceOnItsSide) {
    auto* sys = engine.GetSystem<AudioSystem>();
    ASSERT_TRUE(sys->UseLoopbackDevice(8000));
    auto* listener = SceneObject::Create("Listener");
    listener->AddComponent<AudioListener>();
    listener->SetPosition({0, 0, -10});
    auto* src = MakeSource(ToneClip(1.0f));
    src->SetLoop(true);
    src->SetSpatialBlend(1);
    src->SetMinDistance(20);  // no distance fall-off: only the pan differs
    src->Play();
    // Returns the left and right peaks for a source at the given position. The first 400 frames
    // are dropped so that the ramp from the previous pan does not count.
    auto peaks = [&](glm::vec3 at) {
        src->Owner()->SetPosition(at);
        sys->SyncDevice();
        sys->Device().RenderSamples(400);
        auto pcm = sys->Device().RenderSamples(400);
        int l = 0, r = 0;
        for (size_t i = 0; i < pcm.size(); i += 2) {
            l = std::max(l, std::abs(int(pcm[i])));
            r = std::max(r, std::abs(int(pcm[i + 1])));
        }
        return std::pair{l, r};
    };
    auto [rightL, rightR] = peaks({5, 0, -10});
    EXPECT_GT(rightR, 9000);
    EXPECT_LT(rightL, 100);
    auto [leftL, leftR] = peaks({-5, 0, -10});
    EXPECT_GT(leftL, 9000);
    EXPECT_LT(leftR, 100);
    // The listener is at z = -10, so the origin lies 10 units straight ahead. Equal-power panning
    // puts 0.7071 of the level on each side, about 7071.
    auto [aheadL, aheadR] = peaks({0, 0, 0});
    EXPECT_NEAR(aheadL, aheadR, 2);
    EXPECT_NEAR(aheadL, 10000 * std::sqrt(0.5), 150);
}

TEST_F(AudioSourceTest, SourcesThatStoppedGiveTheirVoiceBack) {
    // A pool of effect sources larger than the mixer's voices, each played once in turn.
    auto* sys = engine.GetSystem<AudioSystem>();
    ASSERT_TRUE(sys->UseLoopbackDevice(8000));
    auto clip = ToneClip(0.05f);
    std::vector<AudioSource*> pool;
    // With 16 sources more than there are voices, the mixer would run out partway through if
    // stopped sources held on to theirs.
    for (int i = 0; i < AudioDevice::kMaxVoices + 16; ++i) pool.push_back(MakeSource(clip));
    LogCapture log;
    for (AudioSource* s : pool) {
        s->Play();
        // The frames after Play and after Stop give the audio system a chance to act on each
        // change before the next source begins.
        Frames(1);
        s->Stop();
        Frames(1);
    }
    // The clip is 400 frames long at 8 kHz, just as long as the render below; looping keeps it
    // sounding throughout.
    pool.back()->SetLoop(true);
    pool.back()->Play();
    sys->SyncDevice();
    auto pcm = sys->Device().RenderSamples(400);
    EXPECT_GT(*std::max_element(pcm.begin(), pcm.end()), 2000) << "the last one is heard";
    EXPECT_FALSE(log.Contains("out of voices"));
}
