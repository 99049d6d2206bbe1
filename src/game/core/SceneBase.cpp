/*
 * Passes each frame's delta time to the mode machine, which then switches or updates the mode.
 */
#include "game/core/SceneBase.h"

#include "engine/core/Time.h"

namespace crumble {

void SceneBase::OnUpdate() {
    mSceneModeFSM.Update(eng::Time::DeltaTime());
}

}  // namespace crumble
