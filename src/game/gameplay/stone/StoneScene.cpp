/*
 * Runs a stone level from layout to win. TakeLayout sets the step total from the pieces in the
 * layout, and each broken piece then comes in through UseOneStep, which leads to UpdateState. Once
 * enough are broken, UpdateState shows the result, reports it and calls AllCrashes to burst the
 * rest and free the core. mUseStep and mTotalStep tie this together: input may break pieces while
 * the first is below the second. The remaining methods fit the orbit camera to the sculpture and
 * make the leftover pieces glow.
 */
#include "game/gameplay/stone/StoneScene.h"
#include "engine/core/Reflect.h"
#include "engine/scene/SceneManager.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Analytics.h"
#include "engine/render/Camera.h"
#include "engine/render/FreeLookCamera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "game/audio/Sound2D.h"
#include "game/core/GameApplication.h"
#include "game/core/TolvaUtils.h"
#include "game/gameplay/CameraFraming.h"
#include "game/gameplay/stone/StoneLevelProperty.h"
#include "game/ui/PausePanel.h"
#include "game/ui/StoneGamePanel.h"
#include "game/ui/WinPanel.h"

namespace crumble {

ENG_REGISTER_COMPONENT(StoneScene);
// The scene picks its layout in code: read it ahead with the rest of the scene.
ENG_REGISTER_SCENE_PRELOAD(StoneScene, &StoneScene::PreloadLevel);

namespace {
// The camera starts to drift upwards once the stone shatters.
constexpr float WIN_VERTICAL_AXIS = 0.1f;

// The rise and the distance of the rig's middle orbit as the scene set it.
float MiddleRise(const eng::FreeLookCamera& rig) {
    return rig.middleHeight - rig.targetOffset.y;
}
float MiddleDistance(const eng::FreeLookCamera& rig) {
    return std::hypot(MiddleRise(rig), rig.middleRadius);
}
}  // namespace

StoneScene::StoneScene() : LevelScene(LAYOUT_PATH, MAX_STONE_LEVEL_COUNT, &FixedLayout) {}
StoneScene::~StoneScene() = default;

void StoneScene::Reflect(eng::FieldVisitor& v) {
    LevelScene::Reflect(v);
    v.Field("stoneGamePanel", stoneGamePanel);
    v.Field("pausePanel", pausePanel);
}

void StoneScene::DumpState(nlohmann::json& out) const {
    LevelScene::DumpState(out);
    out["mTotalStep"] = mTotalStep;
    out["mUseStep"] = mUseStep;
    out["won"] = mWon;
}

void StoneScene::GlowRemaining() {
    eng::SceneObject* layer = levelProperty ? levelProperty->mBreakLayerGo.Get() : nullptr;
    if (!layer) return;
    const glm::vec4 glow(1.f, 0.96f, 0.72f, 1.f);
    for (size_t i = 0; i < layer->ChildCount(); ++i) {
        eng::SceneObject* piece = layer->Child(i);
        // Hidden pieces and those awaiting destruction are no longer there to tap.
        if (!piece->ActiveInHierarchy() || piece->IsDestroyRequested()) continue;
        auto* r = piece->GetComponent<eng::MeshRendererBase>();
        if (!r) continue;
        // A glow already running is taken over from its own resting colour.
        auto found = mGlowBase.find(piece);
        // During a glow the tint is already brightened. Taking it as the base would leave the
        // piece too light for good, so the stored colour wins until the glow completes and erases
        // it.
        glm::vec4 base = found != mGlowBase.end() ? found->second : r->tint;
        mGlowBase[piece] = base;
        // The piece may be broken while its glow runs, so the callbacks check this handle before
        // touching the renderer; the raw piece pointer serves just as a map key.
        eng::Handle<eng::MeshRendererBase> h(r);
        eng::Tween::Kill(r, false);
        eng::Tween::To([] { return 0.f; },
                       [h, base, glow](float t) {
                           if (h)
                               h->tint =
                                   glm::mix(base, glow, GLOW_STRENGTH * std::sin(float(M_PI) * t));
                       },
                       1.f, GLOW_SECONDS)
            .SetTarget(r)
            .OnComplete([self = eng::Handle<StoneScene>(this), h, piece, base] {
                if (h) h->tint = base;
                if (self) self->mGlowBase.erase(piece);
            });
    }
}

std::optional<float> StoneScene::FramingPitch(const eng::FreeLookCamera& rig) const {
    // A middle orbit that coincides with its target has no viewing angle. Otherwise a rise of 3 at
    // radius 4 gives about 36.9 degrees.
    if (MiddleDistance(rig) <= 0) return std::nullopt;
    return glm::degrees(std::atan2(MiddleRise(rig), rig.middleRadius));
}

void StoneScene::ApplyFit(eng::FreeLookCamera& rig, const OrbitFraming& fit, eng::Camera*) {
    // Must be computed before the orbits are scaled, since MiddleDistance reads the middle one,
    // and needs that distance to be above zero. A middle orbit 5 away fitted to a distance of 10
    // gives k = 2.
    float k = std::hypot(fit.height - fit.lookHeight, fit.radius) / MiddleDistance(rig);
    float offset = rig.targetOffset.y;
    auto scale = [&](float& height, float& radius) {
        // Heights are scaled relative to the old look-at height and then placed around the new
        // one. Radius and rise grow by the same k, so each orbit keeps its angle to the target.
        height = fit.lookHeight + (height - offset) * k;
        radius *= k;
    };
    scale(rig.bottomHeight, rig.bottomRadius);
    scale(rig.middleHeight, rig.middleRadius);
    scale(rig.topHeight, rig.topRadius);
    rig.targetOffset.y = fit.lookHeight;
}

void StoneScene::PreloadLevel(std::vector<eng::ResourceRequest>& out) {
    // Uses the same path pattern and stage rule as the constructor, so what is read ahead matches
    // what a fixed stage plays.
    PreloadLayout(LAYOUT_PATH, &FixedLayout, out);
}

std::optional<int> StoneScene::FixedLayout(int stage) {
    // Stage 20 still has its own layout; 21 is the first without one.
    if (stage > MAX_STONE_LEVEL_COUNT) return std::nullopt;
    return stage;
}

void StoneScene::TakeLayout(eng::SceneObject* layout, const std::string& path) {
    auto* prop = LayoutProperty<StoneLevelProperty>(layout, path);
    // The layout's own OnCreate may not have run yet, and without this call the count read below
    // could still be 0.
    if (prop) prop->Refresh();
    levelProperty = eng::Handle<StoneLevelProperty>(prop);
    // Without a layout property the total is 0, so CanRemoveBlock stays false and presses break
    // nothing.
    mTotalStep = prop ? prop->breakStoneCount : 0;
    mUseStep = 0;
    if (stoneGamePanel) stoneGamePanel->InitWithLevelProperty(prop);
}

eng::SceneObject* StoneScene::GamePanel() const {
    return stoneGamePanel ? stoneGamePanel->Owner() : nullptr;
}

void StoneScene::OnPlayStart() {
    eng::AnalyticsParams params;
    params.Add("level", int32_t(currentStageNo));
    GameApplication* app = GameApplication::Instance();
    app->EngineAnalyticsCustom("LevelStart", params);
    app->UmengLevelStart(std::to_string(currentStageNo));
    gameStartTime = float(eng::Time::RealtimeSinceStartup());
}

void StoneScene::UseOneStep() {
    ++mUseStep;
    UpdateState();
}

void StoneScene::UpdateState() {
    if (stoneGamePanel) stoneGamePanel->UpdateCurrentState(mUseStep);
    // The used steps must reach 80% of the total, which rounds up for uneven counts: 7 pieces give
    // 5.6, so the fifth returns here and the sixth wins. With 10 pieces the eighth wins.
    if (float(mTotalStep) * WIN_SHARE > float(mUseStep)) return;

    mWon = true;
    if (winPanel) winPanel->ShowWithScore(3);
    // Filling the count up makes CanRemoveBlock false, so no further press can break a piece and
    // win again; the panel then shows the full total.
    mUseStep = mTotalStep;
    if (stoneGamePanel) stoneGamePanel->UpdateCurrentState(mTotalStep);
    if (eng::FreeLookCamera* rig = OrbitRig()) rig->SetYAxisValue(WIN_VERTICAL_AXIS);
    GameApplication* app = GameApplication::Instance();
    app->UmengLevelFinish(std::to_string(currentStageNo), 3);
    eng::AnalyticsParams params;
    params.Add("level", int32_t(currentStageNo));
    params.Add("Time", float(eng::Time::RealtimeSinceStartup()) - gameStartTime);
    app->EngineAnalyticsCustom("LevelFinish", params);
    AllCrashes();
}

void StoneScene::AllCrashes() {
    StoneLevelProperty* prop = levelProperty.Get();
    if (!prop) return;
    if (eng::SceneObject* item = prop->mItemGo.Get()) {
        // The colliders are swapped before the body stops being kinematic, so the freed stone
        // moves with its box shape from the start.
        if (auto* mesh = item->GetComponent<eng::MeshCollider>()) mesh->SetEnabled(false);
        if (auto* box = item->GetComponent<eng::BoxCollider>()) box->SetEnabled(true);
        if (auto* body = item->GetComponent<eng::Rigidbody>()) {
            body->SetKinematic(false);
            // A little hop and a turn as the stone around it bursts, so the core tumbles out
            // instead of dropping straight down and standing on its tip.
            body->AddForce({eng::Random::Range(-0.6f, 0.6f), 2.2f, eng::Random::Range(-0.6f, 0.6f)},
                           eng::ForceMode::VelocityChange);
            body->AddTorque({eng::Random::Range(-3.f, 3.f), eng::Random::Range(-1.f, 1.f),
                             eng::Random::Range(-3.f, 3.f)},
                            eng::ForceMode::VelocityChange);
        }
    }
    eng::SceneObject* layer = prop->mBreakLayerGo.Get();
    if (layer) {
        // SpawnBreakEffect adds each effect to this same layer. Fixing the count beforehand keeps
        // the loop from running on into the new children.
        size_t count = layer->ChildCount();
        for (size_t i = 0; i < count && i < layer->ChildCount(); ++i) {
            eng::SceneObject* child = layer->Child(i);
            // Effects left by earlier breaks are siblings of the pieces and are told apart by
            // name.
            if (child->Name().find("BreakParticleStone") != std::string::npos) continue;
            // The piece broken by the winning tap is already on its way out.
            if (child->IsDestroyRequested() || !child->ActiveSelf()) continue;
            SpawnBreakEffect(child);
            // Hiding the piece rather than removing it keeps the child indices steady for the rest
            // of the loop.
            child->SetActive(false);
        }
    }
    PlayBreakSound();
}

// Leaves the piece itself alone: StoneCheck destroys it afterwards and AllCrashes hides it. A null
// piece or a missing template gives nullptr.
eng::SceneObject* StoneScene::SpawnBreakEffect(eng::SceneObject* piece) {
    if (!piece) return nullptr;
    eng::SceneObject* fx = TolvaUtils::InstantiateTemplate(BREAK_EFFECT_PATH, piece->Parent());
    if (!fx) return nullptr;
    auto* renderer = piece->GetComponent<eng::MeshRendererBase>();
    std::shared_ptr<eng::Mesh> mesh = renderer ? renderer->GetMesh() : nullptr;
    // Not fatal: the effect still plays, with the emitter shapes its template has.
    if (!mesh) eng::Log::Error("StoneScene: piece {} has no mesh to burst from", piece->Path());
    fx->SetPositionAndRotation(piece->Position(), piece->Rotation());
    // Every emitter of the effect (chips, dust) bursts from the piece's surface
    // in its tone.
    for (auto* ps : fx->GetComponentsInChildren<eng::ParticleSystem>(true)) {
        // Shape and colours are set before Play so that the first particles already have them.
        if (mesh) ps->SetShapeMesh(mesh);
        if (renderer) {
            glm::vec4 tone = renderer->EffectiveColor();
            if (ps->renderMode == eng::ParticleRenderMode::Mesh) {
                ps->startColor = glm::vec4(glm::vec3(tone), 1.f);
                // Solid chips range from the stone's tone to a darker shade of it: a channel of
                // 0.5 gives 0.5 and 0.39.
                ps->startColor2 = glm::vec4(glm::vec3(tone) * 0.78f, 1.f);
            } else {
                // Other particles are mixed 45% toward white, so 0.5 becomes 0.725, and keep the
                // alpha set in the template.
                ps->startColor =
                    glm::vec4(glm::mix(glm::vec3(tone), glm::vec3(1.f), 0.45f), ps->startColor.a);
            }
        }
        ps->Play();
    }
    return fx;
}

void StoneScene::PlayBreakSound() {
    Sound2D::PlayEffect(fmt::format("Audio/bomm0{}", eng::Random::Range(1, 3)));
}

}  // namespace crumble
