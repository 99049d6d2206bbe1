#pragma once
// Advances every enabled animator once per frame, after the components' OnUpdate (so that
// parameters set there take effect in the same frame) and before OnLateUpdate (so that late
// updates such as cameras see the animated pose).

#include <vector>

#include "engine/core/Engine.h"

namespace eng {

class Animator;

class AnimatorSystem : public EngineSystem {
public:
    int Priority() const override { return -30; }  // poses before what reads them
    explicit AnimatorSystem(Engine& engine) : mEngine(engine) {}

    void Add(Animator* a);
    void Remove(Animator* a);
    size_t Count() const { return mAnimators.size(); }

    void OnAfterUpdate() override;
    void OnShutdown() override { mAnimators.clear(); }

private:
    Engine& mEngine;
    std::vector<Handle<Animator>> mAnimators;
    std::vector<Handle<Animator>> mScratch;
};

}  // namespace eng
