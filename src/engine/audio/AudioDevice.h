#pragma once
// Thin wrapper over an OpenAL output: one device and context, voices (AL sources) and one
// buffer per clip. The audio system owns it; when no device can be opened (no sound card,
// EngineConfig::audio off) every call is a no-op and the game runs silent.
//
// Distance attenuation is computed by the audio system, not by OpenAL (roll-off 0), so that
// what the device renders matches the gain that tests read.

#include <glm/glm.hpp>

#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

class AudioClip;

class AudioDevice {
public:
    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the default output device. False (logged) when there is none.
    bool Open();
    // Opens a loopback device that renders into memory on RenderSamples (tests, capture).
    bool OpenLoopback(int frequency);
    void Close();
    bool IsOpen() const { return mContext != nullptr; }
    bool IsLoopback() const { return mLoopback; }

    // A new voice (0 when closed or out of voices).
    unsigned CreateVoice();
    void DestroyVoice(unsigned voice);

    struct VoiceParams {
        float gain = 1;
        float pitch = 1;
        bool loop = false;
        bool spatial = false;  // positioned in the world (panned); else centred on the listener
        glm::vec3 position{0};
    };
    void SetVoice(unsigned voice, const VoiceParams& p);
    // Starts the clip on the voice at `offsetSeconds` into it.
    void Start(unsigned voice, const std::shared_ptr<AudioClip>& clip, float offsetSeconds);
    void Pause(unsigned voice);
    void Resume(unsigned voice);
    void Stop(unsigned voice);
    bool IsVoicePlaying(unsigned voice) const;

    void SetListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up);

    // Loopback only: renders `frames` stereo 16-bit frames.
    std::vector<int16_t> RenderSamples(int frames);

private:
    unsigned BufferFor(const std::shared_ptr<AudioClip>& clip);

    struct BufferEntry {
        std::weak_ptr<AudioClip> clip;
        unsigned buffer = 0;
    };
    void* mDevice = nullptr;   // ALCdevice*
    void* mContext = nullptr;  // ALCcontext*
    bool mLoopback = false;
    std::vector<unsigned> mVoices;
    std::unordered_map<const AudioClip*, BufferEntry> mBuffers;
};

}  // namespace eng
