#pragma once
// The controller of a crash level, on the scene object "Center". When the scene loads it
// builds the layout of the player's stage under mCenterGo and fills the panels; then it
// counts taps and deaths. The level ends when every figure is dead (no star, at once) or
// when the taps are spent (the result panel at once, the stars 2 s later from the figures
// still alive then). End conditions are checked again at every later tap or death, so a
// figure dying during those 2 s lowers the score that is about to be shown.

#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Ref.h"
#include "engine/data/Resources.h"
#include "game/ui/CrashGamePanel.h"
#include "game/ui/HomePanel.h"
#include "game/ui/WinPanel.h"

namespace crumble {

class CrashLevelProperty;

class CrashScene : public eng::Component {
    ENG_COMPONENT(CrashScene)
public:
    static constexpr int MAX_CRASH_LEVEL_COUNT = 5;
    static constexpr const char* LAYOUT_PATH = "Entities/Prefabs/CrashLevel/Level{}";
    // Adds the layout that LoadLevel will pick for the current stage, to read it ahead while
    // the scene loads (nothing for the stages past the last, whose level is drawn at random).
    static void PreloadLevel(std::vector<eng::ResourceRequest>& out);
    // The layout a stage plays, or none for the stages past the last (drawn at random).
    static std::optional<int> FixedLayout(int stage);
    // Seconds between the last tap and the stars.
    static constexpr float SCORE_DELAY = 2.0f;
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

    // Scene-set references.
    eng::Ref<eng::SceneObject> mCenterGo;
    eng::Ref<HomePanel> homePanel;
    eng::Ref<CrashGamePanel> crashGamePanel;
    eng::Ref<WinPanel> winPanel;
    bool isDebugLevel = false;
    int debugLevel = 1;

    int mTotalPlayer = 5;
    int mKilledPlayer = 0;
    int mLeftChanceCount = 5;
    int currentStageNo = 0;
    int currentLevelNo = 0;

    // Builds the layout for the current stage and fills the panels (run at creation).
    void LoadLevel();
    // True while taps are left and some figure lives.
    bool CanRemoveBlock() const;
    // One tap used (never below 0), then UpdateState.
    void UseOneStep();
    // One figure died, then UpdateState.
    void KillOnePlayer();
    // Refreshes the in-game panel and ends the level when due.
    void UpdateState();
    // Stars for the figures alive now: truncate(alive / total x 3) in single precision.
    int Score() const;
    static int ScoreFor(int total, int killed);

    // The layout built by LoadLevel, and its property (absent when the layout failed).
    eng::SceneObject* Layout() const { return mLayout.Get(); }
    CrashLevelProperty* LevelProperty() const;
    // Whether the home panel was dismissed.
    bool Started() const { return mStarted; }
    // Whether the level ended (taps spent or all dead); the stars may still be pending.
    bool Ended() const { return mEnded; }
    // The highest score shown on the result panel so far (-1 before any).
    int ShownScore() const { return mShownScore; }

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnHomeClick();
    // Aims the "FreeLookCam" rig at the layout just built, from its bounds.
    void FrameCamera(eng::SceneObject& layout);
    void ShowScore(int score, bool showPanel);

    eng::Handle<eng::SceneObject> mLayout;
    eng::Handle<CrashLevelProperty> mLevelProperty;
    bool mStarted = false;
    bool mEnded = false;
    int mSavedSolverIterations = -1;
    int mShownScore = -1;
};

}  // namespace crumble
