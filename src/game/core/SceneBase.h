#pragma once
// A scene controller that runs its scene as modes: it owns a LiteFSM and advances it every
// frame; each mode is a SceneModeProxy component on an object of its own, plugged into the
// machine as one state named after the proxy's type.
//
//   class LabScene : public SceneBase { ... };
//   class PlayMode : public SceneModeProxy<LabScene> { ENG_COMPONENT(PlayMode) ... };
//   AddSceneModeProxy<PlayMode, LabScene>();
//   SwitchSceneMode<PlayMode>();   // entered at the next frame

#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "game/core/LiteFSM.h"

namespace crumble {

class SceneBase : public eng::Component {
public:
    VX::LiteFSM mSceneModeFSM;

    // Creates the proxy on a new root object named after its type, points it at this
    // controller, adds it to the machine as a state of that name, then initialises it.
    template <class MODEPROXY, class SCENEBASE>
    MODEPROXY* AddSceneModeProxy() {
        eng::SceneObject* go =
            eng::SceneObject::Create(MODEPROXY::STATIC_TYPE_NAME, Owner()->GetScene());
        auto* proxy = go->AddComponent<MODEPROXY>();
        proxy->Main = static_cast<SCENEBASE*>(this);
        eng::Handle<MODEPROXY> h(proxy);
        mSceneModeFSM.Add(
            MODEPROXY::STATIC_TYPE_NAME,
            [h](VX::LiteFSMState& s) {
                if (h) h->OnModeEnter(s);
            },
            [h](VX::LiteFSMState& s) {
                if (h) h->OnModeUpdate(s);
            },
            [h](VX::LiteFSMState& s) {
                if (h) h->OnModeExit(s);
            });
        proxy->Initialize();
        return proxy;
    }
    // Asks the machine for the proxy's mode at the next frame.
    template <class MODEPROXY>
    void SwitchSceneMode() {
        mSceneModeFSM.SetNextState(MODEPROXY::STATIC_TYPE_NAME);
    }

protected:
    // Advances the machine by the frame's time; a subclass that overrides it calls this.
    void OnUpdate() override;
};

}  // namespace crumble
