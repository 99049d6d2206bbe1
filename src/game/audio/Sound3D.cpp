/*
 * Plays each effect on a new scene object, registered by id in sAudioEffectSources until it ends
 * or is stopped. The short PlayEffect overloads fill in defaults for the full one, which creates
 * the object and starts its source. OnUpdate then destroys the objects of ended effects. Starting
 * a sound does not need the component, but the cleanup does, as it runs in the component's update.
 */
#include "game/audio/Sound3D.h"

#include "game/audio/EffectRegistry.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/ProcessState.h"
#include "engine/core/SceneObject.h"
#include "game/audio/Sound2D.h"

namespace crumble {

ENG_REGISTER_COMPONENT(Sound3D);

eng::Handle<Sound3D> Sound3D::_instance;
eng::Handle<eng::SceneObject> Sound3D::_listener;
std::unordered_map<int, eng::Handle<eng::AudioSource>> Sound3D::sAudioEffectSources;
int Sound3D::sAutomaticId = 0;

ENG_REGISTER_RESET("Sound3D", &Sound3D::ResetStatics);

void Sound3D::ResetStatics() {
    _instance.Reset();
    _listener.Reset();
    sAudioEffectSources.clear();
    sAutomaticId = 0;
}

void Sound3D::SetAudioListener(eng::SceneObject* obj) {
    _listener = obj;
}

int Sound3D::PlayEffect(const glm::vec3& pos, const std::string& clipResName) {
    return PlayEffect(pos, clipResName, DEFAULT_MIN_DISTANCE, false, 0, 1);
}

int Sound3D::PlayEffect(const glm::vec3& pos, const std::string& clipResName, float minDistance) {
    return PlayEffect(pos, clipResName, minDistance, false, 0, 1);
}

int Sound3D::PlayEffect(const glm::vec3& pos, const std::string& clipResName, float minDistance,
                        float delay) {
    return PlayEffect(pos, clipResName, minDistance, false, delay, 1);
}

int Sound3D::PlayEffect(const glm::vec3& pos, const std::string& clipResName, float minDistance,
                        bool isLoop, float delay, float volume) {
    int id = ++sAutomaticId;
    eng::SceneObject* obj = eng::SceneObject::Create("Sound3D " + clipResName);
    // With a listener set, the point is converted into its frame: for an unrotated, unscaled
    // listener at (10, 0, 0), pos (13, 0, 0) gives (3, 0, 0).
    obj->SetPosition(_listener ? _listener->InverseTransformPoint(pos) : pos);
    auto* src = obj->AddComponent<eng::AudioSource>();
    sAudioEffectSources[id] = src;
    src->SetClipPath(clipResName);
    src->SetLoop(isLoop);
    // New positional effects obey the 2D player's effect switch; there is no separate one.
    src->SetMute(Sound2D::IsSoundEffectMute());
    src->SetVolume(volume);
    src->SetSpatialBlend(1);
    src->SetRolloff(eng::AudioRolloff::Logarithmic);
    src->SetMinDistance(minDistance);
    src->SetPlayOnEnable(true);
    if (delay > 0)
        src->PlayDelayed(delay);
    else
        src->Play();
    return id;
}

void Sound3D::OnUpdate() {
    if (sAudioEffectSources.empty()) return;
    // A null handle means the source is already gone, for example with its scene; its id is
    // collected too.
    for (auto& [id, src] : sAudioEffectSources)
        if (!src || !src->IsPlaying()) mWaitRemoveList.push_back(id);
    for (int id : mWaitRemoveList) {
        // The reference points into the map, so the object is destroyed through it before the
        // entry is erased.
        auto& src = sAudioEffectSources[id];
        if (src) eng::Destroy(src->Owner());
        sAudioEffectSources.erase(id);
    }
    mWaitRemoveList.clear();
}

eng::AudioSource* Sound3D::QueryEffect(int id) {
    return EffectRegistry::Query(sAudioEffectSources, id);
}

float Sound3D::GetEffectTime(int id) {
    return EffectRegistry::Time(sAudioEffectSources, id);
}

bool Sound3D::IsEffectPlaying(int id) {
    return EffectRegistry::IsPlaying(sAudioEffectSources, id);
}

void Sound3D::StopEffect(int id) {
    EffectRegistry::Stop(sAudioEffectSources, id);
}

void Sound3D::StopAllEffect() {
    EffectRegistry::StopAll(sAudioEffectSources);
}

}  // namespace crumble
