/*
 * Runs one particle emitter: it reads its settings, spawns particles from a shape, moves and ages
 * them, and acts on its owner when the effect is over. Reflect fills plain settings and raw JSON;
 * OnCreate parses the JSON into curves and bursts and registers with the manager. Play restarts
 * the clock, and each Simulate call runs Step, which moves the old particles, then emits new ones
 * through EmitMany and EmitOne, then checks for the end. The size and colour curves are not stored
 * in particles but applied when CurrentSize or CurrentColor is asked.
 */
#include "engine/particles/ParticleSystem.h"
#include "engine/core/Reflect.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/particles/ParticleSystemManager.h"

namespace eng {

ENG_REGISTER_COMPONENT(ParticleSystem);

namespace {
constexpr float GRAVITY = 9.81f;

// The ends may come in either order. Equal ends return the value without drawing a random number,
// so a fixed setting does not advance the random sequence.
float Draw(const glm::vec2& range) {
    return range.x == range.y
               ? range.x
               : Random::Range(std::min(range.x, range.y), std::max(range.x, range.y));
}
}  // namespace

// ---- fields ------------------------------------------------------------------------------

void ParticleSystem::Reflect(FieldVisitor& v) {
    v.Field("duration", duration);
    v.Field("looping", looping);
    v.Field("prewarm", prewarm);
    v.Field("startDelay", startDelay);
    v.Field("startLifetime", startLifetime);
    v.Field("startSpeed", startSpeed);
    v.Field("startSize", startSize);
    v.Field("startRotation", startRotation);
    v.Field("angularVelocity", angularVelocity);
    v.Field("startColor", startColor);
    v.Field("startColor2", startColor2);
    v.Field("randomColor", randomColor);
    v.Field("gravityModifier", gravityModifier);
    v.Field("drag", drag);
    v.Enum("simulationSpace", simulationSpace, {"Local", "World"});
    v.Field("simulationSpeed", simulationSpeed);
    v.Field("maxParticles", maxParticles);
    v.Field("playOnCreate", playOnCreate);
    v.Enum("stopAction", stopAction, {"None", "Disable", "Destroy"});
    v.Field("unscaledTime", unscaledTime);
    v.Field("rateOverTime", rateOverTime);
    // Bursts and the two lifetime curves are visited as raw JSON. A new value has no effect until
    // ParseDataFields turns it into the form that Step and the Current functions use.
    v.Field("bursts", mBurstsJson);
    // The names are in the order of EmissionShapeType and must stay so.
    v.Enum("shape", shape.type, {"None", "Sphere", "Hemisphere", "Cone", "Box", "Mesh"});
    v.Field("shapeRadius", shape.radius);
    v.Field("shapeAngle", shape.angle);
    v.Field("shapeBox", shape.box);
    v.Field("shapeFromShell", shape.fromShell);
    v.Field("shapeMesh", mShapeMesh);
    v.Field("randomDirection", shape.randomDirection);
    v.Field("colorOverLifetime", mColorJson);
    v.Field("sizeOverLifetime", mSizeJson);
    v.Enum("renderMode", renderMode, {"Billboard", "Mesh"});
    v.Field("renderMesh", mRenderMesh);
    v.Field("material", mMaterial);
    v.Field("texture", mTexture);
    v.Enum("blend", blend, {"Opaque", "Alpha", "Additive"});
}

// Reads a list of keys, each a time followed by `dim` values: with `dim` 4, [0.5, 1, 0, 0, 1] is
// opaque red at half the lifetime. Null or an empty list gives a curve without keys, which leaves
// the particle's start value unchanged.
void ParticleSystem::ParseKeys(const nlohmann::json& j, int dim, AnimationCurve& out,
                               const char* what, const std::string& where) {
    out = AnimationCurve(dim, CurveInterp::Linear);
    if (j.is_null() || (j.is_array() && j.empty())) return;
    bool ok = j.is_array();
    float prev = -1;
    for (size_t i = 0; ok && i < j.size(); ++i) {
        const auto& k = j[i];
        ok = k.is_array() && int(k.size()) == dim + 1;
        // Room for the time and four values, so `dim` can be at most 4.
        float v[5] = {0, 0, 0, 0, 0};
        for (size_t e = 0; ok && e < k.size(); ++e) {
            ok = k[e].is_number();
            if (ok) v[e] = k[e].get<float>();
        }
        // Times may repeat but not go back.
        ok = ok && v[0] >= prev;
        if (ok) {
            prev = v[0];
            out.AddKey(v[0], v + 1);
        }
    }
    if (!ok) {
        Log::Error(
            "ParticleSystem on '{}': field '{}' must be a list of [t, {} numbers] in time order",
            where, what, dim);
        // One bad key discards the whole curve, including the good keys already added before it.
        out = AnimationCurve(dim, CurveInterp::Linear);
    }
}

// Rebuilds curves and bursts from their JSON. Unlike a curve, a list of bursts survives a bad
// entry: that one is logged and left out, and the rest are kept.
void ParticleSystem::ParseDataFields() {
    std::string where = Owner() ? Owner()->Path() : "?";
    ParseKeys(mColorJson, 4, mColorCurve, "colorOverLifetime", where);
    ParseKeys(mSizeJson, 1, mSizeCurve, "sizeOverLifetime", where);
    mBursts.clear();
    if (mBurstsJson.is_array()) {
        for (size_t i = 0; i < mBurstsJson.size(); ++i) {
            const auto& b = mBurstsJson[i];
            ParticleBurst burst;
            bool ok = b.is_object();
            if (ok && b.contains("count")) {
                const auto& c = b["count"];
                // A single number n becomes the range n to n. Without "count" the burst keeps its
                // default counts.
                if (c.is_number_integer())
                    burst.minCount = burst.maxCount = c.get<int>();
                else if (c.is_array() && c.size() == 2 && c[0].is_number_integer() &&
                         c[1].is_number_integer())
                    burst.minCount = c[0].get<int>(), burst.maxCount = c[1].get<int>();
                else
                    ok = false;
            }
            if (ok) {
                burst.time = b.value("time", 0.0f);
                // At least one cycle and no negative interval, so the times of a burst's cycles
                // never run backwards. Step depends on this when it stops at the first cycle that
                // is not yet due.
                burst.cycles = std::max(1, b.value("cycles", 1));
                burst.interval = std::max(0.0f, b.value("interval", 0.01f));
                mBursts.push_back(burst);
            } else {
                Log::Error(
                    "ParticleSystem on '{}': burst {} must be {{\"time\", \"count\": n or [min, "
                    "max], "
                    "\"cycles\", \"interval\"}}",
                    where, i);
            }
        }
    } else if (!mBurstsJson.is_null()) {
        Log::Error("ParticleSystem on '{}': field 'bursts' must be a list", where);
    }
    // Cycles already fired, one counter per burst. Step uses the same index for both lists, so
    // whatever replaces `mBursts` must resize this too.
    mBurstFired.assign(mBursts.size(), 0);
}

// Also rewrites the JSON, so that Reflect shows these bursts and a later ParseDataFields rebuilds
// them instead of bringing back the old ones. A range of 5 to 5 is written as 5, and 3 to 8 as [3,
// 8]. If set during play, cycles whose time has passed are skipped by Step, not fired late.
void ParticleSystem::SetBursts(std::vector<ParticleBurst> bursts) {
    mBursts = std::move(bursts);
    mBurstFired.assign(mBursts.size(), 0);
    mBurstsJson = nlohmann::json::array();
    for (auto& b : mBursts)
        mBurstsJson.push_back(
            {{"time", b.time},
             {"count", b.minCount == b.maxCount ? nlohmann::json(b.minCount)
                                                : nlohmann::json({b.minCount, b.maxCount})},
             {"cycles", b.cycles},
             {"interval", b.interval}});
}

// Goes through the JSON form, so keys from code meet the same checks as keys from a file: times
// out of order log an error and leave no curve.
void ParticleSystem::SetColorOverLifetime(const std::vector<std::pair<float, glm::vec4>>& keys) {
    mColorJson = nlohmann::json::array();
    for (auto& [t, c] : keys) mColorJson.push_back({t, c.r, c.g, c.b, c.a});
    ParseKeys(mColorJson, 4, mColorCurve, "colorOverLifetime", "code");
}

void ParticleSystem::SetSizeOverLifetime(const std::vector<std::pair<float, float>>& keys) {
    mSizeJson = nlohmann::json::array();
    for (auto& [t, s] : keys) mSizeJson.push_back({t, s});
    ParseKeys(mSizeJson, 1, mSizeCurve, "sizeOverLifetime", "code");
}

// Takes the triangles at once and marks the mesh as applied, so OnCreate does not load it again
// over them. Null leaves the Mesh shape with no triangles.
void ParticleSystem::SetShapeMesh(const std::shared_ptr<Mesh>& mesh) {
    if (mesh) {
        mShapeMesh.Set(mesh);
        shape.SetMesh(*mesh);
    } else {
        mShapeMesh.Set(nullptr);
        shape.SetTriangles({});
    }
    shape.type = EmissionShapeType::Mesh;
    mShapeMeshApplied = true;
}

// The triangles are kept in `shape` alone; no field visited by Reflect carries them.
void ParticleSystem::SetShapeTriangles(std::vector<glm::vec3> corners) {
    shape.SetTriangles(std::move(corners));
    shape.type = EmissionShapeType::Mesh;
    mShapeMeshApplied = true;
}

// ---- lifecycle ---------------------------------------------------------------------------

void ParticleSystem::OnCreate() {
    ParseDataFields();
    // Skipped when code has already supplied a mesh or triangles, which take precedence over the
    // path in the field.
    if (!mShapeMeshApplied && !mShapeMesh.Path().empty()) {
        if (auto m = mShapeMesh.Get())
            shape.SetMesh(*m);
        else
            Log::Error("ParticleSystem on '{}': shape mesh '{}' not found", Owner()->Path(),
                       mShapeMesh.Path());
        mShapeMeshApplied = true;
    }
    // A negative limit counts as no particles at all.
    maxParticles = std::max(0, maxParticles);
    if (auto* mgr = Engine::Current().GetSystem<ParticleSystemManager>()) mgr->Add(this);
}

void ParticleSystem::OnEnable() {
    if (playOnCreate) Play();
}

void ParticleSystem::OnDestroy() {
    if (auto* mgr = Engine::Current().GetSystem<ParticleSystemManager>()) mgr->Remove(this);
}

// ---- playback ------------------------------------------------------------------------------

void ParticleSystem::Play() {
    // Calling Play on a running system changes nothing, so its clock and bursts are not restarted.
    // After Stop, or once a one-shot has finished, it begins again from time 0; particles still
    // alive are kept.
    if (mPlaying && !mStopped) return;
    mPlaying = true;
    mStopped = false;
    mTime = 0;
    mDelayLeft = std::max(0.0f, startDelay);
    mEmitCarry = 0;
    mBurstFired.assign(mBursts.size(), 0);
    if (prewarm && looping && duration > 0) {
        // Run one whole loop in small steps, so that a steady effect starts full.
        mDelayLeft = 0;
        // The last step is cut to fit: a duration of 0.05 runs as about 0.033 and 0.017. The stop
        // action is held back, so warming up cannot disable or destroy the owner.
        const float step = 1.0f / 30.0f;
        for (float t = 0; t < duration; t += step) Step(std::min(step, duration - t), false);
    }
}

// Without `clear`, living particles go on moving until they expire, and the stop action follows
// when the last one goes. With `clear` nothing is alive when the next Step begins, so that Step
// sees no ending and the stop action does not run.
void ParticleSystem::Stop(bool clear) {
    mStopped = true;
    mPlaying = false;
    if (clear) mParticles.clear();
}

void ParticleSystem::Clear() {
    mParticles.clear();
}

// Also true while the start delay is running. A one-shot past its duration is no longer emitting,
// though it still counts as playing until its last particle is gone.
bool ParticleSystem::IsEmitting() const {
    return mPlaying && !mStopped && (looping || mTime < EffectiveDuration());
}

// Works whether or not the system is playing; the limit on particles still holds.
void ParticleSystem::Emit(int count) {
    EmitMany(count);
}

// ---- particles -----------------------------------------------------------------------------

size_t ParticleSystem::GetParticles(std::span<Particle> out) const {
    // Copies as many as fit and returns that number; a span that is too small is not an error.
    size_t n = std::min(out.size(), mParticles.size());
    std::copy_n(mParticles.begin(), n, out.begin());
    return n;
}

void ParticleSystem::SetParticles(std::span<const Particle> in, size_t count) {
    // The smallest of the three wins: a count of 10 with 8 given and a limit of 5 stores 5.
    count = std::min({count, in.size(), size_t(std::max(0, maxParticles))});
    mParticles.assign(in.begin(), in.begin() + std::ptrdiff_t(count));
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    float s = p.startSize;
    if (mSizeCurve.KeyCount() > 0) {
        // Age runs from 0 at birth to 1 at the end: a lifetime of 2 with 0.5 remaining gives 0.75.
        // SetParticles can bring in a lifetime of 0, which is treated as fully aged to avoid
        // dividing by it.
        float age = p.startLifetime > 0
                        ? std::clamp(1 - p.remainingLifetime / p.startLifetime, 0.0f, 1.0f)
                        : 1.0f;
        float m = 1;
        mSizeCurve.Evaluate(age, &m);
        s *= m;
    }
    return s;
}

glm::vec4 ParticleSystem::CurrentColor(const Particle& p) const {
    glm::vec4 c = p.startColor;
    if (mColorCurve.KeyCount() > 0) {
        float age = p.startLifetime > 0
                        ? std::clamp(1 - p.remainingLifetime / p.startLifetime, 0.0f, 1.0f)
                        : 1.0f;
        glm::vec4 m(1);
        mColorCurve.Evaluate(age, &m.x);
        // Multiplies channel by channel, alpha included, so a curve falling to alpha 0 fades out
        // whatever the start colour.
        c *= m;
    }
    return c;
}

glm::vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    // Local particles are stored relative to the owner and move along with it; world particles
    // already hold their final position.
    if (simulationSpace == SimulationSpace::World || !Owner()) return p.position;
    return Owner()->TransformPoint(p.position);
}

