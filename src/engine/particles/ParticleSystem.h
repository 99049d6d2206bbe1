#pragma once
// A particle emitter on a scene object: emits particles over time and in bursts from an
// emission shape, moves them (speed, gravity, drag, spin), fades and scales them over their
// lifetime, and removes them when their life ends. The live particles can be read and
// written (GetParticles / SetParticles), which is how effects steer them (homing coins).
// Simulation runs once per frame after the late updates; draws go through the renderer's
// hooks: camera-facing quads in the sorted transparent pass, or instanced mesh chips.
//
// Fields in files (defaults in brackets):
//   main      "duration" [5], "looping" [true], "prewarm" [false], "startDelay" [0],
//             "startLifetime" [5, 5], "startSpeed" [5, 5], "startSize" [1, 1],
//             "startRotation" [0, 0] (degrees), "angularVelocity" [0, 0] (degrees/s)
//             (each a [min, max] range drawn per particle), "startColor" [1,1,1,1],
//             "startColor2" and "randomColor" [false] (random between the two colours),
//             "gravityModifier" [0], "drag" [0] (1/s), "simulationSpace" ["Local"|"World"],
//             "simulationSpeed" [1], "maxParticles" [1000], "playOnCreate" [true],
//             "stopAction" ["None"|"Disable"|"Destroy"], "unscaledTime" [false]
//   emission  "rateOverTime" [10], "bursts" [{"time": 0, "count": 30 or [20, 40],
//             "cycles": 1, "interval": 0.01}]
//   shape     "shape" ["None"|"Sphere"|"Hemisphere"|"Cone"|"Box"|"Mesh"; Cone],
//             "shapeRadius" [1], "shapeAngle" [25], "shapeBox" [1,1,1], "shapeFromShell",
//             "shapeMesh" (mesh path), "randomDirection" [0]
//   lifetime  "colorOverLifetime" [[t, r, g, b, a], ...], "sizeOverLifetime" [[t, s], ...]
//             (multipliers over normalised age 0..1)
//   render    "renderMode" ["Billboard"|"Mesh"], "renderMesh" ["Builtin/Cube"],
//             "material" (mesh chips), "texture" (quads; default a soft dot),
//             "blend" ["Alpha"|"Additive"]

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <span>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/particles/EmissionShape.h"
#include "engine/render/AssetRef.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace eng {

struct Particle {
    glm::vec3 position{0};  // in the simulation space (local or world)
    glm::vec3 velocity{0};
    float remainingLifetime = 0;  // seconds; <= 0 removes the particle at the next update
    float startLifetime = 1;
    float startSize = 1;
    glm::vec4 startColor{1};
    float rotation = 0;                 // degrees
    float angularVelocity = 0;          // degrees per second
    glm::vec3 axisOfRotation{0, 1, 0};  // mesh chips tumble about it
};

enum class SimulationSpace { Local, World };
enum class ParticleStopAction { None, Disable, Destroy };
enum class ParticleRenderMode { Billboard, Mesh };

struct ParticleBurst {
    float time = 0;
    int minCount = 30, maxCount = 30;
    int cycles = 1;
    float interval = 0.01f;
};

class ParticleSystem : public Component {
    ENG_COMPONENT(ParticleSystem)
public:
    // ---- settings (fields; change them before Play or between frames) -------------------
    float duration = 5;
    bool looping = true;
    bool prewarm = false;
    float startDelay = 0;
    glm::vec2 startLifetime{5, 5};
    glm::vec2 startSpeed{5, 5};
    glm::vec2 startSize{1, 1};
    glm::vec2 startRotation{0, 0};
    glm::vec2 angularVelocity{0, 0};
    glm::vec4 startColor{1};
    glm::vec4 startColor2{1};
    bool randomColor = false;
    float gravityModifier = 0;
    float drag = 0;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    float simulationSpeed = 1;
    int maxParticles = 1000;
    bool playOnCreate = true;
    ParticleStopAction stopAction = ParticleStopAction::None;
    bool unscaledTime = false;
    float rateOverTime = 10;
    EmissionShape shape;
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    BlendMode blend = BlendMode::Alpha;

