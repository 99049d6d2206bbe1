#include "game/core/GameApplication.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/core/LoadingScene.h"

namespace crumble {

ENG_REGISTER_COMPONENT(GameApplication);

std::string GameApplication::StartupScene = "GameScene2";
eng::Handle<GameApplication> GameApplication::_instance;
bool GameApplication::sSilenceLog = true;

namespace {
constexpr const char* FIRST_SCENE = "Application";
constexpr const char* LOADING_SCENE = "LoadingScene";
constexpr int FRAME_RATE = 60;
}  // namespace

GameApplication* GameApplication::Instance() {
    if (_instance) return _instance.Get();
    // Adding the component runs its creation step at once, which stores it in _instance.
    eng::SceneObject* obj = eng::SceneObject::Create("");
    return obj->AddComponent<GameApplication>();
}

void GameApplication::ResetStatics() {
    _instance.Reset();
    StartupScene = "GameScene2";
    sSilenceLog = true;
}

void GameApplication::OnCreate() {
    _instance = this;
    VXApplicationImp::OnCreate();
    eng::Time::SetTargetFrameRate(FRAME_RATE);
    // The keyed-sound hooks are installed here once the keyed sound layer exists.
    if (sSilenceLog) eng::Log::SetEnabled(false);
    Login();
    eng::Input::SetMultiTouch(false);
    if (!StartupScene.empty() && eng::Engine::Current().Scenes().ActiveSceneName() == FIRST_SCENE)
        LoadingScene::GotoScene(StartupScene, LOADING_SCENE);
}

void GameApplication::OnFocusChanged(bool hasFocus) {
    ClearAllLocalNotifications();
    if (hasFocus) return;
    // Losing focus schedules the return reminders (with the localized texts) once the
    // reminder schedule exists.
}

}  // namespace crumble
