#include "game/core/LoadingScene.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/scene/SceneManager.h"
#include "game/core/PoolManager.h"

namespace crumble {

ENG_REGISTER_COMPONENT(LoadingBlankScene);

bool LoadingScene::Loading = false;
std::string LoadingScene::NextScene;

namespace {
constexpr const char* BLANK_SCENE = "LoadingBlankScene";
}

void LoadingScene::GotoScene(const std::string& nextSceneName,
                             const std::string& loadingSceneName) {
    if (Loading) return;
    // Checked before anything moves: a missing target would otherwise leave the player in
    // the blank scene once the cover lifts.
    if (!eng::Engine::Current().Scenes().SceneExists(nextSceneName)) {
        eng::Log::Error("GotoScene: no scene '{}'; staying in '{}'", nextSceneName,
                        eng::Engine::Current().Scenes().ActiveSceneName());
        return;
    }
    Loading = true;
    NextScene = nextSceneName;
    if (!eng::Engine::Current().Scenes().LoadScene(loadingSceneName,
                                                   eng::LoadSceneMode::Additive)) {
        // Without a loading screen nothing would ever clear the flag and every later move
        // would be dropped: go straight to the scene instead.
        eng::Log::Error("GotoScene: no loading scene '{}'; loading '{}' directly", loadingSceneName,
                        nextSceneName);
        Loading = false;
        eng::Engine::Current().Scenes().LoadScene(nextSceneName);
    }
}

ENG_REGISTER_RESET("LoadingScene", &LoadingScene::ResetStatics);

void LoadingScene::ResetStatics() {
    Loading = false;
    NextScene.clear();
}

void LoadingScene::OnCreate() {
    eng::MakePersistent(Owner());
    // The next scene's files are read while the cover comes down, so the frame that builds it
    // stays short. Not earlier: the app's first frame would wait for the parse.
    eng::Engine::Current().Scenes().PreloadScene(NextScene);
    Init();
    Enter([h = eng::Handle<LoadingScene>(this)] {
        if (h) h->StartRoutine(h->LoadingRoutine());
    });
}

eng::Routine LoadingScene::LoadingRoutine() {
    auto& scenes = eng::Engine::Current().Scenes();
    co_await scenes.LoadSceneAsync(BLANK_SCENE, eng::LoadSceneMode::Single);
    co_await scenes.LoadSceneAsync(NextScene, eng::LoadSceneMode::Single);
    Exit([h = eng::Handle<LoadingScene>(this)] {
        if (h) {
            h->mFinished = true;
            eng::Destroy(h->Owner());
        }
        Loading = false;
    });
}

void LoadingBlankScene::OnStart() {
    eng::Log::Info("Loading Blank Scene: release resources.");
    eng::Engine::Current().Scenes().ReleaseUnusedResources();
    if (PoolManager* pool = PoolManager::Instance()) pool->ClearPool();
}

}  // namespace crumble