    std::vector<ParticleBurst>& Bursts() { return mBursts; }
    void SetBursts(std::vector<ParticleBurst> bursts);
    // Multipliers over normalised age (empty: none). Colour keys hold r, g, b, a.
    void SetColorOverLifetime(const std::vector<std::pair<float, glm::vec4>>& keys);
    void SetSizeOverLifetime(const std::vector<std::pair<float, float>>& keys);

    // The emission mesh: a mesh (its triangles, in this object's space) or a triangle list.
    void SetShapeMesh(const std::shared_ptr<Mesh>& mesh);
    void SetShapeTriangles(std::vector<glm::vec3> corners);
    std::shared_ptr<Mesh> RenderMesh() const { return mRenderMesh.Get(); }
    void SetRenderMesh(std::shared_ptr<Mesh> mesh) { mRenderMesh.Set(std::move(mesh)); }
    std::shared_ptr<Material> GetMaterial() const { return mMaterial.Get(); }
    void SetMaterial(std::shared_ptr<Material> m) { mMaterial.Set(std::move(m)); }
    std::shared_ptr<Texture2D> GetTexture() const { return mTexture.Get(); }
    void SetTexture(std::shared_ptr<Texture2D> t) { mTexture.Set(std::move(t)); }

    // ---- playback -----------------------------------------------------------------------
    // Starts emitting from the beginning of the duration (no effect while already playing).
    // A looping system with prewarm starts as if it had run one whole duration.
    void Play();
    // Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    // Removes every live particle.
    void Clear();
    // Emits `count` particles now (playing or not).
    void Emit(int count);
    // Playing: started and not stopped; a one-shot stays playing until its last particle dies.
    bool IsPlaying() const { return mPlaying; }
    bool IsEmitting() const;
    // Emitting or holding particles.
    bool IsAlive() const { return IsEmitting() || !mParticles.empty(); }
    // Seconds since Play within the current loop.
    float SystemTime() const { return mTime; }

    // ---- particles ----------------------------------------------------------------------
    size_t ParticleCount() const { return mParticles.size(); }
    std::span<const Particle> Particles() const { return mParticles; }
    // Copies up to out.size() live particles into `out`; returns how many.
    size_t GetParticles(std::span<Particle> out) const;
    // Replaces the live particles with the first `count` of `in` (count is capped by
    // maxParticles). Particles with no remaining life are removed at the next update.
    void SetParticles(std::span<const Particle> in, size_t count);
    void SetParticles(std::span<const Particle> in) { SetParticles(in, in.size()); }
    // Size and colour of a particle now (start values times the over-lifetime curves).
    float CurrentSize(const Particle& p) const;
    glm::vec4 CurrentColor(const Particle& p) const;
    // Particle position in the world.
    glm::vec3 WorldPosition(const Particle& p) const;

    // Advances by `dt` seconds (before simulationSpeed). The particle system manager
    // calls it every frame; tests may call it directly.
    void Simulate(float dt);

    void Reflect(FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void EmitOne(const glm::mat4& toSim, const glm::mat3& dirToSim);
    void EmitMany(int count);
    void Step(float dt, bool allowStopAction);
    void ParseDataFields();
    // A zero duration still gives bursts at time 0 a moment to go off.
    float EffectiveDuration() const { return duration > 1e-3f ? duration : 1e-3f; }
    static void ParseKeys(const nlohmann::json& j, int dim, AnimationCurve& out, const char* what,
                          const std::string& where);

    std::vector<Particle> mParticles;
    std::vector<ParticleBurst> mBursts;
    std::vector<int> mBurstFired;  // cycles fired per burst in this loop
    nlohmann::json mBurstsJson = nlohmann::json::array();
    nlohmann::json mColorJson = nlohmann::json::array();
    nlohmann::json mSizeJson = nlohmann::json::array();
    AnimationCurve mColorCurve{4, CurveInterp::Linear};
    AnimationCurve mSizeCurve{1, CurveInterp::Linear};
    AssetRef<Mesh> mShapeMesh;
    AssetRef<Mesh> mRenderMesh{"Builtin/Cube"};
    AssetRef<Material> mMaterial;
    AssetRef<Texture2D> mTexture;
    bool mShapeMeshApplied = false;

    bool mPlaying = false;
    bool mStopped = false;  // Stop() called: no emission until the next Play
    float mTime = 0;        // seconds into the current loop (after the start delay)
    float mDelayLeft = 0;
    float mEmitCarry = 0;  // fractional particles owed by the rate
};

}  // namespace eng
