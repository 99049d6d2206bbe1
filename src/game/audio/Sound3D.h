#pragma once
// Sound effects at a point of the scene, fainter with distance from the listener, each on
// an object of its own that goes away once the sound has ended. Ids count 1, 2, ... apart
// from the 2D ids. A component of the application root; its state is static.

#include <glm/glm.hpp>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace crumble {

class Sound3D : public eng::Component {
    ENG_COMPONENT(Sound3D)
public:
    static constexpr float DEFAULT_MIN_DISTANCE = 5.0f;

    // Positions are taken in this object's frame when set.
    static void SetAudioListener(eng::SceneObject* obj);
    static int PlayEffect(const glm::vec3& pos, const std::string& clipResName);
    static int PlayEffect(const glm::vec3& pos, const std::string& clipResName, float minDistance);
    static int PlayEffect(const glm::vec3& pos, const std::string& clipResName, float minDistance,
                          float delay);
    static int PlayEffect(const glm::vec3& pos, const std::string& clipResName, float minDistance,
                          bool isLoop, float delay, float volume);
    static float GetEffectTime(int id);
    static bool IsEffectPlaying(int id);
    // Stops the effect and forgets its id (its object stays until its scene goes).
    static void StopEffect(int id);
    static void StopAllEffect();
    static eng::AudioSource* QueryEffect(int id);

    static void ResetStatics();

    static eng::Handle<Sound3D> _instance;
    static eng::Handle<eng::SceneObject> _listener;
    static std::unordered_map<int, eng::Handle<eng::AudioSource>> sAudioEffectSources;
    static int sAutomaticId;

protected:
    void OnCreate() override { _instance = this; }
    // Destroys the objects of ended effects and forgets their ids.
    void OnUpdate() override;

private:
    std::vector<int> mWaitRemoveList;
};

}  // namespace crumble
