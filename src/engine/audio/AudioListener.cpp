/*
 * Forwards the static volume calls to the current engine's audio system and keeps each listener
 * registered there from creation to destruction, since the system holds raw pointers.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"

namespace eng {

ENG_REGISTER_COMPONENT(AudioListener);

void AudioListener::SetGlobalVolume(float volume) {
    if (!Engine::HasCurrent()) return;
    if (auto* sys = Engine::Current().GetSystem<AudioSystem>()) sys->SetGlobalVolume(volume);
}

float AudioListener::GlobalVolume() {
    // Without an engine or an audio system the volume reads as 1, full.
    if (!Engine::HasCurrent()) return 1;
    auto* sys = Engine::Current().GetSystem<AudioSystem>();
    return sys ? sys->GlobalVolume() : 1.0f;
}

void AudioListener::OnCreate() {
    if (auto* sys = Engine::Current().GetSystem<AudioSystem>()) sys->Add(this);
}

void AudioListener::OnDestroy() {
    if (auto* sys = Engine::Current().GetSystem<AudioSystem>()) sys->Remove(this);
}

}  // namespace eng
