#include "game/gameplay/crash/CrashScene.h"
#include "engine/core/Reflect.h"
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/FreeLookCamera.h"
#include "game/gameplay/CameraFraming.h"
#include "game/gameplay/crash/CrashLevelProperty.h"
#include "game/gameplay/crash/Player.h"
#include "game/ui/CrashGamePanel.h"
#include "game/ui/HomePanel.h"
#include "game/ui/WinPanel.h"

namespace crumble {

ENG_REGISTER_COMPONENT(CrashScene);
// The scene picks its layout in code: read it ahead with the rest of the scene.
ENG_REGISTER_SCENE_PRELOAD(CrashScene, &CrashScene::PreloadLevel);

bool CrashScene::sEditorMode = false;
ENG_REGISTER_RESET("CrashScene::sEditorMode", [] { CrashScene::sEditorMode = false; });

CrashScene::CrashScene() : LevelScene(LAYOUT_PATH, MAX_CRASH_LEVEL_COUNT, &FixedLayout) {}
CrashScene::~CrashScene() = default;

void CrashScene::Reflect(eng::FieldVisitor& v) {
    LevelScene::Reflect(v);
    v.Field("crashGamePanel", crashGamePanel);
    v.Field("isDebugLevel", isDebugLevel);
    v.Field("debugLevel", debugLevel);
}

void CrashScene::DumpState(nlohmann::json& out) const {
    LevelScene::DumpState(out);
    out["mTotalPlayer"] = mTotalPlayer;
    out["mKilledPlayer"] = mKilledPlayer;
    out["mLeftChanceCount"] = mLeftChanceCount;
    out["ended"] = mEnded;
    out["shownScore"] = mShownScore;
    out["decidedAfter"] = mDecidedAfter;
    out["fallenAtDecision"] = mFallenAtDecision;
}

void CrashScene::OnCreate() {
    if (auto* physics = eng::PhysicsWorld::Find()) {
        mSavedSolverIterations = physics->SolverIterations();
        physics->SetSolverIterations(SOLVER_ITERATIONS);
    }
    LevelScene::OnCreate();
}

void CrashScene::OnStart() {
    // The canvas has filled its labels by now: the layout's own line replaces the scene's.
    if (homePanel && mLevelProperty && !mLevelProperty->hint.empty())
        homePanel->ShowSubtitle(mLevelProperty->hint);
    LevelScene::OnStart();
}

void CrashScene::OnDestroy() {
    if (auto* physics = eng::PhysicsWorld::Find(); physics && mSavedSolverIterations > 0)
        physics->SetSolverIterations(mSavedSolverIterations);
    LevelScene::OnDestroy();
}

void CrashScene::PreloadLevel(std::vector<eng::ResourceRequest>& out) {
    if (sEditorMode) return;  // a debug level may be picked
    PreloadLayout(LAYOUT_PATH, &FixedLayout, out);
}

std::optional<int> CrashScene::FixedLayout(int stage) {
    if (stage > MAX_CRASH_LEVEL_COUNT) return std::nullopt;
    return std::max(stage, 1);
}

int CrashScene::LevelToBuild(int chosen) const {
    return sEditorMode && isDebugLevel ? debugLevel : chosen;
}

void CrashScene::TakeLayout(eng::SceneObject* layout, const std::string& path) {
    auto* prop = LayoutProperty<CrashLevelProperty>(layout, path);
    mLevelProperty = prop;
    if (prop) {
        mTotalPlayer = prop->peopleCount;
        mLeftChanceCount = prop->step;
        if (mTotalPlayer <= 0) eng::Log::Warn("CrashScene: layout {} holds no figure", path);
    }
    mKilledPlayer = 0;
    if (crashGamePanel && prop) crashGamePanel->InitWithLevelProperty(prop);
}

eng::SceneObject* CrashScene::GamePanel() const {
    return crashGamePanel ? crashGamePanel->Owner() : nullptr;
}

std::optional<float> CrashScene::FramingPitch(const eng::FreeLookCamera&) const {
    return CAMERA_PITCH;
}

void CrashScene::ApplyFit(eng::FreeLookCamera& rig, const OrbitFraming& fit, eng::Camera* cam) {
    ApplyFraming(rig, fit, CAMERA_PITCH);
    // The same light haze on a near table as on a far-framed tower; the far floor still
    // fades into the sky.
    if (cam) {
        float distance = std::hypot(fit.height - fit.lookHeight, fit.radius);
        cam->fogDensity = TOWER_HAZE / std::max(distance, 1.f);
    }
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
        mSettle = SettleWatch(Layout());
        // The panel comes up at once and asks how many were saved until the tower rests.
        if (winPanel) winPanel->Show();
    }
}

void CrashScene::OnPhysicsStep() {
    if (!mSettling) return;
    float dt = eng::Time::FixedDeltaTime();
    mSinceLastTap += dt;
    bool rest = mSettle.Settled(dt) && mSinceLastTap >= SETTLE_MIN;
    if (rest || mSinceLastTap >= SETTLE_MAX) {
        FallenFiguresDie(!rest);
        // Unless that was the last of them (then the score is 0, decided already).
        if (!ScoreDecided()) DecideScore(Score());
    }
}

void CrashScene::FallenFiguresDie(bool stillMoving) {
    eng::SceneObject* layout = Layout();
    if (!layout) return;
    // A limb on the floor does not kill at once, so a figure may lie there alive until its
    // body settles onto the floor seconds later: by the score it has fallen, and it dies now,
    // in sight, rather than after the panel has counted it saved. At the time limit, a figure
    // still falling or sliding (faster than the rest speed) is not saved either.
    std::vector<Player*> down;
    for (Player* p : layout->GetComponentsInChildren<Player>()) {
        if (p->isDead) continue;
        bool falling = stillMoving && mSettle.LastSpeedOf(p->Owner()) >= SettleWatch::REST_SPEED;
        if (p->onFloor || falling) down.push_back(p);
    }
    mFallenAtDecision = int(down.size());
    for (Player* p : down) p->Die();
}

}  // namespace crumble
