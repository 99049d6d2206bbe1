#pragma once
// The engine's audio service: keeps the live sources and listeners, the global volume and,
// when EngineConfig::audio asks for one, the output device to which it mirrors each source
// once per frame (after the late updates, so that positions are final).

#include <glm/glm.hpp>

#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"

namespace eng {

class AudioSource;
class AudioListener;

class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;

    float GlobalVolume() const { return mGlobalVolume; }
    void SetGlobalVolume(float v) { mGlobalVolume = v < 0 ? 0 : (v > 1 ? 1 : v); }

    // The listener that positioned sources are heard from: the first active one, or none.
    AudioListener* ActiveListener() const;
    // Listener position in the world (the origin when there is no listener).
    glm::vec3 ListenerPosition() const;

    AudioDevice& Device() { return mDevice; }
    // Replaces the output with a loopback device (tests render the mix with it).
    bool UseLoopbackDevice(int frequency);
    // Mirrors every source to the device now (also done once per frame).
    void SyncDevice();

    const std::vector<AudioSource*>& Sources() const { return mSources; }

    // Registration by the components.
    void Add(AudioSource* s);
    void Remove(AudioSource* s);
    void Add(AudioListener* l);
    void Remove(AudioListener* l);

    int Priority() const override { return 90; }  // after animation and tweens
    void OnLateUpdate() override;
    void OnShutdown() override;
    void OnBackground(bool inBackground) override { mDevice.SetOutputPaused(inBackground); }

private:
    struct Voice {
        unsigned id = 0;
        uint64_t playCount = 0;
        bool sounding = false;
        bool paused = false;
    };
    Engine& mEngine;
    float mGlobalVolume = 1;
    AudioDevice mDevice;
    std::vector<AudioSource*> mSources;
    std::vector<Voice> mVoices;  // parallel to mSources
    std::vector<AudioListener*> mListeners;
};

}  // namespace eng
