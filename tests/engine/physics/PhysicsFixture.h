#pragma once
// A headless engine with helpers to build simple physics scenes.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace physicstest {

// Keeps every contact begin its object receives.
class ContactRecorder : public eng::Component {
    ENG_COMPONENT(ContactRecorder)
public:
    std::vector<eng::Contact> contacts;

protected:
    void OnContactBegin(const eng::Contact& c) override { contacts.push_back(c); }
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float STEP = 0.02f;

    eng::Engine engine;
    eng::PhysicsWorld& world = *engine.GetSystem<eng::PhysicsWorld>();

    // One physics step per frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(STEP);
    }

    // Static floor whose top face is at y = 0.
    eng::SceneObject* Ground(int layer = 0) {
        auto* g = eng::SceneObject::Create("Ground");
        g->SetTag("Ground");
        g->SetLayer(layer);
        g->SetPosition({0, -0.5f, 0});
        g->AddComponent<eng::BoxCollider>()->SetSize({40, 1, 40});
        return g;
    }

    // A box; mass <= 0 makes it static.
    eng::SceneObject* Box(const char* name, glm::vec3 pos, glm::vec3 size, float mass,
                          int layer = 0) {
        auto* o = eng::SceneObject::Create(name);
        o->SetLayer(layer);
        o->SetPosition(pos);
        o->AddComponent<eng::BoxCollider>()->SetSize(size);
        if (mass > 0) o->AddComponent<eng::Rigidbody>()->SetMass(mass);
        return o;
    }
};

}  // namespace physicstest
