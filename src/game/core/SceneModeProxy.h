#pragma once
// One mode of a SceneBase scene: a component whose enter, update and exit calls come from
// the scene's state machine (see SceneBase::AddSceneModeProxy). The defaults only track
// IsRunning; a mode overrides what it needs and calls these.

#include "engine/core/Component.h"
#include "game/core/LiteFSM.h"

namespace crumble {

template <class T>
class SceneModeProxy : public eng::Component {
public:
    // The scene controller that owns this mode.
    T* Main = nullptr;
    // Between the mode's enter and exit.
    bool IsRunning = false;

    // Once, right after the mode joins its scene's machine.
    virtual void Initialize() { IsRunning = false; }
    // When the machine enters this mode.
    virtual void OnModeEnter(VX::LiteFSMState&) { IsRunning = true; }
    // Every frame while this mode is current (not in the frame it is entered).
    virtual void OnModeUpdate(VX::LiteFSMState&) {}
    // When the machine leaves this mode for another.
    virtual void OnModeExit(VX::LiteFSMState&) { IsRunning = false; }
};

}  // namespace crumble
