/*
 * Bends the flight of live particles towards a target by rewriting their positions each late
 * update. OnCreate finds the particle system and notes its simulation space; Play sets up and
 * starts a flight; OnLateUpdate copies the particles into pps, moves those near the end of their
 * lives and writes them back. pps is reused and never shrinks, so size, not pps.size(), tells how
 * many entries are current.
 */
#include "game/ui/ParticleSystemTarget.h"
#include "engine/core/Reflect.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/audio/SampleSound2D.h"
#include "game/services/VXUtils.h"

namespace crumble {

ENG_REGISTER_COMPONENT(ParticleSystemTarget);

void ParticleSystemTarget::Reflect(eng::FieldVisitor& v) {
    v.Field("f_Time", f_Time);
    v.Field("Speed", Speed);
    v.Field("SpeedSmoothness", SpeedSmoothness);
    v.Field("Target", Target);
    v.Field("needFinishSound", needFinishSound);
    v.Field("needFinishVibrate", needFinishVibrate);
    v.Field("flyEndOffset", flyEndOffset);
}

void ParticleSystemTarget::DumpState(nlohmann::json& out) const {
    out["finishPlayTime"] = finishPlayTime;
    out["flyFinishCount"] = flyFinishCount;
    out["maxFlyCount"] = maxFlyCount;
    out["size"] = size;
}

void ParticleSystemTarget::OnCreate() {
    currentParticleSystem = Owner()->GetComponent<eng::ParticleSystem>();
    auto* ps = currentParticleSystem.Get();
    if (!ps) {
        eng::Log::Error("ParticleSystemTarget on '{}': no particle system on the object",
                        Owner()->Name());
        return;
    }
    // The clamp matters because a negative maximum cast to size_t would become a huge size.
    if (pps.size() < size_t(std::max(0, ps->maxParticles))) pps.resize(size_t(ps->maxParticles));
    isSimulationSpaceLocal = ps->simulationSpace == eng::SimulationSpace::Local;
}

void ParticleSystemTarget::Play(const glm::vec3& start, eng::SceneObject* end, int count) {
    auto* ps = currentParticleSystem.Get();
    if (!ps) return;
    maxFlyCount = count;
    Owner()->SetPosition(start);
    // The count is both the cap and the rate: 18 allows at most 18 particles alive, emitted at 18
    // per second.
    ps->maxParticles = count;
    ps->rateOverTime = float(count);
    ps->prewarm = true;
    Target = end;
    if (pps.size() < size_t(std::max(0, count))) pps.resize(size_t(count));
    ps->Play();
}

glm::vec3 ParticleSystemTarget::ConvertToTargetPosition() const {
    const eng::SceneObject* target = Target.Get();
    if (!target) return glm::vec3(0);
    // The offset is added in world space, before any conversion to local space.
    glm::vec3 p = target->Position() + flyEndOffset;
    if (isSimulationSpaceLocal) p = glm::vec3(Owner()->WorldToLocal() * glm::vec4(p, 1));
    glm::vec3 scale = Owner()->LossyScale();
    return p * scale;
}

void ParticleSystemTarget::OnLateUpdate() {
    auto* ps = currentParticleSystem.Get();
    if (!Target.Get() || !ps || !ps->IsAlive()) return;
    if (finishPlayTime > 0) finishPlayTime -= eng::Time::DeltaTime();

    // The system may have been given more room since creation.
    if (pps.size() < ps->ParticleCount()) pps.resize(ps->ParticleCount());
    size = int(ps->GetParticles(pps));
    glm::vec3 target = ConvertToTargetPosition();
    for (int i = 0; i < size; ++i) {
        eng::Particle& p = pps[size_t(i)];
        float r = p.remainingLifetime;
        if (r <= f_Time && r > 0) {
            // With f_Time 0.8 and both speed settings at 1, a particle with 0.6 s left covers 0.2
            // of its remaining distance this frame, and one with 0.1 s left covers 0.7.
            float t = std::pow(f_Time - r, SpeedSmoothness);
            p.position = glm::mix(p.position, target, t * Speed);
            // Keeps the earliest expected arrival: lives of 0.6 and 0.3 give 0.3, which the
            // countdown above then runs down.
            finishPlayTime = std::min(r, finishPlayTime);
        }
    }
    ps->SetParticles(pps, size_t(size));

    // Stays true on later frames too, so flyFinishCount counts updates since the first arrival,
    // not coins.
    if (finishPlayTime <= 0) {
        if (needFinishSound) PlayFinishSound();
        ++flyFinishCount;
    }
}

void ParticleSystemTarget::PlayFinishSound() {
    if (VX::VXUtils::CanClick(FINISH_SOUND_THROTTLE_KEY, FINISH_SOUND_INTERVAL))
        SampleSound2D::PlayEffect(FINISH_SOUND_KEY);
}

}  // namespace crumble
