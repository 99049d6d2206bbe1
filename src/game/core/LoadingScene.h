#pragma once
// Every change of scene goes through LoadingScene::GotoScene: the loading scene is added
// over the current one, its screen covers the picture, the app passes through the empty
// scene "LoadingBlankScene" (resources released, the pool emptied), loads the requested
// scene, uncovers it and removes the loading screen. One transition at a time; a request
// during one is dropped.
//
// Each loading scene holds one loading-screen component (a subclass) on a root object:
// LoadingSceneFade (a white cover fading in and out) or LoadingScene2 (animations).

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include "engine/render/Camera.h"

namespace crumble {

class LoadingScene : public eng::Component {
public:
    using Action = std::function<void()>;

    // Starts a transition to nextSceneName through the loading scene loadingSceneName,
    // unless one is running.
    static void GotoScene(const std::string& nextSceneName, const std::string& loadingSceneName);

    // A transition is running.
    static bool Loading;
    // The scene the running (or last) transition goes to.
    static std::string NextScene;

    static void ResetStatics();

    virtual void Init() = 0;
    // Covers the screen, then calls callback.
    virtual void Enter(Action callback) = 0;
    // Uncovers the screen, then calls callback.
    virtual void Exit(Action callback) = 0;

protected:
    void OnCreate() override;
    // A loading screen that goes away by any other road must not block every later move;
    // one whose transition finished leaves the flag alone (it may belong to a newer
    // transition, asked for later in the frame in which this one ended).
    void OnDestroy() override {
        if (!mFinished) Loading = false;
    }

private:
    eng::Routine LoadingRoutine();
    bool mFinished = false;
};

// The empty scene between two scenes: releases what nothing uses and empties the pool.
class LoadingBlankScene : public eng::Component {
    ENG_COMPONENT(LoadingBlankScene)
protected:
    void OnStart() override;
};

}  // namespace crumble
