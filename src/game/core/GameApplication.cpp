/*
 * Runs the start-up sequence when the root component is created and reschedules the return
 * reminders when focus changes. Instance() hands out the root held in _instance and creates one if
 * there is none, so creation can begin from the first scene or from any caller.
 */
#include "game/core/GameApplication.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/audio/SampleSound2D.h"
#include "game/audio/Sound2DKey2AudioProxy.h"
#include "game/config/StringTemplate.h"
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

ENG_REGISTER_RESET("GameApplication", &GameApplication::ResetStatics);

void GameApplication::ResetStatics() {
    _instance.Reset();
    StartupScene = "GameScene2";
    sSilenceLog = true;
}

void GameApplication::OnCreate() {
    // Set before the rest of the sequence, so that code reaching for Instance() during start-up
    // finds this root and does not create a second one.
    _instance = this;
    VXApplicationImp::OnCreate();
    eng::Time::SetTargetFrameRate(FRAME_RATE);
    SampleSound2D::OnKey2Audio = EventKey2AudioInfo(&Sound2DKey2AudioProxy::OnKey2Audio);
    SampleSound2D::OnKey2AudioNoParam =
        EventKey2AudioInfoNoParam(&Sound2DKey2AudioProxy::OnKey2AudioNoParam);
    if (sSilenceLog) eng::Log::SetEnabled(false);
    Login();
    eng::Input::SetMultiTouch(false);
    // The move happens only from the first scene; a root created on demand inside a level scene
    // leaves that scene running.
    if (!StartupScene.empty() && eng::Engine::Current().Scenes().ActiveSceneName() == FIRST_SCENE)
        LoadingScene::GotoScene(StartupScene, LOADING_SCENE);
}

// Both gaining and losing focus clear the reminders; only losing it schedules new ones, so
// repeated switches do not pile them up.
void GameApplication::OnFocusChanged(bool hasFocus) {
    ClearAllLocalNotifications();
    if (hasFocus) return;
    std::string texts[3];
    const char* keys[3] = {"notify:nextday", "notify:thirdday", "notify:fourthday"};
    // All three texts are collected before anything is scheduled, so one missing row means no
    // reminders at all, not a partial set.
    for (int i = 0; i < 3; ++i) {
        auto row = StringTemplate::Tem(keys[i]);
        // A reminder without its text would show the player an empty notification.
        if (!row) {
            eng::Log::Error("StringTemplate has no {}: no return reminders scheduled", keys[i]);
            return;
        }
        texts[i] = row->text;
    }
    AddCommonLocalNotifications(texts[0], texts[1], texts[2]);
}

}  // namespace crumble
