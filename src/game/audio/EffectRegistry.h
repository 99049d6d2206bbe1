#pragma once
// The id -> audio source registry that both sound players (2D and positional) keep for the
// effects they started: an id answers until it is stopped or cleaned up after its end.

#include <iterator>
#include <unordered_map>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"

namespace crumble::EffectRegistry {

using Map = std::unordered_map<int, eng::Handle<eng::AudioSource>>;

// The effect's source, or nullptr for an id that is not registered.
inline eng::AudioSource* Query(const Map& map, int id) {
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second.Get();
}

inline float Time(const Map& map, int id) {
    eng::AudioSource* s = Query(map, id);
    return s ? s->Time() : 0.0f;
}

inline bool IsPlaying(const Map& map, int id) {
    eng::AudioSource* s = Query(map, id);
    return s && s->IsPlaying();
}

// Stops the effect and forgets its id; nothing for an id that is not registered.
inline void Stop(Map& map, int id) {
    auto it = map.find(id);
    if (it == map.end()) return;
    if (it->second) it->second->Stop();
    map.erase(it);
}

// Drops every id registered to `src`: a source handed to a new effect answers to the new id
// only (an id whose clip never played, not yet cleaned up, must not stop the new one).
inline void ForgetSource(Map& map, const eng::AudioSource* src) {
    for (auto it = map.begin(); it != map.end();)
        it = it->second.Get() == src ? map.erase(it) : std::next(it);
}

inline void StopAll(Map& map) {
    for (auto& [id, src] : map)
        if (src) src->Stop();
    map.clear();
}

}  // namespace crumble::EffectRegistry
