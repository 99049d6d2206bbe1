#pragma once
// Makes the particles of the particle system on the same object (coin sprites) home in on a
// target near the end of their lives: a particle flies freely until its remaining life falls
// to f_Time, then each frame is pulled towards Target + flyEndOffset, harder as it ages. From
// the first arrival on, every frame with particles alive may play the "FlyGold" coin sound
// (at most one every 0.05 s). A scene can set Target and let the system play by itself, or
// start a flight with Play.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/particles/ParticleSystem.h"

namespace crumble {

class ParticleSystemTarget : public eng::Component {
    ENG_COMPONENT(ParticleSystemTarget)
public:
    static constexpr const char* FINISH_SOUND_KEY = "FlyGold";
    static constexpr const char* FINISH_SOUND_THROTTLE_KEY = "playSound";
    static constexpr float FINISH_SOUND_INTERVAL = 0.05f;

    float f_Time = 0.8f;
    float Speed = 1;
    float SpeedSmoothness = 1;
    eng::Ref<eng::SceneObject> Target;
    bool needFinishSound = false;
    // Kept for scenes that set it; arrivals do not vibrate.
    bool needFinishVibrate = false;
    int maxFlyCount = 0;
    int flyFinishCount = 0;
    eng::Handle<eng::ParticleSystem> currentParticleSystem;
    glm::vec3 flyEndOffset{0, 0.5f, 0};
    bool isSimulationSpaceLocal = false;
    std::vector<eng::Particle> pps;
    float finishPlayTime = 999;
    int size = 0;

    // Starts a flight of `count` particles from `start` to `end`.
    void Play(const glm::vec3& start, eng::SceneObject* end, int count);
    // The target point in the particle system's simulation space.
    glm::vec3 ConvertToTargetPosition() const;
    void PlayFinishSound();

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnLateUpdate() override;
};

}  // namespace crumble
