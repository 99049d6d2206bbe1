#include "game/gameplay/crash/CrashScene.h"
#include "engine/core/Reflect.h"
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/Template.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/FreeLookCamera.h"
#include "game/core/GameManager.h"
#include "game/core/TolvaUtils.h"
#include "game/gameplay/crash/CrashCameraFraming.h"
#include "game/gameplay/crash/CrashLevelProperty.h"
#include "game/ui/CrashGamePanel.h"
#include "game/ui/HomePanel.h"
#include "game/ui/WinPanel.h"

namespace crumble {

ENG_REGISTER_COMPONENT(CrashScene);
// The scene picks its layout in code: read it ahead with the rest of the scene.
ENG_REGISTER_SCENE_PRELOAD(CrashScene, &CrashScene::PreloadLevel);

bool CrashScene::sEditorMode = false;
ENG_REGISTER_RESET("CrashScene::sEditorMode", [] { CrashScene::sEditorMode = false; });

void CrashScene::Reflect(eng::FieldVisitor& v) {
    v.Field("mCenterGo", mCenterGo);
    v.Field("homePanel", homePanel);
    v.Field("crashGamePanel", crashGamePanel);
    v.Field("winPanel", winPanel);
    v.Field("isDebugLevel", isDebugLevel);
    v.Field("debugLevel", debugLevel);
}

void CrashScene::DumpState(nlohmann::json& out) const {
    out["currentStageNo"] = currentStageNo;
    out["currentLevelNo"] = currentLevelNo;
    out["mTotalPlayer"] = mTotalPlayer;
    out["mKilledPlayer"] = mKilledPlayer;
    out["mLeftChanceCount"] = mLeftChanceCount;
    out["started"] = mStarted;
    out["ended"] = mEnded;
    out["shownScore"] = mShownScore;
    out["decidedAfter"] = mDecidedAfter;
}

void CrashScene::OnCreate() {
    if (auto* physics = eng::PhysicsWorld::Find()) {
        mSavedSolverIterations = physics->SolverIterations();
        physics->SetSolverIterations(SOLVER_ITERATIONS);
    }
    LoadLevel();
    if (homePanel) homePanel->HomeClickEvent.Subscribe(this, &CrashScene::OnHomeClick);
}

void CrashScene::OnStart() {
    // The canvas has filled its labels by now: the layout's own line replaces the scene's.
    if (homePanel && mLevelProperty && !mLevelProperty->hint.empty())
        homePanel->ShowSubtitle(mLevelProperty->hint);
    if (homePanel) homePanel->Owner()->SetActive(true);
    // Here, not at creation: objects after "Center" in the scene are not active before.
    if (mLayout) FrameCamera(*mLayout.Get());
}

void CrashScene::OnDestroy() {
    if (auto* physics = eng::PhysicsWorld::Find(); physics && mSavedSolverIterations > 0)
        physics->SetSolverIterations(mSavedSolverIterations);
    if (homePanel) homePanel->HomeClickEvent.Unsubscribe(this, &CrashScene::OnHomeClick);
}

void CrashScene::OnHomeClick() {
    // Play starts once per scene: drop every subscriber, this one included.
    if (homePanel) homePanel->HomeClickEvent.Clear();
    mStarted = true;
    if (crashGamePanel) crashGamePanel->Owner()->SetActive(true);
}

void CrashScene::PreloadLevel(std::vector<eng::ResourceRequest>& out) {
    if (sEditorMode) return;  // a debug level may be picked
    GameManager* gm = GameManager::Existing();
    if (!gm) return;
    GameManager::LevelToOpen open = gm->PeekLevelToOpen();
    if (auto level = open.layout > 0 ? std::optional<int>(open.layout) : FixedLayout(open.stage))
        out.push_back(
            eng::Resources::Request<eng::Template>(fmt::format(fmt::runtime(LAYOUT_PATH), *level)));
}

std::optional<int> CrashScene::FixedLayout(int stage) {
    if (stage > MAX_CRASH_LEVEL_COUNT) return std::nullopt;
    return std::max(stage, 1);
}

void CrashScene::LoadLevel() {
    GameManager* gm = GameManager::Instance();
    GameManager::LevelToOpen open = gm ? gm->TakeLevelToOpen() : GameManager::LevelToOpen{};
    currentStageNo = open.stage;
    // Drawn only past the last stage: a draw moves every later random one. A replay builds
    // the layout it replays.
    auto fixed = open.layout > 0 ? std::optional<int>(open.layout) : FixedLayout(currentStageNo);
    int level = fixed ? *fixed : eng::Random::Range(1, MAX_CRASH_LEVEL_COUNT);
    if (sEditorMode && isDebugLevel) level = debugLevel;
    currentLevelNo = level;
    if (gm) gm->SetLevelInPlay(currentStageNo, currentLevelNo);

    std::string path = fmt::format(fmt::runtime(LAYOUT_PATH), currentLevelNo);
    eng::SceneObject* layout = nullptr;
    if (mCenterGo)
        layout = TolvaUtils::InstantiateTemplate(path, mCenterGo.Get());
    else
        eng::Log::Error("CrashScene on {}: mCenterGo is not set", Owner()->Path());
    auto* prop = layout ? layout->GetComponent<CrashLevelProperty>() : nullptr;
    if (layout && !prop) eng::Log::Error("CrashScene: layout {} has no CrashLevelProperty", path);
    mLayout = layout;
    mLevelProperty = prop;
    if (prop) {
        mTotalPlayer = prop->peopleCount;
        mLeftChanceCount = prop->step;
        if (mTotalPlayer <= 0) eng::Log::Warn("CrashScene: layout {} holds no figure", path);
    }
    mKilledPlayer = 0;
    if (homePanel) homePanel->InitWithLevelProperty(currentStageNo);
    if (crashGamePanel && prop) crashGamePanel->InitWithLevelProperty(prop);
}

void CrashScene::FrameCamera(eng::SceneObject& layout) {
    eng::SceneObject* camGo = eng::Engine::Current().FindObject("FreeLookCam");
    auto* rig = camGo ? camGo->GetComponent<eng::FreeLookCamera>() : nullptr;
    if (!rig) return;  // a scene without the rig (tests) keeps whatever camera it has
    std::vector<FramingPiece> pieces = LayoutPieces(layout);
    if (pieces.empty()) return;
    CrashFramingView view;
    view.pitch = CAMERA_PITCH;
    // Between the panels: the home panel's heading and START before play, the in-game
    // badges during it, the settings button all along.
    FitBandToPanels({homePanel ? homePanel->Owner() : nullptr,
                     crashGamePanel ? crashGamePanel->Owner() : nullptr,
                     eng::Engine::Current().FindObject("Canvas/SettingLayer")},
                    PANEL_MARGIN, view);
    auto* cam = camGo->GetComponentInChildren<eng::Camera>();
    if (cam) {
        view.fovY = cam->fieldOfView;
        float aspect = cam->Aspect();
        // A run that draws nothing has no screen: frame for the phone's portrait screen.
        if (std::isfinite(aspect) && aspect > 0.1f && aspect < 10.f) view.aspect = aspect;
    }
    glm::vec3 pivot = rig->target ? rig->target->Position() : glm::vec3(0);

    CrashFraming fit = FitOrbit(pieces, pivot, view);
    ApplyFraming(*rig, fit, CAMERA_PITCH);
    // The same light haze on a near table as on a far-framed tower; the far floor still
    // fades into the sky.
    if (cam) {
        float distance = std::hypot(fit.height - fit.lookHeight, fit.radius);
        cam->fogDensity = TOWER_HAZE / std::max(distance, 1.f);
    }
    rig->Snap();
}

CrashLevelProperty* CrashScene::LevelProperty() const {
    return mLevelProperty.Get();
}

bool CrashScene::CanRemoveBlock() const {
    return mLeftChanceCount > 0 && mKilledPlayer < mTotalPlayer;
}

void CrashScene::UseOneStep() {
    mLeftChanceCount = std::max(mLeftChanceCount - 1, 0);
    UpdateState();
}

void CrashScene::KillOnePlayer() {
    ++mKilledPlayer;
    UpdateState();
}

int CrashScene::ScoreFor(int total, int killed) {
    if (total <= 0) return 0;  // a layout without figures has nobody to save
    float share = float(total - killed) / float(total);
    return std::max(int(share * 3.0f), 0);
}

int CrashScene::Score() const {
    return ScoreFor(mTotalPlayer, mKilledPlayer);
}

void CrashScene::DecideScore(int score) {
    if (ScoreDecided()) return;
    mShownScore = score;
    mSettling = false;
    mDecidedAfter = mKilledPlayer >= mTotalPlayer && mLeftChanceCount > 0 ? 0.f : mSinceLastTap;
    if (!winPanel) return;
    winPanel->ShowSaved(mTotalPlayer - mKilledPlayer, mTotalPlayer);
    winPanel->ShowWithScore(score);
}

void CrashScene::UpdateState() {
    if (crashGamePanel) crashGamePanel->UpdateCurrentState(mKilledPlayer, mLeftChanceCount);
    // Once decided, the result stands; a later fall only moves the in-game count.
    if (ScoreDecided()) return;
    if (mKilledPlayer >= mTotalPlayer) {
        // Nobody left to save: nothing can change the score.
        mEnded = true;
        DecideScore(0);
        return;
    }
    if (mLeftChanceCount <= 0 && !mSettling) {
        mEnded = true;
        mSettling = true;
        mSinceLastTap = 0;
        mSettle = SettleWatch(mLayout.Get());
        // The panel comes up at once and asks how many were saved until the tower rests.
        if (winPanel) winPanel->Show();
    }
}

void CrashScene::OnPhysicsStep() {
    if (!mSettling) return;
    float dt = eng::Time::FixedDeltaTime();
    mSinceLastTap += dt;
    bool rest = mSettle.Settled(dt);
    if ((rest && mSinceLastTap >= SETTLE_MIN) || mSinceLastTap >= SETTLE_MAX) DecideScore(Score());
}

}  // namespace crumble