// Creates one particle, or does nothing when the limit is reached.
void ParticleSystem::EmitOne(const glm::mat4& toSim, const glm::mat3& dirToSim) {
    if (int(mParticles.size()) >= maxParticles) return;
    EmissionShape::Sample s = shape.Draw();
    Particle p;
    p.position = glm::vec3(toSim * glm::vec4(s.position, 1));
    glm::vec3 dir = dirToSim * s.direction;
    // The owner's scale is part of `dirToSim`, so the direction is brought back to length 1;
    // otherwise a scaled owner would also change the speed. A scale of zero leaves no direction,
    // and the particle starts at rest.
    float len = glm::length(dir);
    if (len > 0) dir /= len;
    p.velocity = dir * Draw(startSpeed);
    // Never zero, so a new particle can be aged by dividing by its lifetime.
    p.startLifetime = std::max(1e-3f, Draw(startLifetime));
    p.remainingLifetime = p.startLifetime;
    p.startSize = Draw(startSize);
    p.rotation = Draw(startRotation);
    p.angularVelocity = Draw(angularVelocity);
    // A single random amount blends all channels together, giving colours on the line between the
    // two, not independent red, green and blue.
    p.startColor = randomColor ? glm::mix(startColor, startColor2, Random::Value01()) : startColor;
    p.axisOfRotation = RandomUnitVector();
    mParticles.push_back(p);
}

