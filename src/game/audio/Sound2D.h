#pragma once
// Non-positional sound for the whole app: one music channel with a fade-in and any number
// of effects, each addressed by an integer id (1, 2, ... for the run). Two persisted
// switches mute music and effects. The player is a component of the application root and
// lives as long; its state is static. Clips are loaded by resource path at every play.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace crumble {

class Sound2D : public eng::Component {
    ENG_COMPONENT(Sound2D)
public:
    static constexpr const char* EFFECT_MUTE_KEY = "IsSoundEffectMute";
    static constexpr const char* MUSIC_MUTE_KEY = "IsBackgroundMute";

    // Mute switches: read from the preference store once, stored on every write; writing
    // applies to the sources at once.
    static bool IsSoundEffectMute();
    static void SetIsSoundEffectMute(bool mute);
    static bool IsBackgroundMute();
    static void SetIsBackgroundMute(bool mute);

    // Starts the music (looping) with a fade from 0 to `volume`; the same music already
    // playing goes on untouched.
    static void PlayBackground(const std::string& clipResName, float volume, float fadeInDuration);
    // The music's source while it plays, else nullptr.
    static eng::AudioSource* GetBackground();
    static void StopBackground();

    // Starts an effect (after `delay` seconds when positive) and returns its id.
    static int PlayEffect(const std::string& clipResName);
    static int PlayEffect(const std::string& clipResName, float delay);
    static int PlayEffect(const std::string& clipResName, bool isLoop, float delay, float volume);
    // Play head of the effect in seconds; 0 for an id that is not registered.
    static float GetEffectTime(int id);
    static bool IsEffectPlaying(int id);
    static void StopEffect(int id);
    static void StopAllEffect();
    // The effect's source, or nullptr.
    static eng::AudioSource* QueryEffect(int id);

    // A fresh run (tests).
    static void ResetStatics();

    static eng::Handle<Sound2D> _instance;
    static bool sFirstReadSoundEffectMute;
    static bool sIsSoundEffectMute;
    static bool sFirstReadBackgroundMute;
    static bool sIsBackgroundMute;
    static eng::Handle<eng::AudioSource> sAudioBackgroundSource;
    static std::string sLastClipResName;
    static std::unordered_map<int, eng::Handle<eng::AudioSource>> sAudioEffectSources;
    static std::vector<eng::Handle<eng::AudioSource>> sAudioEffectSourceBuffer;
    static int sAutomaticId;

protected:
    void OnCreate() override;
    // Forgets the ids of effects that have ended (their sources stay for reuse).
    void OnUpdate() override;

private:
    std::vector<int> mWaitRemoveList;
};

}  // namespace crumble
