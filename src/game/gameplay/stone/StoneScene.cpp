#include "game/gameplay/stone/StoneScene.h"
#include "engine/core/Reflect.h"
#include "engine/scene/SceneManager.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/Template.h"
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
#include "game/core/GameManager.h"
#include "game/core/TolvaUtils.h"
#include "game/gameplay/crash/CrashCameraFraming.h"
#include "game/gameplay/stone/StoneLevelProperty.h"
#include "game/ui/HomePanel.h"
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
}  // namespace

void StoneScene::Reflect(eng::FieldVisitor& v) {
    v.Field("mCenterGo", mCenterGo);
    v.Field("homePanel", homePanel);
    v.Field("winPanel", winPanel);
    v.Field("stoneGamePanel", stoneGamePanel);
    v.Field("pausePanel", pausePanel);
}

void StoneScene::DumpState(nlohmann::json& out) const {
    out["currentStageNo"] = currentStageNo;
    out["currentLevelNo"] = currentLevelNo;
    out["mTotalStep"] = mTotalStep;
    out["mUseStep"] = mUseStep;
    out["started"] = mStarted;
    out["won"] = mWon;
}

void StoneScene::OnCreate() {
    LoadLevel();
    if (homePanel) homePanel->HomeClickEvent.Subscribe(this, &StoneScene::OnGameStart);
}

void StoneScene::OnStart() {
    if (homePanel) homePanel->Owner()->SetActive(true);
    FrameCamera();
}

