/*
 * Lets callers play, stop and query sounds by key. A play request asks an installed hook for the
 * clip and hands the answer to Sound2D or Sound3D; for effects the returned id is stored under the
 * key. Stop and query calls go from the key to the stored id to Sound2D. The hooks must be
 * installed before the first play. Both players issue ids from 1, so a stored 0 matches no effect.
 */
#include "game/audio/SampleSound2D.h"

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/SceneObject.h"
#include "game/audio/Sound2D.h"
#include "game/audio/Sound3D.h"
#include "game/config/SoundTemplate.h"

namespace crumble {

// Empty until installed. Calling an empty std::function throws, so the play methods test the hook
// they need first.
EventKey2AudioInfo SampleSound2D::OnKey2Audio;
EventKey2AudioInfoNoParam SampleSound2D::OnKey2AudioNoParam;
std::unordered_map<std::string, int> SampleSound2D::sSoundKeys;
std::unordered_map<std::string, int> SampleSound2D::s3DSoundKeys;

namespace {
// The messages read as the text followed directly by the key.
void Warn(const char* message, const std::string& key = {}) {
    eng::Log::Write(eng::LogLevel::Warning, std::string(message) + key);
}
void Error(const char* message, const std::string& key = {}) {
    eng::Log::Write(eng::LogLevel::Error, std::string(message) + key);
}

// The key's last id, or 0 when it has none.
int IdOf(const std::string& key) {
    auto it = SampleSound2D::sSoundKeys.find(key);
    return it == SampleSound2D::sSoundKeys.end() ? 0 : it->second;
}
bool HasId(const std::string& key) {
    return SampleSound2D::sSoundKeys.contains(key);
}

// What the installed key-to-audio hook says about a key.
struct KeyAudio {
    std::string clip;
    bool isLoop = false;
    float delay = 0;
    float volume = 0;
};
// The caller must have checked OnKey2Audio. The fields start at their defaults, so a hook that
// leaves the outputs untouched yields an empty clip at volume 0.
KeyAudio AskHook(const std::string& key) {
    KeyAudio a;
    SampleSound2D::OnKey2Audio(key, a.clip, a.isLoop, a.delay, a.volume);
    return a;
}
}  // namespace

ENG_REGISTER_RESET("SampleSound2D", &SampleSound2D::ResetStatics);

void SampleSound2D::ResetStatics() {
    OnKey2Audio = nullptr;
    OnKey2AudioNoParam = nullptr;
    // The players number from 1 again after their own resets, so an id kept here could name a
    // different, newer effect.
    sSoundKeys.clear();
    s3DSoundKeys.clear();
}

bool SampleSound2D::IsSoundEffectMute() {
    return Sound2D::IsSoundEffectMute();
}
void SampleSound2D::SetIsSoundEffectMute(bool mute) {
    Sound2D::SetIsSoundEffectMute(mute);
}
bool SampleSound2D::IsBackgroundMute() {
    return Sound2D::IsBackgroundMute();
}
void SampleSound2D::SetIsBackgroundMute(bool mute) {
    Sound2D::SetIsBackgroundMute(mute);
}

void SampleSound2D::PlayBackground(const std::string& key, float fadeInDuration) {
    if (!OnKey2Audio) {
        Error(NO_HOOK_MESSAGE);
        return;
    }
    KeyAudio a = AskHook(key);
    Sound2D::PlayBackground(a.clip, a.volume, fadeInDuration);
}

eng::AudioSource* SampleSound2D::GetBackground() {
    return Sound2D::GetBackground();
}

void SampleSound2D::StopBackground() {
    Sound2D::StopBackground();
}

void SampleSound2D::PlayEffect(const std::string& key) {
    if (key.empty()) {
        Warn(EMPTY_KEY_MESSAGE);
        return;
    }
    if (!SoundTemplate::Tem(key)) {
        Warn(MISSING_KEY_MESSAGE, key);
        return;
    }
    if (!OnKey2Audio) {
        Error(NO_HOOK_MESSAGE);
        return;
    }
    sSoundKeys.try_emplace(key, 0);
    KeyAudio a = AskHook(key);
    // Replaces the id of an earlier play without stopping it: if the key had id 4 and now gets 5,
    // StopEffect(key) reaches 5 only.
    sSoundKeys[key] = Sound2D::PlayEffect(a.clip, a.isLoop, a.delay, a.volume);
}

void SampleSound2D::PlayEffect(const std::string& key, bool isLoop, float delay, float volume) {
    // try_emplace leaves an existing id alone. With no hook, a new key therefore stays at 0 and a
    // key played before keeps its previous id.
    sSoundKeys.try_emplace(key, 0);
    if (!OnKey2AudioNoParam) {
        Error(NO_HOOK_MESSAGE);
        return;
    }
    std::string clip;
    OnKey2AudioNoParam(key, clip);
    sSoundKeys[key] = Sound2D::PlayEffect(clip, isLoop, delay, volume);
}

void SampleSound2D::StopEffect(const std::string& key) {
    if (!HasId(key)) return;
    Sound2D::StopEffect(IdOf(key));
    sSoundKeys.erase(key);
}

void SampleSound2D::StopAllEffect() {
    Sound2D::StopAllEffect();
    sSoundKeys.clear();
}

bool SampleSound2D::IsEffectPlaying(const std::string& key) {
    // A key outlives its effect, since nothing here removes it when the sound ends; the player has
    // to say whether the id still plays.
    return HasId(key) && Sound2D::IsEffectPlaying(IdOf(key));
}

float SampleSound2D::GetEffectTime(const std::string& key) {
    return HasId(key) ? Sound2D::GetEffectTime(IdOf(key)) : 0.0f;
}

eng::AudioSource* SampleSound2D::QueryEffect(const std::string& key) {
    return HasId(key) ? Sound2D::QueryEffect(IdOf(key)) : nullptr;
}

void SampleSound2D::Play3DEffect(const glm::vec3& pos, const std::string& key, float minDistance) {
    s3DSoundKeys.try_emplace(key, 0);
    if (!SoundTemplate::Tem(key)) {
        Error(MISSING_3D_KEY_MESSAGE, key);
        return;
    }
    if (!OnKey2Audio) {
        Error(NO_HOOK_MESSAGE);
        return;
    }
    KeyAudio a = AskHook(key);
    s3DSoundKeys[key] = Sound3D::PlayEffect(pos, a.clip, minDistance, a.isLoop, a.delay, a.volume);
}

void SampleSound2D::Play3DEffect(const eng::SceneObject& obj, const std::string& key,
                                 float minDistance) {
    // The position is read once, so the sound does not follow the object.
    Play3DEffect(obj.Position(), key, minDistance);
}

}  // namespace crumble
