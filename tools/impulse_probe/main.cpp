// Drops a block onto a static floor through the real engine and physics layer, and prints
// every contact begin it reports: the figure the crash-mode break thresholds compare.
//
//   crumble-impulse-probe --mass 1 5 20 --height 0.5 1 2 4 --size 0.5 1 0.5
//
// Impulses are in N·s (kg·m/s). For reference the table shows the momentum at impact m·v,
// v = sqrt(2 g h), and m·v + m·g·dt (the landing step also carries the block's weight).

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runner/EngineParts.h"

namespace {

class ImpactLog : public eng::Component {
    ENG_COMPONENT(ImpactLog)
public:
    struct Entry {
        long step;
        float impulse;
        std::string other;
    };
    std::vector<Entry> entries;

protected:
    void OnContactBegin(const eng::Contact& c) override {
        auto* world = eng::PhysicsWorld::Find();
        entries.push_back({world ? world->StepCount() : 0, c.impulse,
                           c.OtherObject() ? c.OtherObject()->Name() : std::string("?")});
    }
};
ENG_REGISTER_COMPONENT(ImpactLog);

}  // namespace

int main(int argc, char** argv) {
    eng::InstallEngineParts();
    std::vector<float> masses{0.5f, 1, 2, 5, 10, 20, 50};
    std::vector<float> heights{0.2f, 0.5f, 1, 2, 4, 8};
    std::vector<float> size{0.5f, 0.5f, 0.5f};
    float seconds = 4;
    CLI::App app{"Contact impulses of a block dropped onto the floor"};
    app.add_option("--mass", masses, "block masses, kg");
    app.add_option("--height", heights, "drop heights (block bottom above the floor), m");
    app.add_option("--size", size, "block size x y z, m")->expected(3);
    app.add_option("--seconds", seconds, "simulated time per drop");
    CLI11_PARSE(app, argc, argv);

    eng::Log::SetEnabled(false);
    std::printf("%8s %8s %8s %10s %12s %10s %7s  %s\n", "mass kg", "height m", "v m/s", "m*v N*s",
                "m*v+m*g*dt", "impulse", "ratio", "later begins");
    for (float m : masses) {
        for (float h : heights) {
            eng::Engine engine;
            auto* floor = eng::SceneObject::Create("Ground");
            floor->SetTag("Ground");
            floor->SetPosition({0, -0.5f, 0});
            floor->AddComponent<eng::BoxCollider>()->SetSize({50, 1, 50});
            auto* block = eng::SceneObject::Create("Block");
            block->SetPosition({0, h + size[1] * 0.5f, 0});
            block->AddComponent<eng::BoxCollider>()->SetSize({size[0], size[1], size[2]});
            block->AddComponent<eng::Rigidbody>()->SetMass(m);
            auto* log = block->AddComponent<ImpactLog>();
            float dt = engine.Clock().fixedDeltaTime;
            for (int i = 0; i < int(seconds / dt); ++i) engine.Step(dt);

            float v = std::sqrt(2 * 9.81f * h);
            float first = log->entries.empty() ? 0 : log->entries[0].impulse;
            std::printf("%8.2f %8.2f %8.3f %10.3f %12.3f %10.3f %7.3f ", m, h, v, m * v,
                        m * v + m * 9.81f * dt, first, m * v > 0 ? first / (m * v) : 0.0f);
            for (size_t i = 1; i < log->entries.size(); ++i)
                std::printf(" %.3f@%ld", log->entries[i].impulse, log->entries[i].step);
            std::printf("%s\n", log->entries.empty() ? " (no contact)" : "");
        }
    }
    return 0;
}