void StoneScene::GlowRemaining() {
    eng::SceneObject* layer = levelProperty ? levelProperty->mBreakLayerGo.Get() : nullptr;
    if (!layer) return;
    const glm::vec4 glow(1.f, 0.96f, 0.72f, 1.f);
    for (size_t i = 0; i < layer->ChildCount(); ++i) {
        eng::SceneObject* piece = layer->Child(i);
        if (!piece->ActiveInHierarchy() || piece->IsDestroyRequested()) continue;
        auto* r = piece->GetComponent<eng::MeshRendererBase>();
        if (!r) continue;
        // A glow already running is taken over from its own resting colour.
        auto found = mGlowBase.find(piece);
        glm::vec4 base = found != mGlowBase.end() ? found->second : r->tint;
        mGlowBase[piece] = base;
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

void StoneScene::FrameCamera() {
    eng::SceneObject* camGo = eng::Engine::Current().FindObject("FreeLookCam");
    auto* rig = camGo ? camGo->GetComponent<eng::FreeLookCamera>() : nullptr;
    eng::SceneObject* layout = levelProperty ? levelProperty->Owner() : nullptr;
    if (!rig || !layout) return;
    std::vector<FramingPiece> pieces = LayoutPieces(*layout);
    if (pieces.empty()) return;
    // The scene's middle orbit gives the angle the sculpture is seen at; only the distance
    // and the look-at height change, and the other orbits keep their shape around it.
    float rise = rig->middleHeight - rig->targetOffset.y;
    float sceneDistance = std::hypot(rise, rig->middleRadius);
    if (sceneDistance <= 0) return;
    CrashFramingView view;
    view.pitch = glm::degrees(std::atan2(rise, rig->middleRadius));
    if (auto* cam = camGo->GetComponentInChildren<eng::Camera>()) {
        view.fovY = cam->fieldOfView;
        float aspect = cam->Aspect();
        if (std::isfinite(aspect) && aspect > 0.1f && aspect < 10.f) view.aspect = aspect;
    }
    FitBandToPanels({homePanel ? homePanel->Owner() : nullptr,
                     stoneGamePanel ? stoneGamePanel->Owner() : nullptr,
                     eng::Engine::Current().FindObject("Canvas/SettingLayer")},
                    PANEL_MARGIN, view);
    glm::vec3 pivot = rig->target ? rig->target->Position() : glm::vec3(0);
    CrashFraming fit = FitOrbit(pieces, pivot, view);
    float k = std::hypot(fit.height - fit.lookHeight, fit.radius) / sceneDistance;
    float offset = rig->targetOffset.y;
    auto scale = [&](float& height, float& radius) {
        height = fit.lookHeight + (height - offset) * k;
        radius *= k;
    };
    scale(rig->bottomHeight, rig->bottomRadius);
    scale(rig->middleHeight, rig->middleRadius);
    scale(rig->topHeight, rig->topRadius);
    rig->targetOffset.y = fit.lookHeight;
    rig->Snap();
}

void StoneScene::OnDestroy() {
    if (homePanel) homePanel->HomeClickEvent.Unsubscribe(this, &StoneScene::OnGameStart);
}

void StoneScene::PreloadLevel(std::vector<eng::ResourceRequest>& out) {
    GameManager* gm = GameManager::Existing();
    if (!gm) return;
    GameManager::LevelToOpen open = gm->PeekLevelToOpen();
    if (auto level = open.layout > 0 ? std::optional<int>(open.layout) : FixedLayout(open.stage))
        out.push_back(
            eng::Resources::Request<eng::Template>(fmt::format(fmt::runtime(LAYOUT_PATH), *level)));
}

std::optional<int> StoneScene::FixedLayout(int stage) {
    if (stage > MAX_STONE_LEVEL_COUNT) return std::nullopt;
    return stage;
}

void StoneScene::LoadLevel() {
    GameManager* gm = GameManager::Instance();  // none while the app shuts down
    GameManager::LevelToOpen open = gm ? gm->TakeLevelToOpen() : GameManager::LevelToOpen{};
    currentStageNo = open.stage;
    // Drawn only past the last stage: a draw moves every later random one. A replay builds
    // the layout it replays.
    auto fixed = open.layout > 0 ? std::optional<int>(open.layout) : FixedLayout(currentStageNo);
    currentLevelNo = fixed ? *fixed : eng::Random::Range(1, MAX_STONE_LEVEL_COUNT);
    if (gm) gm->SetLevelInPlay(currentStageNo, currentLevelNo);
    std::string path = fmt::format(fmt::runtime(LAYOUT_PATH), currentLevelNo);
    eng::SceneObject* layout = nullptr;
    if (mCenterGo)
        layout = TolvaUtils::InstantiateTemplate(path, mCenterGo.Get());
    else
        eng::Log::Error("StoneScene on {}: mCenterGo is not set", Owner()->Path());
    auto* prop = layout ? layout->GetComponent<StoneLevelProperty>() : nullptr;
    if (layout && !prop) eng::Log::Error("StoneScene: layout {} has no StoneLevelProperty", path);
    if (prop) prop->Refresh();
    levelProperty = eng::Handle<StoneLevelProperty>(prop);
    mTotalStep = prop ? prop->breakStoneCount : 0;
    mUseStep = 0;
    if (homePanel) homePanel->InitWithLevelProperty(currentStageNo);
    if (stoneGamePanel) stoneGamePanel->InitWithLevelProperty(prop);
}

void StoneScene::OnGameStart() {
    eng::AnalyticsParams params;
    params.Add("level", int32_t(currentStageNo));
    GameApplication* app = GameApplication::Instance();
    app->EngineAnalyticsCustom("LevelStart", params);
    app->UmengLevelStart(std::to_string(currentStageNo));
    gameStartTime = float(eng::Time::RealtimeSinceStartup());
    mStarted = true;
    if (homePanel) homePanel->HomeClickEvent.Clear();
    if (stoneGamePanel) stoneGamePanel->Owner()->SetActive(true);
}

void StoneScene::UseOneStep() {
    ++mUseStep;
    UpdateState();
}

void StoneScene::UpdateState() {
    if (stoneGamePanel) stoneGamePanel->UpdateCurrentState(mUseStep);
    if (float(mTotalStep) * WIN_SHARE > float(mUseStep)) return;

    mWon = true;
    if (winPanel) winPanel->ShowWithScore(3);
    mUseStep = mTotalStep;
    if (stoneGamePanel) stoneGamePanel->UpdateCurrentState(mTotalStep);
    if (eng::SceneObject* cam = eng::Engine::Current().FindObject("FreeLookCam"))
        if (auto* rig = cam->GetComponent<eng::FreeLookCamera>())
            rig->SetYAxisValue(WIN_VERTICAL_AXIS);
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
        size_t count = layer->ChildCount();
        for (size_t i = 0; i < count && i < layer->ChildCount(); ++i) {
            eng::SceneObject* child = layer->Child(i);
            if (child->Name().find("BreakParticleStone") != std::string::npos) continue;
            // The piece broken by the winning tap is already on its way out.
            if (child->IsDestroyRequested() || !child->ActiveSelf()) continue;
            SpawnBreakEffect(child);
            child->SetActive(false);
        }
    }
    PlayBreakSound();
}

eng::SceneObject* StoneScene::SpawnBreakEffect(eng::SceneObject* piece) {
    if (!piece) return nullptr;
    eng::SceneObject* fx = TolvaUtils::InstantiateTemplate(BREAK_EFFECT_PATH, piece->Parent());
    if (!fx) return nullptr;
    auto* renderer = piece->GetComponent<eng::MeshRendererBase>();
    std::shared_ptr<eng::Mesh> mesh = renderer ? renderer->GetMesh() : nullptr;
    if (!mesh) eng::Log::Error("StoneScene: piece {} has no mesh to burst from", piece->Path());
    fx->SetPositionAndRotation(piece->Position(), piece->Rotation());
    // Every emitter of the effect (chips, dust) bursts from the piece's surface
    // in its tone.
    for (auto* ps : fx->GetComponentsInChildren<eng::ParticleSystem>(true)) {
        if (mesh) ps->SetShapeMesh(mesh);
        if (renderer) {
            glm::vec4 tone = renderer->EffectiveColor();
            if (ps->renderMode == eng::ParticleRenderMode::Mesh) {
                ps->startColor = glm::vec4(glm::vec3(tone), 1.f);
                ps->startColor2 = glm::vec4(glm::vec3(tone) * 0.78f, 1.f);
            } else {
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
