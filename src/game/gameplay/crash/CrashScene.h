#pragma once
// The controller of a crash level, on the scene object "Center". When the scene loads it
// builds the layout of the player's stage under mCenterGo and fills the panels (LevelScene);
// then it counts taps and deaths. The level ends when every figure is dead (no star, at once) or
// when the taps are spent: the result panel comes up at once and the score is decided when
// the tower has come to rest (SettleWatch), no sooner than SETTLE_MIN and no later than
// SETTLE_MAX seconds after the last tap, from the figures alive then; a figure lying on the
// floor then (or, at SETTLE_MAX, still falling) has fallen and dies first. A score is decided
// once: its stars, its saved line and its report all speak of the same figures.

#include <optional>
#include <vector>

#include "game/gameplay/LevelScene.h"
#include "game/gameplay/crash/CrashSettle.h"
#include "game/ui/CrashGamePanel.h"
#include "game/ui/HomePanel.h"
#include "game/ui/WinPanel.h"

namespace crumble {

class CrashLevelProperty;

class CrashScene : public LevelScene {
    ENG_COMPONENT(CrashScene)
public:
    CrashScene();
    ~CrashScene() override;

    static constexpr int MAX_CRASH_LEVEL_COUNT = 40;
    static constexpr const char* LAYOUT_PATH = "Entities/Prefabs/CrashLevel/Level{}";
    // Adds the layout that LoadLevel will pick for the current stage, to read it ahead while
    // the scene loads (nothing for the stages past the last, whose level is drawn at random).
    static void PreloadLevel(std::vector<eng::ResourceRequest>& out);
    // The layout a stage plays, or none for the stages past the last (drawn at random).
    static std::optional<int> FixedLayout(int stage);
    // Seconds after the last tap within which the score is decided: towers take longer than
    // two seconds to fall, so the score waits for the level to come to rest, at least this
    // long (the figures' first stumble) and at most the longer (a creeping tower).
    static constexpr float SETTLE_MIN = 2.0f;
    static constexpr float SETTLE_MAX = 10.0f;
    // Solver passes per physics step while a crash level runs: towers of stacked blocks
    // creep sideways with the default 10 and stand still from about 50.
    static constexpr int SOLVER_ITERATIONS = 50;
    // Degrees the orbit camera looks down on the layout: enough to see the figures on the
    // upper floors and the footprint of the tower, little enough to keep the blocks' sides.
    static constexpr float CAMERA_PITCH = 16.f;
    // Fog density times the camera's distance: the share of sky colour mixed into the
    // layout is 1 - exp(-TOWER_HAZE), about 14%.
    static constexpr float TOWER_HAZE = 0.15f;

    // Development tools (tests, the level checker) count as the editor: only there does
    // isDebugLevel pick the layout.
    static bool sEditorMode;

    // Scene-set references (and LevelScene's).
    eng::Ref<CrashGamePanel> crashGamePanel;
    bool isDebugLevel = false;
    int debugLevel = 1;

    int mTotalPlayer = 5;
    int mKilledPlayer = 0;
    int mLeftChanceCount = 5;

    // True while taps are left and some figure lives.
    bool CanRemoveBlock() const override;
    // One tap used (never below 0), then UpdateState.
    void UseOneStep();
    // One figure died, then UpdateState.
    void KillOnePlayer();
    // Refreshes the in-game panel and ends the level when due.
    void UpdateState();
    // Stars for the figures alive now: truncate(alive / total x 3) in single precision.
    int Score() const;
    static int ScoreFor(int total, int killed);

    // The property of the layout built by LoadLevel (absent when the layout failed).
    CrashLevelProperty* LevelProperty() const;
    // Whether the level ended (taps spent or all dead); the stars may still be pending.
    bool Ended() const { return mEnded; }
    // Whether the score is decided (and shown, and reported).
    bool ScoreDecided() const { return mShownScore >= 0; }
    // The score shown on the result panel (-1 before it is decided).
    int ShownScore() const { return mShownScore; }
    // Game seconds from the last tap to the decision (-1 before; 0 when everyone died).
    float DecidedAfter() const { return mDecidedAfter; }
    // Figures found lying on the floor or still falling, alive, when the score was decided
    // (they died then).
    int FallenAtDecision() const { return mFallenAtDecision; }

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnPhysicsStep() override;
    int LevelToBuild(int chosen) const override;
    void TakeLayout(eng::SceneObject* layout, const std::string& path) override;
    eng::SceneObject* GamePanel() const override;
    std::optional<float> FramingPitch(const eng::FreeLookCamera& rig) const override;
    void ApplyFit(eng::FreeLookCamera& rig, const OrbitFraming& fit, eng::Camera* cam) override;

private:
    // Decides the score once: lights its stars, words the panel, reports it.
    void DecideScore(int score);
    // Kills the living figures that are down on the floor (Player::onFloor) and, when the
    // score is decided at SETTLE_MAX with the layout `stillMoving`, those still falling.
    void FallenFiguresDie(bool stillMoving);

    eng::Handle<CrashLevelProperty> mLevelProperty;
    bool mEnded = false;
    int mSavedSolverIterations = -1;
    int mShownScore = -1;
    // From the last tap to the decision.
    bool mSettling = false;
    float mSinceLastTap = 0;
    float mDecidedAfter = -1;
    int mFallenAtDecision = 0;
    SettleWatch mSettle;
};

}  // namespace crumble
