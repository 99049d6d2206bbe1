#pragma once
// The level controller of stone mode. When the scene loads it builds the layout
// for the player's stage under mCenterGo and fills the panels (LevelScene); the home
// panel's start button starts play (analytics "LevelStart"); every broken piece is
// counted, and at four fifths of the pieces the level is won with three stars
// ("LevelFinish" with the play time) and the rest of the stone shatters.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "game/gameplay/LevelScene.h"

namespace crumble {

class PausePanel;
class StoneGamePanel;
class StoneLevelProperty;

class StoneScene : public LevelScene {
    ENG_COMPONENT(StoneScene)
public:
    StoneScene();
    ~StoneScene() override;

    static constexpr int MAX_STONE_LEVEL_COUNT = 20;
    // Share of the pieces whose breaking wins the level.
    static constexpr float WIN_SHARE = 0.8f;
    static constexpr const char* LAYOUT_PATH = "Entities/Prefabs/StoneLevel/Level{}";
    static constexpr const char* BREAK_EFFECT_PATH = "Effect/BreakParticleStone";

    // Adds the layout that LoadLevel will pick for the current stage, to read it ahead while
    // the scene loads (nothing for the stages past the last, whose level is drawn at random).
    static void PreloadLevel(std::vector<eng::ResourceRequest>& out);
    // The layout a stage plays, or none for the stages past the last (drawn at random).
    static std::optional<int> FixedLayout(int stage);

    // Scene-set references (and LevelScene's).
    eng::Ref<StoneGamePanel> stoneGamePanel;
    eng::Ref<PausePanel> pausePanel;

    float gameStartTime = 0;  // real seconds since app start when play started
    int mTotalStep = 0;
    int mUseStep = 0;
    eng::Handle<StoneLevelProperty> levelProperty;

    // Counts one broken piece and updates the state.
    void UseOneStep();
    // Refreshes the progress panel and checks the win.
    void UpdateState();
    // Pieces are left to break (false once the level is won).
    bool CanRemoveBlock() const override { return mUseStep < mTotalStep; }
    // Frees the whole stone and bursts every remaining piece.
    void AllCrashes();
    // The pieces still on the stone glow for GLOW_SECONDS (a warm light swells and fades),
    // so a player who keeps missing sees what is left to tap.
    void GlowRemaining();
    static constexpr float GLOW_SECONDS = 1.2f;
    static constexpr float GLOW_STRENGTH = 0.85f;  // share of the glow colour at the peak

    // Replaces `piece` by a burst of stone particles shaped like it (under its
    // parent, at its placement) and starts the burst. Returns the effect object,
    // or nullptr.
    static eng::SceneObject* SpawnBreakEffect(eng::SceneObject* piece);
    // Plays one of the stone crash sounds.
    static void PlayBreakSound();
    bool Won() const { return mWon; }

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void TakeLayout(eng::SceneObject* layout, const std::string& path) override;
    // Reports "LevelStart" and notes the time.
    void OnPlayStart() override;
    eng::SceneObject* GamePanel() const override;
    // The scene's middle orbit gives the angle the sculpture is seen at.
    std::optional<float> FramingPitch(const eng::FreeLookCamera& rig) const override;
    // Only the distance and the look-at height change; the other orbits keep their shape
    // around the middle one.
    void ApplyFit(eng::FreeLookCamera& rig, const OrbitFraming& fit, eng::Camera* cam) override;

private:
    bool mWon = false;
    // The resting colour of each piece while it glows.
    std::unordered_map<const eng::SceneObject*, glm::vec4> mGlowBase;
};

}  // namespace crumble
