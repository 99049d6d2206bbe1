/*
 * Checks the mixer by rendering its output into memory and reading levels, end points and jumps
 * from the samples. The fixture opens a loopback device, on which a test creates a voice, sets its
 * parameters, starts a clip and then renders frames. Clips mostly hold a constant value, so an
 * output level translates directly into gain and pan. Voices, their fades and the listener live in
 * the device and carry over from one render to the next, so loops destroy their voice and render
 * its tail away between cases. The last test uses a real output, where a separate thread does the
 * mixing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

using namespace eng;

namespace {

constexpr int kRate = 8000;
// The ramp length these tests expect of the device. The pause and click limits below are derived
// from it, so it has to change together with the mixer's ramp.
constexpr int kRampFrames = 32;  // 4 ms at 8 kHz

// A clip holding one value per channel throughout: its level in the mix is easy to read.
std::shared_ptr<AudioClip> Constant(size_t frames, int rate, std::vector<int16_t> value) {
    // The number of values sets the channel count: {16000} makes a mono clip and {16000, -8000} a
    // stereo one.
    std::vector<int16_t> s;
    for (size_t i = 0; i < frames; ++i) s.insert(s.end(), value.begin(), value.end());
    return std::make_shared<AudioClip>("Audio/constant", int(value.size()), rate, std::move(s));
}

struct Frame {
    int l, r;
};
// There is no bounds check, so frame must be below pcm.size() / 2.
Frame At(const std::vector<int16_t>& pcm, size_t frame) {
    return {pcm[2 * frame], pcm[2 * frame + 1]};
}
// One past the last frame that is not silent (0 when all are).
size_t SoundingEnd(const std::vector<int16_t>& pcm) {
    // Here f is one past the frame being tested, so its samples sit at 2f - 2 and 2f - 1. If frame
    // 399 is the last to sound, the result is 400. Values up to 2 count as silence, which leaves
    // room for small mixing noise.
    for (size_t f = pcm.size() / 2; f > 0; --f)
        if (std::abs(pcm[2 * f - 2]) > 2 || std::abs(pcm[2 * f - 1]) > 2) return f;
    return 0;
}
void Append(std::vector<int16_t>& to, const std::vector<int16_t>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Each test gets its own device, so voices and fades can't leak between tests. The assertion in
// SetUp keeps the test body from running without an open device.
class AudioMixerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dev.OpenLoopback(kRate)); }
    // Id 0 means that no voice was available. The parameters are set before the caller starts a
    // clip, so the sound begins with the intended gain and pitch.
    unsigned Voice(AudioDevice::VoiceParams p = {}) {
        unsigned v = dev.CreateVoice();
        EXPECT_NE(v, 0u);
        dev.SetVoice(v, p);
        return v;
    }
    AudioDevice dev;
};

}  // namespace

TEST_F(AudioMixerTest, LevelsFollowGainAndPan) {
    const float c = std::sqrt(0.5f);  // equal-power centre
    struct Case {
        const char* name;
        int channels;
        AudioDevice::VoiceParams p;
        glm::vec3 listenerForward;
        float l, r;  // of the clip's level
    };
    const glm::vec3 ahead{0, 0, 1};
    // At 45 degrees right the sideways part is 0.7071, so the equal-power angle is (1 + 0.7071) *
    // pi / 4 = 1.341 rad, with cosine 0.228 for the left and sine 0.9737 for the right. The axes
    // are left-handed: facing +Z puts +X on the right, and facing +X puts +Z on the left.
    const Case cases[] = {
        {"centred, full gain", 1, {}, ahead, c, c},
        {"quarter gain", 1, {.gain = 0.25f}, ahead, 0.25f * c, 0.25f * c},
        {"gain 0", 1, {.gain = 0}, ahead, 0, 0},
        {"gain above 1 is held at 1", 1, {.gain = 3}, ahead, c, c},
        {"not spatial: position ignored", 1, {.position = {3, 0, 0}}, ahead, c, c},
        {"spatial, right", 1, {.spatial = true, .position = {3, 0, 0}}, ahead, 0, 1},
        {"spatial, left", 1, {.spatial = true, .position = {-3, 0, 0}}, ahead, 1, 0},
        {"spatial, ahead", 1, {.spatial = true, .position = {0, 0, 4}}, ahead, c, c},
        // 45 degrees right: the pan follows the sideways part of the direction (0.71).
        {"spatial, ahead right",
         1,
         {.spatial = true, .position = {2, 0, 2}},
         ahead,
         0.228f,
         0.9737f},
        {"spatial, on the listener", 1, {.spatial = true, .position = {0, 0, 0}}, ahead, c, c},
        {"listener facing +X hears +Z on its left",
         1,
         {.spatial = true, .position = {0, 0, 5}},
         {1, 0, 0},
         1,
         0},
        {"stereo plays as it is", 2, {}, ahead, 1, -0.5f},
        {"stereo is not panned",
         2,
         {.gain = 0.5f, .spatial = true, .position = {3, 0, 0}},
         ahead,
         0.5f,
         -0.25f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The listener belongs to the device and outlives a case, so each pass sets it again.
        dev.SetListener({0, 0, 0}, k.listenerForward, {0, 1, 0});
        auto clip = k.channels == 1 ? Constant(4000, kRate, {16000})
                                    : Constant(4000, kRate, {16000, -8000});
        unsigned v = Voice(k.p);
        dev.Start(v, clip, 0);
        auto pcm = dev.RenderSamples(200);  // the start ramp has settled well before the end
        // The last rendered frame is read, far beyond the 32-frame ramp. A centred mono clip at
        // full gain gives 16000 * 0.7071, about 11314, on both sides.
        Frame f = At(pcm, 199);
        EXPECT_NEAR(f.l, 16000 * k.l, 2);
        EXPECT_NEAR(f.r, 16000 * k.r, 2);
        dev.DestroyVoice(v);
        dev.RenderSamples(100);  // the tail fades out
    }
}

TEST_F(AudioMixerTest, VoicesAddUpAndTheSumSaturates) {
    // Stereo clips are not panned, so the levels add up without the centre factor: 16000 + 0.5 *
    // 16000 = 24000.
    auto clip = Constant(4000, kRate, {16000, -16000});
    unsigned a = Voice(), b = Voice({.gain = 0.5f});
    dev.Start(a, clip, 0);
    dev.Start(b, clip, 0);
    Frame f = At(dev.RenderSamples(100), 99);
    EXPECT_NEAR(f.l, 24000, 2);
    EXPECT_NEAR(f.r, -24000, 2);
    unsigned c = Voice();
    dev.Start(c, clip, 0);
    // The third voice brings the sum to 40000 and -40000, beyond what 16 bits can hold. The first
    // two are still playing, as only 200 of their 4000 frames are used up by the end.
    f = At(dev.RenderSamples(100), 99);
    EXPECT_EQ(f.l, 32767) << "clamped, not wrapped round";
    EXPECT_EQ(f.r, -32768);
}

TEST_F(AudioMixerTest, PlaybackFollowsTheClipPitchLoopAndOffset) {
    struct Case {
        const char* name;
        int clipRate;
        AudioDevice::VoiceParams p;
        float offset;
        int end;  // output frames until silence; -1: still sounding at the end
    };
    // A one-shot ends after clip frames * device rate / clip rate / pitch: 800 frames at 4 kHz
    // last 1600 output frames. An offset is in seconds, so 0.05 skips 400 frames at 8 kHz and
    // leaves 400. The looping offset of 0.15 is 1200 frames, beyond the clip's 800.
    const Case cases[] = {
        {"one-shot at the device's rate", kRate, {}, 0, 800},
        {"pitch 2 plays it in half the time", kRate, {.pitch = 2}, 0, 400},
        {"pitch 0.5 in twice the time", kRate, {.pitch = 0.5f}, 0, 1600},
        {"a clip at half the device's rate", kRate / 2, {}, 0, 1600},
        {"start offset skips into it", kRate, {}, 0.05f, 400},
        {"an offset past the end plays nothing", kRate, {}, 0.2f, 0},
        {"a loop keeps going", kRate, {.loop = true}, 0, -1},
        {"a loop started past its end wraps", kRate, {.loop = true}, 0.15f, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // 800 frames: 0.1 s at 8 kHz (0.2 s at 4 kHz).
        auto clip = Constant(800, k.clipRate, {8000});
        unsigned v = Voice(k.p);
        dev.Start(v, clip, k.offset);
        std::vector<int16_t> pcm;
        // Stopping eight frames early catches a voice that ends too soon. Cases that play nothing
        // or never end skip this step and render everything in one go.
        if (k.end > 8) {
            Append(pcm, dev.RenderSamples(k.end - 8));
            EXPECT_TRUE(dev.IsVoicePlaying(v)) << "just before the end";
        }
        // The total comes to 4000 frames in each case, well past the longest one-shot end of 1600.
        Append(pcm, dev.RenderSamples(4000 - int(pcm.size() / 2)));
        EXPECT_EQ(dev.IsVoicePlaying(v), k.end < 0);
        if (k.end >= 0) {
            EXPECT_NEAR(double(SoundingEnd(pcm)), k.end, 1);
        } else {
            EXPECT_EQ(SoundingEnd(pcm), 4000u);
            EXPECT_NEAR(At(pcm, 3999).l, 8000 * std::sqrt(0.5), 2);
        }
        clip.reset();  // the voice keeps what it plays alive (ASan sees it otherwise)
        dev.RenderSamples(100);
        dev.DestroyVoice(v);
    }
}

TEST_F(AudioMixerTest, PitchResamplesByLinearInterpolation) {
    // A rising line: every output frame read between two clip frames lands on the line.
    std::vector<int16_t> s;
    // The line climbs 100 per frame and peaks at 29900, inside the 16-bit range. The right channel
    // mirrors the left, so swapped or mixed channels would show.
    for (int i = 0; i < 300; ++i) s.insert(s.end(), {int16_t(100 * i), int16_t(-100 * i)});
    struct Case {
        int clipRate;
        float pitch;
        bool loop = false;
    };
    for (Case k : {Case{kRate, 0.5f}, Case{kRate, 1.5f}, Case{kRate / 2, 1}, Case{11025, 1},
                   Case{kRate, 1}, Case{kRate, 1.7f, true}}) {
        SCOPED_TRACE(testing::Message()
                     << k.clipRate << " Hz at pitch " << k.pitch << (k.loop ? ", looping" : ""));
        auto clip = std::make_shared<AudioClip>("Audio/line", 2, k.clipRate, s);
        unsigned v = Voice({.pitch = k.pitch, .loop = k.loop});
        dev.Start(v, clip, 0);
        auto pcm = dev.RenderSamples(400);
        // Clip frames advanced per output frame: a 4 kHz clip at pitch 1 moves by 0.5, an 8 kHz
        // clip at pitch 1.5 by 1.5.
        double step = double(k.clipRate) * k.pitch / kRate;
        // Earlier frames are still under the start ramp and lie below the line.
        for (size_t j = kRampFrames; j < 400; j += 7) {
            // A loop goes on from where the wrap lands, not from its first frame.
            double pos = k.loop ? std::fmod(double(j) * step, 300) : double(j) * step;
            if (pos >= 299) continue;  // between the last frame and the first, or past the end
            EXPECT_NEAR(At(pcm, j).l, 100 * pos, 1.5) << "frame " << j;
            EXPECT_NEAR(At(pcm, j).r, -100 * pos, 1.5) << "frame " << j;
        }
        dev.DestroyVoice(v);
        dev.RenderSamples(100);
    }
}

TEST_F(AudioMixerTest, PausedVoiceKeepsItsPlace) {
    auto clip = Constant(800, kRate, {8000});
    unsigned v = Voice();
    dev.Start(v, clip, 0);
    dev.RenderSamples(200);
    dev.Pause(v);
    // The state changes at once, although the device still has a fade-out to render.
    EXPECT_FALSE(dev.IsVoicePlaying(v));
    auto paused = dev.RenderSamples(400);
    EXPECT_LE(SoundingEnd(paused), size_t(kRampFrames) + 1) << "fades out, then silent";
    dev.Resume(v);
    EXPECT_TRUE(dev.IsVoicePlaying(v));
    auto rest = dev.RenderSamples(1000);
    // 600 frames were left when paused; the fade-out played a few of them.
    EXPECT_GE(SoundingEnd(rest), 600u - kRampFrames - 1);
    EXPECT_LE(SoundingEnd(rest), 600u);
    EXPECT_FALSE(dev.IsVoicePlaying(v));
}

TEST_F(AudioMixerTest, StartsStopsAndGainChangesDoNotClick) {
    // Every change ramps: no two output frames differ by more than one ramp step of the level.
    const int level = 20000;
    // Stereo with equal channels avoids the pan factor, so the output level is the gain times
    // 20000.
    auto clip = Constant(4000, kRate, {int16_t(level), int16_t(level)});
    std::vector<int16_t> pcm;
    // Every part is appended to one recording, so the jumps at the joins between steps are
    // measured along with those inside them.
    auto settle = [&](float expect, const char* what) {
        auto part = dev.RenderSamples(100);
        EXPECT_NEAR(At(part, 99).l, level * expect, 2) << what;
        Append(pcm, part);
    };
    AudioDevice::VoiceParams p{.loop = true};
    unsigned v = Voice(p);
    dev.Start(v, clip, 0);
    settle(1, "started");
    p.gain = 0.2f;
    dev.SetVoice(v, p);
    settle(0.2f, "quieter");
    p.gain = 1;
    dev.SetVoice(v, p);
    settle(1, "louder");
    dev.Start(v, clip, 0.1f);  // restart while sounding: the old sound fades under the new
    settle(1, "restarted");
    dev.Pause(v);
    settle(0, "paused");
    dev.Resume(v);
    settle(1, "resumed");
    dev.Stop(v);
    settle(0, "stopped");
    dev.Start(v, clip, 0);
    settle(1, "started again");
    dev.DestroyVoice(v);
    settle(0, "voice destroyed");

    // Starting from 0 makes the very first frame count as a step from silence. The limit is 20000
    // / 32 = 625, plus 2 for rounding.
    int prev = 0, worst = 0;
    for (size_t f = 0; f < pcm.size() / 2; ++f) {
        worst = std::max(worst, std::abs(At(pcm, f).l - prev));
        prev = At(pcm, f).l;
    }
    EXPECT_LE(worst, level / kRampFrames + 2);
}

TEST_F(AudioMixerTest, OutOfVoicesIsLoggedOnceAndStaleIdsDoNothing) {
    std::vector<unsigned> voices;
    for (int i = 0; i < AudioDevice::kMaxVoices; ++i) voices.push_back(dev.CreateVoice());
    // Sorting brings equal ids together, so std::unique returns the end exactly when there are no
    // duplicates. It also puts the smallest id first, so one check rules out 0 for all of them.
    std::sort(voices.begin(), voices.end());
    EXPECT_EQ(std::unique(voices.begin(), voices.end()), voices.end());
    EXPECT_NE(voices.front(), 0u);
    {
        LogCapture log;
        EXPECT_EQ(dev.CreateVoice(), 0u);
        EXPECT_EQ(dev.CreateVoice(), 0u);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains("Audio: out of voices"));
    }
    unsigned stale = voices[10];
    dev.DestroyVoice(stale);
    // All other slots are taken, so the new voice has to reuse the freed one. Its id must still
    // differ, or calls with the old id would act on the new voice.
    unsigned fresh = dev.CreateVoice();
    ASSERT_NE(fresh, 0u);
    EXPECT_NE(fresh, stale);
    auto clip = Constant(800, kRate, {8000});
    dev.Start(stale, clip, 0);
    dev.SetVoice(stale, {.loop = true});
    EXPECT_FALSE(dev.IsVoicePlaying(fresh)) << "a stale id reached the voice in its slot";
    EXPECT_EQ(SoundingEnd(dev.RenderSamples(100)), 0u);

    dev.Close();
    EXPECT_FALSE(dev.IsOpen());
    EXPECT_EQ(dev.CreateVoice(), 0u);
    dev.Start(fresh, clip, 0);
    // A closed device still returns the requested length, filled with zeros: 10 stereo frames are
    // 20 values.
    EXPECT_EQ(dev.RenderSamples(10), std::vector<int16_t>(20, 0));
}

TEST(AudioOutputTest, PlaysOnTheAudioThreadAndClosesWhilePlaying) {
    // ctest runs this with SDL's dummy output, which consumes the mix on a thread in real time.
    AudioDevice dev;
    if (!dev.Open()) GTEST_SKIP() << "no audio output here (SDL_AUDIODRIVER=dummy gives one)";
    ASSERT_GT(dev.Frequency(), 0);
    unsigned shortOne = dev.CreateVoice(), loop = dev.CreateVoice();
    dev.SetVoice(loop, {.loop = true});
    // Only the device holds these clips: it must keep them alive while they play.
    dev.Start(shortOne, Constant(8820, 44100, {1000}), 0);  // 0.2 s
    dev.Start(loop, Constant(4410, 44100, {1000, 1000}), 0);
    EXPECT_TRUE(dev.IsVoicePlaying(shortOne));
    // The deadline turns an output that never consumes the mix into a failure instead of an
    // endless wait.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (dev.IsVoicePlaying(shortOne) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(dev.IsVoicePlaying(shortOne)) << "the clip never ended: nothing mixes";
    EXPECT_TRUE(dev.IsVoicePlaying(loop));

    // The main thread changes voices while the audio thread mixes them.
    std::vector<unsigned> voices;
    for (int i = 0; i < 16; ++i) voices.push_back(dev.CreateVoice());
    // The remainders combine the calls in changing patterns: restarts of sounding voices, pauses,
    // resumes, stops and replacements. Each Start hands over a new clip that the test does not
    // keep, so clips are also replaced while the audio thread may be reading them.
    for (int round = 0; round < 300; ++round) {
        unsigned v = voices[size_t(round) % voices.size()];
        dev.SetListener({0, 0, float(round)}, {0, 0, 1}, {0, 1, 0});
        dev.SetVoice(v, {.gain = 0.5f,
                         .pitch = 1.0f + float(round % 5) / 4,
                         .loop = round % 3 == 0,
                         .spatial = true,
                         .position = {1, 0, 0}});
        dev.Start(v, Constant(size_t(100 + round), 22050, {500}), 0);
        if (round % 4 == 1) dev.Pause(v);
        if (round % 4 == 2) dev.Resume(v);
        if (round % 7 == 0) dev.Stop(v);
        if (round % 11 == 0) {
            dev.DestroyVoice(v);
            // The new id goes into the same place in the list, so later rounds work on a live
            // voice and not on a destroyed one.
            voices[size_t(round) % voices.size()] = dev.CreateVoice();
        }
        if (round % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    dev.Close();  // while a loop and others still sound
    EXPECT_FALSE(dev.IsOpen());
    // An id from before the close reports not playing.
    EXPECT_FALSE(dev.IsVoicePlaying(loop));
    // And again: the audio subsystem comes back after a close.
    ASSERT_TRUE(dev.Open());
    unsigned v = dev.CreateVoice();
    dev.Start(v, Constant(4410, 44100, {1000}), 0);
    EXPECT_TRUE(dev.IsVoicePlaying(v));
}
