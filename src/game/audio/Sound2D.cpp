/*
 * Plays sounds through audio sources added to the player's own object. Music has one source, kept
 * apart from the effect sources, which are pooled in sAudioEffectSourceBuffer and reused once they
 * stop playing. Starting an effect takes an idle source or adds one, and registers it under a new
 * id in sAudioEffectSources; OnUpdate drops the ids of ended effects but leaves the pool alone.
 * The component must exist before the first sound, since new sources are added to its owner.
 */
#include "game/audio/Sound2D.h"

#include "game/audio/EffectRegistry.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Prefs.h"
#include "engine/tween/Tween.h"

namespace crumble {

ENG_REGISTER_COMPONENT(Sound2D);

eng::Handle<Sound2D> Sound2D::_instance;
bool Sound2D::sFirstReadSoundEffectMute = true;
bool Sound2D::sIsSoundEffectMute = false;
bool Sound2D::sFirstReadBackgroundMute = true;
bool Sound2D::sIsBackgroundMute = false;
eng::Handle<eng::AudioSource> Sound2D::sAudioBackgroundSource;
std::string Sound2D::sLastClipResName;
std::unordered_map<int, eng::Handle<eng::AudioSource>> Sound2D::sAudioEffectSources;
std::vector<eng::Handle<eng::AudioSource>> Sound2D::sAudioEffectSourceBuffer;
int Sound2D::sAutomaticId = 0;

namespace {
eng::AudioSource* NewSource() {
    if (!Sound2D::_instance) {
        eng::Log::Error("Sound2D: no player yet (the application root adds it)");
        return nullptr;
    }
    auto* s = Sound2D::_instance->Owner()->AddComponent<eng::AudioSource>();
    s->SetPlayOnEnable(false);
    return s;
}
}  // namespace

ENG_REGISTER_RESET("Sound2D", &Sound2D::ResetStatics);

// Clears the handles and maps without stopping a sound; the mute switches are read from the
// preferences again on next use.
void Sound2D::ResetStatics() {
    _instance.Reset();
    sFirstReadSoundEffectMute = true;
    sIsSoundEffectMute = false;
    sFirstReadBackgroundMute = true;
    sIsBackgroundMute = false;
    sAudioBackgroundSource.Reset();
    sLastClipResName.clear();
    sAudioEffectSources.clear();
    sAudioEffectSourceBuffer.clear();
    sAutomaticId = 0;
}

void Sound2D::OnCreate() {
    _instance = this;
    Owner()->AddComponent<eng::AudioListener>();
}

// ---- switches ------------------------------------------------------------------------

bool Sound2D::IsSoundEffectMute() {
    if (sFirstReadSoundEffectMute) {
        // Only a stored 1 means muted; a missing value falls back to 0, which leaves the sound on.
        sIsSoundEffectMute = eng::Prefs::GetInt(EFFECT_MUTE_KEY, 0) == 1;
        sFirstReadSoundEffectMute = false;
    }
    return sIsSoundEffectMute;
}

void Sound2D::SetIsSoundEffectMute(bool mute) {
    eng::Prefs::SetInt(EFFECT_MUTE_KEY, mute ? 1 : 0);
    sIsSoundEffectMute = mute;
    sFirstReadSoundEffectMute = false;
    // Goes through the pool rather than the id map, so idle sources are covered as well.
    for (auto& s : sAudioEffectSourceBuffer)
        if (s) s->SetMute(mute);
}

bool Sound2D::IsBackgroundMute() {
    if (sFirstReadBackgroundMute) {
        sIsBackgroundMute = eng::Prefs::GetInt(MUSIC_MUTE_KEY, 0) == 1;
        sFirstReadBackgroundMute = false;
    }
    return sIsBackgroundMute;
}

void Sound2D::SetIsBackgroundMute(bool mute) {
    eng::Prefs::SetInt(MUSIC_MUTE_KEY, mute ? 1 : 0);
    sIsBackgroundMute = mute;
    sFirstReadBackgroundMute = false;
    if (sAudioBackgroundSource) sAudioBackgroundSource->SetMute(mute);
}

// ---- music ---------------------------------------------------------------------------

void Sound2D::PlayBackground(const std::string& clipResName, float volume, float fadeInDuration) {
    if (!sAudioBackgroundSource) {
        eng::AudioSource* s = NewSource();
        if (!s) return;
        sAudioBackgroundSource = s;
    }
    eng::AudioSource* src = sAudioBackgroundSource.Get();
    // Asking for the clip that is already playing changes nothing: the volume and fade of the new
    // call are dropped, and a fade in progress runs on.
    if (src->IsPlaying() && sLastClipResName == clipResName) return;
    sLastClipResName = clipResName;
    src->SetClipPath(clipResName);
    src->SetLoop(true);
    src->SetMute(IsBackgroundMute());
    src->SetVolume(0);
    // A fade left from the previous music would go on writing the volume against the new one. It
    // is found by its target, which SetTarget sets below.
    eng::Tween::Kill(src);
    // The callbacks hold a handle and test it, so a tween that outlives the source does not touch
    // a dead pointer.
    eng::Handle<eng::AudioSource> h(src);
    eng::Tween::To([h] { return h ? h->Volume() : 0.0f; },
                   [h](float v) {
                       if (h) h->SetVolume(v);
                   },
                   volume, fadeInDuration)
        .SetTarget(src);
    src->Play();
}

eng::AudioSource* Sound2D::GetBackground() {
    eng::AudioSource* s = sAudioBackgroundSource.Get();
    return s && s->IsPlaying() ? s : nullptr;
}

void Sound2D::StopBackground() {
    eng::AudioSource* s = sAudioBackgroundSource.Get();
    if (s && s->IsPlaying()) {
        s->Stop();
        sLastClipResName.clear();
    }
}

// ---- effects -------------------------------------------------------------------------

int Sound2D::PlayEffect(const std::string& clipResName) {
    return PlayEffect(clipResName, false, 0, 1);
}

int Sound2D::PlayEffect(const std::string& clipResName, float delay) {
    return PlayEffect(clipResName, false, delay, 1);
}

int Sound2D::PlayEffect(const std::string& clipResName, bool isLoop, float delay, float volume) {
    // Counted up before use, so the first id is 1. The id is returned even when no source can be
    // had; it is then unregistered, and queries answer nullptr, 0 or false.
    int id = ++sAutomaticId;
    eng::AudioSource* src = nullptr;
    for (auto& s : sAudioEffectSourceBuffer)
        if (s && !s->IsPlaying()) {
            src = s.Get();
            break;
        }
    if (!src) {
        src = NewSource();
        if (!src) return id;
        sAudioEffectSourceBuffer.push_back(src);
    }
    // Say effect 3 has ended but OnUpdate has not run yet, and effect 4 takes its source. Were 3
    // still registered, IsEffectPlaying(3) would report on effect 4.
    EffectRegistry::ForgetSource(sAudioEffectSources, src);
    sAudioEffectSources[id] = src;
    src->SetClipPath(clipResName);
    src->SetLoop(isLoop);
    src->SetMute(IsSoundEffectMute());
    src->SetVolume(volume);
    if (delay > 0)
        src->PlayDelayed(delay);
    else
        src->Play();
    return id;
}

void Sound2D::OnUpdate() {
    if (sAudioEffectSources.empty()) return;
    // Erasing inside the loop would invalidate its iterator, so the ids are collected first.
    for (auto& [id, src] : sAudioEffectSources)
        if (!src || !src->IsPlaying()) mWaitRemoveList.push_back(id);
    for (int id : mWaitRemoveList) sAudioEffectSources.erase(id);
    mWaitRemoveList.clear();
}

eng::AudioSource* Sound2D::QueryEffect(int id) {
    return EffectRegistry::Query(sAudioEffectSources, id);
}

float Sound2D::GetEffectTime(int id) {
    return EffectRegistry::Time(sAudioEffectSources, id);
}

bool Sound2D::IsEffectPlaying(int id) {
    return EffectRegistry::IsPlaying(sAudioEffectSources, id);
}

void Sound2D::StopEffect(int id) {
    // The stopped source stays in the pool, where a later PlayEffect can pick it up.
    EffectRegistry::Stop(sAudioEffectSources, id);
}

void Sound2D::StopAllEffect() {
    EffectRegistry::StopAll(sAudioEffectSources);
}

}  // namespace crumble