void ParticleSystem::EmitMany(int count) {
    if (count <= 0) return;
    // Shape space -> simulation space: identity for local simulation, the object's
    // placement for world simulation.
    glm::mat4 toSim(1);
    glm::mat3 dirToSim(1);
    if (simulationSpace == SimulationSpace::World && Owner()) {
        toSim = Owner()->LocalToWorld();
        dirToSim = glm::mat3(toSim);
    }
    // Cut to the free room beforehand, so a huge count does not loop for nothing: with a limit of
    // 100 and 95 alive, a request for 20 makes 5.
    count = std::min(count, std::max(0, maxParticles - int(mParticles.size())));
    for (int i = 0; i < count; ++i) EmitOne(toSim, dirToSim);
}

// The simulation speed is applied here and nowhere else, so the prewarm in Play, which calls Step
// directly, runs at normal speed.
void ParticleSystem::Simulate(float dt) {
    Step(dt * simulationSpeed, true);
}

void ParticleSystem::Step(float dt, bool allowStopAction) {
    if (dt < 0) dt = 0;
    // Taken before anything ages, so that the end of this step can tell an effect that just
    // finished from one that was already idle.
    bool aliveBefore = mPlaying || !mParticles.empty();

    // Move, age and drop the particles that already lived (new ones start fresh).
    glm::vec3 gravity(0, -GRAVITY * gravityModifier, 0);
    // Local particles need gravity in the owner's space to fall towards world down when the owner
    // is turned. The fourth component is 0 because a direction must not pick up the owner's
    // position.
    if (simulationSpace == SimulationSpace::Local && Owner() && gravityModifier != 0)
        gravity = glm::vec3(Owner()->WorldToLocal() * glm::vec4(gravity, 0));
    // The share of velocity kept in this step: drag 2 over 0.1 seconds keeps 0.8. Over a full
    // second it would come to -1 and turn particles round, so it stops at 0.
    float damp = drag > 0 ? std::max(0.0f, 1 - drag * dt) : 1.0f;
    for (Particle& p : mParticles) {
        p.remainingLifetime -= dt;
        // Velocity changes before position, so gravity and drag already count in this step's
        // movement.
        p.velocity += gravity * dt;
        p.velocity *= damp;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
    }
    // Expired particles leave before emission, so their places under the limit can be filled in
    // this same step.
    mParticles.erase(std::remove_if(mParticles.begin(), mParticles.end(),
                                    [](const Particle& p) { return p.remainingLifetime <= 0; }),
                     mParticles.end());

    // Emission, loop by loop: the rate over the emitting time, bursts when the system
    // clock passes their time (each cycle `interval` after the previous one).
    if (IsEmitting()) {
        const float dur = EffectiveDuration();
        float t = dt;
        // The start delay uses up time first: with 0.3 of delay left and a step of 0.5, emission
        // gets 0.2.
        float wait = std::min(mDelayLeft, t);
        mDelayLeft -= wait;
        t -= wait;
        // Each pass ends at the loop's end at the latest. From time 0 with a duration of 1, a step
        // of 2.5 makes passes of 1, 1 and 0.5, so no loop's bursts are missed.
        while (t > 0) {
            float stepT = std::min(t, dur - mTime);
            float from = mTime, to = mTime + stepT;
            bool loopEnds = to >= dur;
            for (size_t b = 0; b < mBursts.size(); ++b) {
                const ParticleBurst& burst = mBursts[b];
                while (mBurstFired[b] < burst.cycles) {
                    float at = burst.time + float(mBurstFired[b]) * burst.interval;
                    // A cycle due exactly at the end of the pass waits for the next one, where it
                    // equals `from` and fires once. At the loop's end there is no such next pass,
                    // as the clock returns to 0, so it fires now.
                    if (at > to || (at == to && !loopEnds)) break;
                    // Counted before the check below, or a skipped cycle would be tried forever.
                    ++mBurstFired[b];
                    if (at < from) continue;  // set after its time had passed
                    EmitMany(burst.minCount == burst.maxCount
                                 ? burst.minCount
                                 : Random::Range(burst.minCount, burst.maxCount));
                }
            }
            // Fractions carry over, so slow rates still emit: at 10 per second, a step of 0.25
            // gives 2.5, which emits 2 and keeps 0.5, and the next such step reaches 3.
            mEmitCarry += rateOverTime * stepT;
            int n = int(mEmitCarry);
            mEmitCarry -= float(n);
            EmitMany(n);
            mTime = to;
            t -= stepT;
            if (!loopEnds) break;
            if (!looping) {
                // Holds the clock at the end, which makes IsEmitting false from here on.
                mTime = dur;
                break;
            }
            mTime = 0;  // the next loop fires its bursts again
            mBurstFired.assign(mBursts.size(), 0);
        }
        // A burst at time 0 goes off on the first frame even when it has no time yet.
        if (t <= 0 && mTime == 0 && mDelayLeft <= 0)
            for (size_t b = 0; b < mBursts.size(); ++b)
                while (mBurstFired[b] < mBursts[b].cycles &&
                       mBursts[b].time + float(mBurstFired[b]) * mBursts[b].interval <= 0) {
                    // Uses the same counters as the loop above, so a burst fired here does not go
                    // off again when time starts to move. This also runs when a step ends exactly
                    // on a loop's end, firing the new loop's bursts at once.
                    ++mBurstFired[b];
                    EmitMany(mBursts[b].minCount == mBursts[b].maxCount
                                 ? mBursts[b].minCount
                                 : Random::Range(mBursts[b].minCount, mBursts[b].maxCount));
                }
    }

    // A one-shot that has emitted everything and whose particles are gone is done.
    if (mPlaying && !looping && mTime >= EffectiveDuration() && mParticles.empty())
        mPlaying = false;
    // The stop action belongs to the step in which the system goes from alive to finished, so it
    // does not repeat on later idle steps.
    bool aliveAfter = mPlaying || !mParticles.empty();
    if (allowStopAction && aliveBefore && !aliveAfter && Owner()) {
        if (stopAction == ParticleStopAction::Destroy)
            eng::Destroy(Owner());
        else if (stopAction == ParticleStopAction::Disable)
            Owner()->SetActive(false);
    }
}

void ParticleSystem::DumpState(nlohmann::json& out) const {
    out["particleCount"] = mParticles.size();
    out["isPlaying"] = mPlaying;
    out["isEmitting"] = IsEmitting();
}

}  // namespace eng
