#pragma once
// The animated loading screen: its animator plays the entry animation when the scene loads,
// whose closing event says the screen is covered; leaving plays "LoadingOut", whose closing
// event says it is uncovered. Both events reach code through AnimationEventCallback.

#include "engine/anim/Animator.h"
#include "game/core/AnimationEventCallback.h"
#include "game/core/LoadingScene.h"

namespace crumble {

class LoadingScene2 : public LoadingScene {
    ENG_COMPONENT(LoadingScene2)
public:
    void Init() override {}
    void Enter(Action callback) override;
    void Exit(Action callback) override;

    void Reflect(eng::FieldVisitor& v) override;

    eng::Ref<eng::Animator> animator;
    eng::Ref<AnimationEventCallback> eventCallback;
    eng::Ref<eng::Camera> mainCamera;
};

}  // namespace crumble
