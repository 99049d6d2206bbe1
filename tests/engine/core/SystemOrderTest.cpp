// Systems run in one stated order: each has a priority of its own, so the order never
// depends on where the linker put their files.
#include <gtest/gtest.h>

#include <typeindex>
#include <vector>

#include "engine/anim/AnimatorSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/particles/ParticleSystemManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/WebRequest.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiSystem.h"

namespace {

TEST(SystemOrder, PrioritiesAreDistinctAndTheEngineRunsThemLowestFirst) {
    eng::Engine engine;
    auto systems = engine.SystemsInOrder();
    ASSERT_FALSE(systems.empty());
    for (size_t i = 1; i < systems.size(); ++i)
        EXPECT_LT(systems[i - 1]->Priority(), systems[i]->Priority())
            << typeid(*systems[i - 1]).name() << " / " << typeid(*systems[i]).name();

    // The engine's own systems in the order docs/architecture.md states (the game's native
    // side slots in between by its priority).
    const std::vector<std::type_index> expected = {
        typeid(eng::Renderer),     typeid(eng::AnimatorSystem),
        typeid(eng::PhysicsWorld), typeid(eng::WebRequestSystem),
        typeid(eng::TweenSystem),  typeid(eng::ParticleSystemManager),
        typeid(eng::AudioSystem),  typeid(eng::UiSystem)};
    std::vector<std::type_index> seen;
    for (const eng::EngineSystem* s : systems) {
        std::type_index t = typeid(*s);
        for (const auto& e : expected)
            if (e == t) seen.push_back(t);
    }
    EXPECT_EQ(seen, expected);
}

}  // namespace
