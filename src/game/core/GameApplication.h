#pragma once
// The application root: the one object that lives for the whole run and at the same time
// the platform services facade. It sits in the first scene "Application"; its creation runs
// the start-up sequence (sound players, remote switches, frame rate, logging, log-in, one
// touch, the move to the start-up scene) and focus changes withdraw the pending reminders.
// Every part of the game reaches the services as GameApplication::Instance().

#include <string>

#include "game/services/VXApplicationImp.h"

namespace crumble {

class GameApplication : public VX::VXApplicationImp {
    ENG_COMPONENT(GameApplication)
public:
    // The root; created on demand (on a new object, with the whole start-up sequence) when
    // none exists, as when a level scene is started on its own. Never none.
    static GameApplication* Instance();

    // The scene the app moves to after start-up; empty: stay in the first scene.
    static std::string StartupScene;
    static eng::Handle<GameApplication> _instance;

    // Whether the start-up sequence switches the engine log off (the phone build does; a
    // verbose desktop run keeps it).
    static bool sSilenceLog;

    // A fresh run (tests): no root, default start-up scene.
    static void ResetStatics();

protected:
    void OnCreate() override;
    void OnFocusChanged(bool hasFocus) override;
};

}  // namespace crumble
