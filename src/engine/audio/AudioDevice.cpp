#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace eng {

namespace {
ALCdevice* Dev(void* p) {
    return static_cast<ALCdevice*>(p);
}
ALCcontext* Ctx(void* p) {
    return static_cast<ALCcontext*>(p);
}
}  // namespace

AudioDevice::~AudioDevice() {
    Close();
}

bool AudioDevice::Open() {
    Close();
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) {
        Log::Warn("Audio: no output device; running silent");
        return false;
    }
    // No effect sends: the game uses no reverb or other effects, and each of the context's
    // 256 voices would keep mixing state for two of them (about 0.8 MB).
    ALCint attrs[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    ALCcontext* ctx = alcCreateContext(dev, attrs);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        Log::Warn("Audio: cannot create a context on the output device; running silent");
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return false;
    }
    mDevice = dev;
    mContext = ctx;
    mLoopback = false;
    alDistanceModel(AL_NONE);  // attenuation is ours
    return true;
}

bool AudioDevice::OpenLoopback(int frequency) {
    Close();
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        Log::Warn("Audio: loopback rendering is not available");
        return false;
    }
    auto openFn = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* dev = openFn ? openFn(nullptr) : nullptr;
    if (!dev) {
        Log::Warn("Audio: cannot open a loopback device");
        return false;
    }
    ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                      ALC_STEREO_SOFT,
                      ALC_FORMAT_TYPE_SOFT,
                      ALC_SHORT_SOFT,
                      ALC_FREQUENCY,
                      frequency,
                      ALC_MAX_AUXILIARY_SENDS,
                      0,
                      0};
    ALCcontext* ctx = alcCreateContext(dev, attrs);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        Log::Warn("Audio: cannot create a loopback context");
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return false;
    }
    mDevice = dev;
    mContext = ctx;
    mLoopback = true;
    alDistanceModel(AL_NONE);
    return true;
}

void AudioDevice::Close() {
    if (!mContext) return;
    alcMakeContextCurrent(Ctx(mContext));
    for (unsigned v : mVoices) {
        alSourceStop(v);
        alDeleteSources(1, &v);
    }
    mVoices.clear();
    for (auto& [_, e] : mBuffers) alDeleteBuffers(1, &e.buffer);
    mBuffers.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(mContext));
    alcCloseDevice(Dev(mDevice));
    mContext = nullptr;
    mDevice = nullptr;
}

unsigned AudioDevice::CreateVoice() {
    if (!mContext) return 0;
    alGetError();
    ALuint v = 0;
    alGenSources(1, &v);
    if (alGetError() != AL_NO_ERROR) {
        Log::Warn("Audio: out of voices");
        return 0;
    }
    alSourcef(v, AL_ROLLOFF_FACTOR, 0.0f);
    mVoices.push_back(v);
    return v;
}

void AudioDevice::DestroyVoice(unsigned voice) {
    if (!mContext || !voice) return;
    auto it = std::find(mVoices.begin(), mVoices.end(), voice);
    if (it == mVoices.end()) return;
    alSourceStop(voice);
    alDeleteSources(1, &voice);
    mVoices.erase(it);
}

void AudioDevice::SetVoice(unsigned v, const VoiceParams& p) {
    if (!mContext || !v) return;
    alSourcef(v, AL_GAIN, std::max(0.0f, p.gain));
    alSourcef(v, AL_PITCH, std::clamp(p.pitch, 0.01f, 8.0f));
    alSourcei(v, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    alSourcei(v, AL_SOURCE_RELATIVE, p.spatial ? AL_FALSE : AL_TRUE);
    glm::vec3 pos = p.spatial ? p.position : glm::vec3(0);
    alSource3f(v, AL_POSITION, pos.x, pos.y, -pos.z);
}

unsigned AudioDevice::BufferFor(const std::shared_ptr<AudioClip>& clip) {
    // Buffers of clips that were released are dropped here, on the next upload.
    for (auto it = mBuffers.begin(); it != mBuffers.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            it = mBuffers.erase(it);
        } else {
            ++it;
        }
    }
    auto it = mBuffers.find(clip.get());
    if (it != mBuffers.end()) return it->second.buffer;
    if (clip->Channels() != 1 && clip->Channels() != 2) {
        Log::Warn("Audio clip '{}': {} channels cannot be played (mono or stereo only)",
                  clip->Name(), clip->Channels());
        return 0;
    }
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    auto samples = clip->Samples();
    alBufferData(b, clip->Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                 ALsizei(samples.size_bytes()), clip->Frequency());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        Log::Warn("Audio clip '{}': the device refused its samples", clip->Name());
        return 0;
    }
    mBuffers[clip.get()] = {clip, b};
    return b;
}

void AudioDevice::Start(unsigned v, const std::shared_ptr<AudioClip>& clip, float offsetSeconds) {
    if (!mContext || !v || !clip || clip->FrameCount() == 0) return;
    unsigned b = BufferFor(clip);
    if (!b) return;
    alSourceStop(v);
    alSourcei(v, AL_BUFFER, ALint(b));
    alSourcef(v, AL_SEC_OFFSET, std::clamp(offsetSeconds, 0.0f, clip->Length()));
    alSourcePlay(v);
}

void AudioDevice::Pause(unsigned v) {
    if (mContext && v) alSourcePause(v);
}
void AudioDevice::Resume(unsigned v) {
    if (mContext && v) alSourcePlay(v);
}
void AudioDevice::Stop(unsigned v) {
    if (mContext && v) alSourceStop(v);
}

bool AudioDevice::IsVoicePlaying(unsigned v) const {
    if (!mContext || !v) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(v, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void AudioDevice::SetListener(const glm::vec3& p, const glm::vec3& f, const glm::vec3& u) {
    if (!mContext) return;
    // Our frame has +X right, +Y up and +Z forward; OpenAL's is right-handed, so z flips.
    alListener3f(AL_POSITION, p.x, p.y, -p.z);
    float orient[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListenerfv(AL_ORIENTATION, orient);
}

std::vector<int16_t> AudioDevice::RenderSamples(int frames) {
    std::vector<int16_t> out(size_t(std::max(0, frames)) * 2, 0);
    if (!mContext || !mLoopback || frames <= 0) return out;
    auto renderFn = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(Dev(mDevice), "alcRenderSamplesSOFT"));
    if (renderFn) renderFn(Dev(mDevice), out.data(), frames);
    return out;
}

}  // namespace eng
