#include "game/gameplay/LevelScene.h"
#include "engine/core/Reflect.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/FreeLookCamera.h"
#include "game/core/GameManager.h"
#include "game/core/TolvaUtils.h"
#include "game/gameplay/CameraFraming.h"
#include "game/ui/HomePanel.h"
#include "game/ui/WinPanel.h"

namespace crumble {

namespace {
// A replay's own layout, else the stage's.
std::optional<int> LayoutToOpen(const GameManager::LevelToOpen& open,
                                LevelScene::FixedLayoutFn fixedLayout) {
    return open.layout > 0 ? std::optional<int>(open.layout) : fixedLayout(open.stage);
}
}  // namespace

LevelScene::LevelScene(const char* layoutPath, int layoutCount, FixedLayoutFn fixedLayout)
    : mLayoutPath(layoutPath), mLayoutCount(layoutCount), mFixedLayout(fixedLayout) {}

LevelScene::~LevelScene() = default;

void LevelScene::Reflect(eng::FieldVisitor& v) {
    v.Field("mCenterGo", mCenterGo);
    v.Field("homePanel", homePanel);
    v.Field("winPanel", winPanel);
}

void LevelScene::DumpState(nlohmann::json& out) const {
    out["currentStageNo"] = currentStageNo;
    out["currentLevelNo"] = currentLevelNo;
    out["started"] = mStarted;
}

eng::FreeLookCamera* LevelScene::OrbitRig() {
    eng::SceneObject* cam = eng::Engine::Current().FindObject("FreeLookCam");
    return cam ? cam->GetComponent<eng::FreeLookCamera>() : nullptr;
}

void LevelScene::PreloadLayout(const char* layoutPath, FixedLayoutFn fixedLayout,
                               std::vector<eng::ResourceRequest>& out) {
    GameManager* gm = GameManager::Existing();
    if (!gm) return;
    if (auto level = LayoutToOpen(gm->PeekLevelToOpen(), fixedLayout))
        out.push_back(
            eng::Resources::Request<eng::Template>(fmt::format(fmt::runtime(layoutPath), *level)));
}

void LevelScene::OnCreate() {
    LoadLevel();
    if (homePanel) homePanel->HomeClickEvent.Subscribe(this, &LevelScene::OnHomeClick);
}

void LevelScene::OnStart() {
    if (homePanel) homePanel->Owner()->SetActive(true);
    // Here, not at creation: objects after the controller's in the scene are not active before.
    FrameCamera();
}

void LevelScene::OnDestroy() {
    if (homePanel) homePanel->HomeClickEvent.Unsubscribe(this, &LevelScene::OnHomeClick);
}

void LevelScene::OnHomeClick() {
    OnPlayStart();
    // Play starts once per scene: drop every subscriber, this one included.
    if (homePanel) homePanel->HomeClickEvent.Clear();
    mStarted = true;
    if (eng::SceneObject* panel = GamePanel()) panel->SetActive(true);
}

void LevelScene::LoadLevel() {
    GameManager* gm = GameManager::Instance();  // none while the app shuts down
    GameManager::LevelToOpen open = gm ? gm->TakeLevelToOpen() : GameManager::LevelToOpen{};
    currentStageNo = open.stage;
    // Drawn only past the last stage: a draw moves every later random one. A replay builds
    // the layout it replays.
    auto fixed = LayoutToOpen(open, mFixedLayout);
    currentLevelNo = LevelToBuild(fixed ? *fixed : eng::Random::Range(1, mLayoutCount));
    if (gm) gm->SetLevelInPlay(currentStageNo, currentLevelNo);

    std::string path = fmt::format(fmt::runtime(mLayoutPath), currentLevelNo);
    eng::SceneObject* layout = nullptr;
    if (mCenterGo)
        layout = TolvaUtils::InstantiateTemplate(path, mCenterGo.Get());
    else
        eng::Log::Error("{} on {}: mCenterGo is not set", TypeName(), Owner()->Path());
    mLayout = layout;
    if (homePanel) homePanel->InitWithLevelProperty(currentStageNo);
    TakeLayout(layout, path);
}

void LevelScene::MissingProperty(const std::string& path, const char* propertyType) const {
    eng::Log::Error("{}: layout {} has no {}", TypeName(), path, propertyType);
}

void LevelScene::FrameCamera() {
    eng::FreeLookCamera* rig = OrbitRig();
    eng::SceneObject* layout = Layout();
    // A scene without the rig (tests) keeps whatever camera it has.
    if (!rig || !layout) return;
    std::vector<FramingPiece> pieces = LayoutPieces(*layout);
    if (pieces.empty()) return;
    std::optional<float> pitch = FramingPitch(*rig);
    if (!pitch) return;
    FramingView view;
    view.pitch = *pitch;
    auto* cam = rig->Owner()->GetComponentInChildren<eng::Camera>();
    if (cam) {
        view.fovY = cam->fieldOfView;
        float aspect = cam->Aspect();
        // A run that draws nothing has no screen: frame for the phone's portrait screen.
        if (std::isfinite(aspect) && aspect > 0.1f && aspect < 10.f) view.aspect = aspect;
    }
    // Between the panels: the home panel's heading and START before play, the in-game
    // panel's controls during it, the settings button all along.
    FitBandToPanels({homePanel ? homePanel->Owner() : nullptr, GamePanel(),
                     eng::Engine::Current().FindObject("Canvas/SettingLayer")},
                    PANEL_MARGIN, view);
    glm::vec3 pivot = rig->target ? rig->target->Position() : glm::vec3(0);
    ApplyFit(*rig, FitOrbit(pieces, pivot, view), cam);
    rig->Snap();
}

}  // namespace crumble
