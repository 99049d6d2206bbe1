/*
 * Turns presses on the stone into broken pieces and counts taps that miss. OnPress either breaks
 * the picked piece or remembers where the miss began, and OnRelease decides whether that miss was
 * a tap or a drag. Enough missed taps without a hit between them make the remaining pieces glow.
 */
#include "game/gameplay/stone/StoneCheck.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/FreeLookCamera.h"
#include "game/core/GameApplication.h"
#include "game/gameplay/stone/StoneScene.h"

namespace crumble {

ENG_REGISTER_COMPONENT(StoneCheck);

void StoneCheck::DumpState(nlohmann::json& out) const {
    OrbitInput::DumpState(out);
    out["horizontalAxis"] = freeLookCamera ? freeLookCamera->XAxisValue() : 0.f;
}

void StoneCheck::OnStart() {
    mStoneScene = eng::Handle<StoneScene>(Owner()->GetComponent<StoneScene>());
    if (!mStoneScene) eng::Log::Error("StoneCheck on {}: no StoneScene beside it", Owner()->Path());
    GameApplication::Instance()->SetEnabled(true);
    OrbitInput::OnStart();
}

void StoneCheck::BreakPiece(eng::SceneObject* piece) {
    StoneScene::SpawnBreakEffect(piece);
    StoneScene::PlayBreakSound();
    // Destruction is requested before the step is counted, because UseOneStep may win the level
    // and run AllCrashes, which skips pieces already on their way out. The effect comes first,
    // since it copies the piece's placement and mesh.
    eng::Destroy(piece);
    mStoneScene->UseOneStep();
    isThisTouchRemoved = true;
}

bool StoneCheck::OnPress(glm::vec2 pointer) {
    realTouch = true;
    mPressMissed = false;
    if (mStoneScene && mStoneScene->CanRemoveBlock()) {
        if (eng::SceneObject* piece = Pick(pointer)) {
            BreakPiece(piece);
            mMisses = 0;
        } else if (mStoneScene->Started()) {
            mPressMissed = true;
            mPressAt = pointer;
        }
    }
    return true;
}

void StoneCheck::OnRelease(glm::vec2 pointer) {
    // A tap beside every piece (not a drag): after a few in a row the pieces show where
    // they are.
    if (mPressMissed && glm::distance(pointer, mPressAt) <= TAP_SLOP_PIXELS &&
        ++mMisses >= MISSES_BEFORE_GLOW) {
        mMisses = 0;
        if (StoneScene* scene = mStoneScene.Get()) scene->GlowRemaining();
    }
    mPressMissed = false;
}

}  // namespace crumble
