#pragma once
// The engine's sound output: a small mixer of voices over SDL2's audio device, or a loopback
// device that renders the same mix into memory (tests, capture). The audio system owns it;
// when no device can be opened (no sound card, EngineConfig::audio off) every call is a no-op
// and the game runs silent.
//
// Each voice plays one 16-bit mono or stereo clip with gain, pitch (linear-interpolated
// resampling), loop and start offset. Mono voices are panned with equal power: spatial ones
// by their direction from the listener, the others centred; stereo clips play as they are.
// Distance attenuation is computed by the audio system (the gain it passes), so that what the
// device renders matches the gain that tests read. Gain changes, starts and stops are ramped
// over a few milliseconds so that they do not click.
//
// Threading: SDL mixes on its own thread; every call here is made on the main thread and
// holds the device lock only while it copies a few numbers. A voice keeps its clip alive while
// it sounds, and clips are only released here, never on the audio thread.

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class AudioClip;

class AudioDevice {
public:
    // Voices the game can hold at once; more is a logged "out of voices".
    static constexpr int kMaxVoices = 64;

    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the default output device. False (logged) when there is none.
    bool Open();
    // Opens a loopback device that renders into memory on RenderSamples (tests, capture).
    bool OpenLoopback(int frequency);
    void Close();
    bool IsOpen() const { return mOpen; }
    bool IsLoopback() const { return mLoopback; }
    // Output sample rate (0 when closed).
    int Frequency() const { return mFrequency; }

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
    // Sounding now: false when stopped, paused, or a one-shot has run to its end.
    bool IsVoicePlaying(unsigned voice) const;

    void SetListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up);

    // Holds the whole output (the app in the background): nothing is mixed, and every voice
    // goes on from where it was when the output is released.
    void SetOutputPaused(bool paused);
    bool OutputPaused() const { return mOutputPaused; }

    // Loopback only: renders `frames` stereo 16-bit frames.
    std::vector<int16_t> RenderSamples(int frames);

private:
    enum class State : uint8_t {
        Idle,  // nothing to play
        Playing,
        Pausing,  // ramping down, then Paused
        Paused,
        Fading,  // a stopped or restarted voice's tail, ramping down to Idle
    };
    // What the audio thread reads and advances; written by the main thread under the lock.
    struct Channel {
        const int16_t* samples = nullptr;
        uint32_t frames = 0;
        int channels = 1;
        int rate = 0;     // the clip's frames per second
        double pos = 0;   // play head, in clip frames
        double step = 1;  // clip frames per output frame
        bool loop = false;
        State state = State::Idle;
        float gainL = 0, gainR = 0;      // now, ramped towards the targets
        float targetL = 0, targetR = 0;  // what the voice's gain and pan ask for
    };
    // Voice slots come first; the rest hold the fading tails of stopped or restarted voices.
    static constexpr int kTailSlots = 16;
    static constexpr int kSlots = kMaxVoices + kTailSlots;
    static constexpr int kBufferFrames = 512;  // per callback: ~11 ms at 48 kHz

    struct Voice {
        unsigned id = 0;  // 0: free
        VoiceParams params;
    };

    class Guard;
    static void Callback(void* self, uint8_t* stream, int len);
    void Mix(float* out, int frames);
    int SlotOf(unsigned voice) const;
    void UpdateTargets(int slot);
    // Hands a voice's sound to a tail slot that fades it out (the voice slot becomes idle).
    void FadeOut(int slot, std::array<std::shared_ptr<AudioClip>, kSlots>& released);
    // Drops the clips of slots that have gone idle (called with the lock held).
    void Reap(std::array<std::shared_ptr<AudioClip>, kSlots>& released);

    bool mOpen = false;
    bool mLoopback = false;
    uint32_t mSdlDevice = 0;  // SDL_AudioDeviceID; 0 for loopback
    int mFrequency = 0;
    float mRampStep = 1;  // gain change per output frame
    unsigned mNextSerial = 0;
    bool mWarnedFull = false;
    bool mOutputPaused = false;
    glm::vec3 mListenerPos{0};
    glm::vec3 mListenerRight{1, 0, 0};
    std::array<Voice, kMaxVoices> mVoices{};
    std::array<Channel, kSlots> mChannels{};
    // Main thread only: keeps each slot's clip alive while the audio thread reads it.
    std::array<std::shared_ptr<AudioClip>, kSlots> mClips{};
};

}  // namespace eng
