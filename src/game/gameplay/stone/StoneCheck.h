#pragma once
// The input handler of stone mode, on the same object as StoneScene. A press that is not
// over the interface breaks the piece it hits; a press that breaks nothing drags the orbit
// camera (OrbitInput). realTouch is never cleared: once the player has touched the stone, a
// later press that begins on a control drags the camera too while it is held. F5 reloads
// the level.

#include "game/gameplay/OrbitInput.h"

namespace crumble {

class StoneScene;

class StoneCheck : public OrbitInput {
    ENG_COMPONENT(StoneCheck)
public:
    StoneCheck() : OrbitInput("GameScene2") {}

    // Taps in a row that hit no piece before the remaining pieces glow, and how far a finger
    // may move for its press to count as a tap (further, it turned the camera).
    static constexpr int MISSES_BEFORE_GLOW = 3;
    static constexpr float TAP_SLOP_PIXELS = 24.f;

    eng::Handle<StoneScene> mStoneScene;
    // Taps in a row that hit no piece while pieces were left.
    int MissesInARow() const { return mMisses; }

    void DumpState(nlohmann::json& out) const override;

protected:
    void OnStart() override;
    bool OnPress(glm::vec2 pointer) override;
    void OnRelease(glm::vec2 pointer) override;

private:
    int mMisses = 0;
    bool mPressMissed = false;  // the press in progress hit no piece during play
    glm::vec2 mPressAt{0};
    void BreakPiece(eng::SceneObject* piece);
};

}  // namespace crumble
