#pragma once
// The one finger of crash mode, on "Center" beside CrashScene. A press on a block breaks it
// into dust and uses one tap; a press beside the tower steers the orbit camera (OrbitInput).
// A press that broke a block never turns the camera. Once the level has ended, presses in
// the level are ignored. F5 reloads the level.

#include "engine/core/Ref.h"
#include "game/gameplay/OrbitInput.h"

namespace crumble {

class CrashScene;

class InputCheck : public OrbitInput {
    ENG_COMPONENT(InputCheck)
public:
    InputCheck() : OrbitInput("GameScene1") {}

    eng::Ref<CrashScene> crashScene;

protected:
    void OnCreate() override;
    bool OnPress(glm::vec2 pointer) override;
    void OnRelease(glm::vec2 pointer) override;
};

}  // namespace crumble
