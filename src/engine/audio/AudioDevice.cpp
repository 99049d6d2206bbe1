/*
 * Mixes voices into stereo float output, driven by SDL's audio thread or, for a loopback device,
 * by RenderSamples. A voice id leads to a slot whose Voice holds the wanted parameters, whose
 * Channel holds the play state that the mixer advances, and whose entry in mClips keeps the
 * samples alive. Slots from kMaxVoices up to kSlots carry the tails of sounds that were cut.
 * Control calls change channels under Guard. The mixer only marks finished channels Idle; their
 * clips are released later by Reap, outside the audio thread. A device must be open before voices
 * can be created.
 */
#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace eng {

namespace {
// Long enough that a gain step does not click, short enough not to soften a hit.
constexpr float kRampSeconds = 0.004f;
// A pitch of zero or below is raised to the minimum, so a sound never stands still or runs
// backwards because of it.
constexpr float kMinPitch = 0.01f, kMaxPitch = 8.0f;
}  // namespace

// Holds the device lock (the audio thread mixes under it); loopback has no thread to lock out.
class AudioDevice::Guard {
public:
    // The id is 0 for a loopback or closed device, and then nothing is locked.
    explicit Guard(const AudioDevice& d) : mDevice(d.mSdlDevice) {
        if (mDevice) SDL_LockAudioDevice(mDevice);
    }
    ~Guard() {
        if (mDevice) SDL_UnlockAudioDevice(mDevice);
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    SDL_AudioDeviceID mDevice;
};

AudioDevice::~AudioDevice() {
    Close();
}

bool AudioDevice::Open() {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warn("Audio: no output device ({}); running silent", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &AudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Mix at the device's own rate rather than have SDL resample our output; SDL converts
    // format and channel count if the device differs.
    SDL_AudioDeviceID dev =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!dev) {
        Log::Warn("Audio: no output device ({}); running silent", SDL_GetError());
        // Undoes the init above; Close would not do it, because mOpen is still false here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens a device paused, so the callback cannot run before these members are set.
    // Unpausing therefore comes last.
    mSdlDevice = dev;
    mFrequency = have.freq;
    // The most a gain may change per output frame: at 48000 Hz the ramp takes 0.004 * 48000 = 192
    // frames, so the step is 1/192.
    mRampStep = 1.0f / std::max(1.0f, kRampSeconds * float(mFrequency));
    mLoopback = false;
    mOpen = true;
    SDL_PauseAudioDevice(dev, mOutputPaused ? 1 : 0);
    return true;
}

bool AudioDevice::OpenLoopback(int frequency) {
    Close();
    // The lower bound also keeps mFrequency from being zero where the play step is divided by it.
    if (frequency < 1000 || frequency > 384000) {
        Log::Warn("Audio: a loopback device cannot render at {} Hz", frequency);
        return false;
    }
    mFrequency = frequency;
    mRampStep = 1.0f / std::max(1.0f, kRampSeconds * float(mFrequency));
    mLoopback = true;
    mOpen = true;
    return true;
}

void AudioDevice::Close() {
    // Makes closing repeatable, so the destructor and both ways of opening can call it in any
    // state.
    if (!mOpen) return;
    if (mSdlDevice) {
        // Returns once the audio thread has stopped, so the clips can go after it.
        SDL_CloseAudioDevice(mSdlDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mSdlDevice = 0;
    }
    // mNextSerial is left as it is, so ids from before the close do not match voices made soon
    // after a reopening.
    mChannels = {};
    mVoices = {};
    mClips = {};
    mOpen = false;
    mLoopback = false;
    mFrequency = 0;
    mWarnedFull = false;
}

// Every voice call goes through here. The id is compared with the slot's current one, so 0, a
// destroyed voice or a reused slot gives -1 and the call does nothing.
int AudioDevice::SlotOf(unsigned voice) const {
    if (!mOpen || voice == 0) return -1;
    int slot = int((voice - 1) % unsigned(kMaxVoices));
    return mVoices[size_t(slot)].id == voice ? slot : -1;
}

unsigned AudioDevice::CreateVoice() {
    if (!mOpen) return 0;
    for (int i = 0; i < kMaxVoices; ++i) {
        Voice& v = mVoices[size_t(i)];
        if (v.id) continue;
        // Ids carry a serial so that a stale id never reaches the voice now in its slot.
        mNextSerial = mNextSerial % 0x3FFFFFFu + 1;
        // With 32 voices, say, serial 5 in slot 3 gives 5 * 32 + 3 + 1 = 164, and SlotOf gets back
        // (164 - 1) % 32 = 3.
        v.id = mNextSerial * unsigned(kMaxVoices) + unsigned(i) + 1;
        v.params = {};
        return v.id;
    }
    // Logged once per shortage; destroying a voice or closing the device arms the warning again.
    if (!mWarnedFull) Log::Warn("Audio: out of voices");
    mWarnedFull = true;
    return 0;
}

void AudioDevice::DestroyVoice(unsigned voice) {
    int slot = SlotOf(voice);
    if (slot < 0) return;
    // Must come before the id is cleared, since Stop finds the slot by it. The sound may fade on
    // in a tail slot after the voice is gone.
    Stop(voice);
    mVoices[size_t(slot)] = {};
    mWarnedFull = false;
}

// Sets the gains that Mix moves towards. Callers hold the lock, because the mixer reads these
// targets.
void AudioDevice::UpdateTargets(int slot) {
    Channel& c = mChannels[size_t(slot)];
    const VoiceParams& p = mVoices[size_t(slot)].params;
    // Zero targets are what make a pausing channel fade out.
    if (c.state != State::Playing) {
        c.targetL = c.targetR = 0;
        return;
    }
    float g = std::clamp(p.gain, 0.0f, 1.0f);
    if (std::isnan(g)) g = 0;
    // Stereo clips keep their own balance: position and listener are ignored.
    if (c.channels == 2) {
        c.targetL = c.targetR = g;
        return;
    }
    // Equal power: -3 dB each side in the centre, full on the side the sound is on.
    float x = 0;
    // x is -1 fully left, 1 fully right, and 0 for a sound straight ahead or behind. One almost on
    // top of the listener stays centred, which avoids dividing by zero. Distance does not lower
    // the volume here; p.gain must already include that.
    if (p.spatial) {
        glm::vec3 d = p.position - mListenerPos;
        float len = glm::length(d);
        if (len > 1e-4f) x = std::clamp(glm::dot(d, mListenerRight) / len, -1.0f, 1.0f);
        if (std::isnan(x)) x = 0;
    }
    // Maps x to an angle from 0 to pi/2: x = 0 gives pi/4 and about 0.707 g on each side, x = 1
    // gives pi/2 with nothing left and g right.
    float theta = (x + 1) * std::numbers::pi_v<float> / 4;
    c.targetL = g * std::cos(theta);
    c.targetR = g * std::sin(theta);
}

void AudioDevice::SetVoice(unsigned voice, const VoiceParams& p) {
    int slot = SlotOf(voice);
    if (slot < 0) return;
    Guard lock(*this);
    mVoices[size_t(slot)].params = p;
    Channel& c = mChannels[size_t(slot)];
    c.loop = p.loop;
    // Source frames to advance per output frame: a 22050 Hz clip at pitch 1 on a 48000 Hz device
    // steps by about 0.459.
    c.step = double(c.rate) * std::clamp(double(p.pitch), double(kMinPitch), double(kMaxPitch)) /
             double(mFrequency);
    // Written as a negation so that NaN is caught too; it would otherwise spoil the play position
    // used as an index.
    if (!(c.step > 0)) c.step = 0;
    UpdateTargets(slot);
}

// Empties a voice's slot without a click: an audible channel is copied to an idle tail slot and
// fades there while the original is reset. The caller holds the lock and owns released, which
// takes the displaced clips so that they can be freed after unlocking.
void AudioDevice::FadeOut(int slot, std::array<std::shared_ptr<AudioClip>, kSlots>& released) {
    Channel& c = mChannels[size_t(slot)];
    // A paused channel, or one whose gains have not yet left zero, is silent and needs no tail.
    bool audible = c.samples && (c.state == State::Playing || c.state == State::Pausing) &&
                   (c.gainL > 0 || c.gainR > 0);
    if (audible) {
        for (int t = kMaxVoices; t < kSlots; ++t) {
            Channel& tail = mChannels[size_t(t)];
            if (tail.state != State::Idle) continue;
            // An idle tail can still hold the clip of its last fade until Reap runs, so that clip
            // is saved before the entry is overwritten.
            released[size_t(t)] = std::move(mClips[size_t(t)]);
            // The copy brings along position and current gains, so the fade continues from the
            // level being heard.
            tail = c;
            tail.state = State::Fading;
            tail.targetL = tail.targetR = 0;
            mClips[size_t(t)] = std::move(mClips[size_t(slot)]);
            break;
        }
        // With every tail slot busy the sound is cut; rare, and only a click.
    }
    // Empty if the clip has just moved to a tail.
    released[size_t(slot)] = std::move(mClips[size_t(slot)]);
    c = Channel{};
}

// Collects the clips of channels that the mixer has let run out. After FadeOut it cannot overwrite
// an entry of released: the chosen tail is now Fading and the voice's own clip entry is empty.
void AudioDevice::Reap(std::array<std::shared_ptr<AudioClip>, kSlots>& released) {
    for (size_t i = 0; i < size_t(kSlots); ++i) {
        if (mChannels[i].state != State::Idle || !mClips[i]) continue;
        mChannels[i].samples = nullptr;
        released[i] = std::move(mClips[i]);
    }
}

void AudioDevice::Start(unsigned voice, const std::shared_ptr<AudioClip>& clip,
                        float offsetSeconds) {
    int slot = SlotOf(voice);
    // Unusable requests are turned away before FadeOut, so the voice goes on with what it was
    // playing.
    if (slot < 0 || !clip || clip->FrameCount() == 0 || clip->Frequency() <= 0) return;
    if (clip->Channels() != 1 && clip->Channels() != 2) {
        Log::Warn("Audio clip '{}': {} channels cannot be played (mono or stereo only)",
                  clip->Name(), clip->Channels());
        return;
    }
    // Declared before the lock so that released clips are freed after it is let go.
    std::array<std::shared_ptr<AudioClip>, kSlots> released;
    Guard lock(*this);
    FadeOut(slot, released);
    Reap(released);
    double frames = double(clip->FrameCount());
    double pos = std::max(0.0, double(offsetSeconds) * clip->Frequency());
    const VoiceParams& p = mVoices[size_t(slot)].params;
    // A looped one-second clip at 48000 Hz started at 2.5 s begins at 120000 mod 48000 = 24000,
    // halfway through. Without a loop the voice is left silent, as its former sound has already
    // been faded out.
    if (pos >= frames) {
        if (!p.loop) return;  // started past its end: nothing left to hear
        pos = std::fmod(pos, frames);
    }
    Channel& c = mChannels[size_t(slot)];
    // Mix reads through this raw pointer; the reference put in mClips below keeps the samples
    // alive, and both change under the same lock.
    c.samples = clip->Samples().data();
    c.frames = uint32_t(clip->FrameCount());
    c.channels = clip->Channels();
    c.rate = clip->Frequency();
    c.pos = pos;
    c.gainL = c.gainR = 0;  // ramps in
    c.state = State::Playing;
    mClips[size_t(slot)] = clip;
    c.loop = p.loop;
    c.step = double(c.rate) * std::clamp(double(p.pitch), double(kMinPitch), double(kMaxPitch)) /
             double(mFrequency);
    if (!(c.step > 0)) c.step = 0;
    UpdateTargets(slot);
}

void AudioDevice::Pause(unsigned voice) {
    int slot = SlotOf(voice);
    if (slot < 0) return;
    Guard lock(*this);
    Channel& c = mChannels[size_t(slot)];
    if (c.state != State::Playing) return;
    // Mix turns this into Paused once the gains reach zero, so the position still advances during
    // the short fade.
    c.state = State::Pausing;
    UpdateTargets(slot);
}

void AudioDevice::Resume(unsigned voice) {
    int slot = SlotOf(voice);
    if (slot < 0) return;
    Guard lock(*this);
    Channel& c = mChannels[size_t(slot)];
    // Resuming in the middle of the fade ramps up again from the current gain. A stopped or
    // finished sound is not restarted.
    if (c.state != State::Pausing && c.state != State::Paused) return;
    c.state = State::Playing;
    UpdateTargets(slot);
}

void AudioDevice::Stop(unsigned voice) {
    int slot = SlotOf(voice);
    if (slot < 0) return;
    std::array<std::shared_ptr<AudioClip>, kSlots> released;
    Guard lock(*this);
    FadeOut(slot, released);
    Reap(released);
}

bool AudioDevice::IsVoicePlaying(unsigned voice) const {
    int slot = SlotOf(voice);
    if (slot < 0) return false;
    Guard lock(*this);
    // Pausing and paused voices count as not playing, just like finished ones.
    return mChannels[size_t(slot)].state == State::Playing;
}

void AudioDevice::SetListener(const glm::vec3& p, const glm::vec3& f, const glm::vec3& u) {
    if (!mOpen) return;
    // Our frame has +X right, +Y up and +Z forward: right is up x forward.
    glm::vec3 right = glm::cross(u, f);
    float len = glm::length(right);
    // Falls back to +X when up and forward are parallel or zero and give no direction. The
    // listener fields are written outside the lock because Mix does not read them, only the
    // targets derived from them.
    mListenerRight = len > 1e-6f ? right / len : glm::vec3(1, 0, 0);
    mListenerPos = p;
    // Called once a frame: also the moment to let go of clips whose voices have ended.
    std::array<std::shared_ptr<AudioClip>, kSlots> released;
    Guard lock(*this);
    // Other voices do not depend on the listener, and tails are left out so that their targets
    // stay zero.
    for (int i = 0; i < kMaxVoices; ++i)
        if (mVoices[size_t(i)].id && mVoices[size_t(i)].params.spatial) UpdateTargets(i);
    Reap(released);
}

// SDL passes the length in bytes; a stereo float frame takes 8, so 4096 bytes are 512 frames.
void AudioDevice::Callback(void* self, uint8_t* stream, int len) {
    static_cast<AudioDevice*>(self)->Mix(reinterpret_cast<float*>(stream),
                                         len / int(2 * sizeof(float)));
}

// Runs on the audio thread with the lock held: reads and advances the channels only.
void AudioDevice::Mix(float* out, int frames) {
    // Channels are added on top of each other, so the buffer has to start from silence.
    std::fill(out, out + 2 * frames, 0.0f);
    constexpr float kScale = 1.0f / 32768.0f;
    const float ramp = mRampStep;
    // Moves by at most one ramp step and lands exactly on the target, which lets the fade test
    // below compare with zero.
    auto approach = [ramp](float g, float target) {
        return g + std::clamp(target - g, -ramp, ramp);
    };
    for (Channel& c : mChannels) {
        if (c.state == State::Idle || c.state == State::Paused) continue;
        if (!c.samples || c.frames == 0) {
            c.state = State::Idle;
            continue;
        }
        const double end = double(c.frames);
        const bool stereo = c.channels == 2;
        const bool fadingOut = c.state == State::Pausing || c.state == State::Fading;
        for (int i = 0; i < frames; ++i) {
            c.gainL = approach(c.gainL, c.targetL);
            c.gainR = approach(c.gainR, c.targetR);
            // Linear interpolation: position 10.25 blends three quarters of frame 10 with a
            // quarter of frame 11.
            uint32_t i0 = uint32_t(c.pos);
            float frac = float(c.pos - double(i0));
            // The frame after the last is the first again in a loop, else silence.
            uint32_t i1 = i0 + 1;
            bool pastEnd = i1 >= c.frames;
            if (pastEnd && c.loop) i1 = 0;
            if (stereo) {
                float l0 = c.samples[2 * i0], r0 = c.samples[2 * i0 + 1];
                float l1 = pastEnd && !c.loop ? 0.0f : float(c.samples[2 * i1]);
                float r1 = pastEnd && !c.loop ? 0.0f : float(c.samples[2 * i1 + 1]);
                out[2 * i] += (l0 + (l1 - l0) * frac) * kScale * c.gainL;
                out[2 * i + 1] += (r0 + (r1 - r0) * frac) * kScale * c.gainR;
            } else {
                float s0 = c.samples[i0];
                float s1 = pastEnd && !c.loop ? 0.0f : float(c.samples[i1]);
                float s = (s0 + (s1 - s0) * frac) * kScale;
                out[2 * i] += s * c.gainL;
                out[2 * i + 1] += s * c.gainR;
            }
            c.pos += c.step;
            if (c.pos >= end) {
                if (!c.loop) {
                    // The clip is not released here, so that no memory is freed on the audio
                    // thread.
                    c.state = State::Idle;
                    break;
                }
                // A remainder rather than one subtraction, as a step may be longer than a very
                // short clip. The position must stay below end to be a valid index.
                c.pos = std::fmod(c.pos, end);
            }
            // Limited to fading channels: a playing voice with zero gain keeps advancing and is in
            // the right place when turned up.
            if (fadingOut && c.gainL <= 0 && c.gainR <= 0) {
                c.state = c.state == State::Pausing ? State::Paused : State::Idle;
                break;
            }
        }
    }
    // Several loud voices can add up to more than full scale.
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioDevice::SetOutputPaused(bool paused) {
    // Kept even while closed: Open applies it to a new device, and RenderSamples gives silence
    // while it is set.
    mOutputPaused = paused;
    // SDL stops calling the mixer, so the play heads stay where they are.
    if (mOpen && mSdlDevice) SDL_PauseAudioDevice(mSdlDevice, paused ? 1 : 0);
}

std::vector<int16_t> AudioDevice::RenderSamples(int frames) {
    // The result has two samples per requested frame even when nothing is rendered; a negative
    // count gives none.
    std::vector<int16_t> out(size_t(std::max(0, frames)) * 2, 0);
    if (!mOpen || !mLoopback || frames <= 0 || mOutputPaused) return out;
    std::vector<float> mix(out.size());
    Mix(mix.data(), frames);
    // Reverses the mixer's scale of 1/32768, so a lone sample at full gain comes back unchanged.
    // The clamp is needed for 1.0, which would give 32768.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(std::clamp(std::lround(mix[i] * 32768.0f), -32768L, 32767L));
    return out;
}

}  // namespace eng
