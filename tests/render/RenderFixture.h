#pragma once
// Shared set-up of the render tests: an engine in a chosen render mode and a small scene
// builder (camera, light, floor, coloured boxes).

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace rendertest {

inline eng::EngineConfig Config(eng::RenderMode mode, int w = 160, int h = 240) {
    eng::EngineConfig c;
    c.renderMode = mode;
    c.width = w;
    c.height = h;
    return c;
}

inline eng::Camera* MakeCamera(glm::vec3 pos, glm::vec3 lookAt, const char* name = "Main Camera") {
    auto* o = eng::SceneObject::Create(name);
    o->SetPosition(pos);
    o->LookAt(lookAt);
    o->SetTag("MainCamera");
    auto* c = o->AddComponent<eng::Camera>();
    c->fogDensity = 0;
    return c;
}

inline eng::MeshRenderer* MakeBox(glm::vec3 pos, glm::vec3 scale, eng::Color color, const char* mesh = "Builtin/Cube") {
    auto* o = eng::SceneObject::Create("Box");
    o->SetPosition(pos);
    o->SetLocalScale(scale);
    auto* r = o->AddComponent<eng::MeshRenderer>();
    r->SetMesh(eng::Mesh::Find(mesh));
    auto m = std::make_shared<eng::Material>();
    m->color = color;
    r->SetMaterial(m);
    return r;
}

inline eng::Light* MakeSun(glm::vec3 direction, bool shadows) {
    auto* o = eng::SceneObject::Create("Sun");
    o->LookAt(direction);  // from the origin: forward = direction
    auto* l = o->AddComponent<eng::Light>();
    l->shadows = shadows;
    l->shadowStrength = 0.8f;
    return l;
}

// Relative luminance of an sRGB pixel (good enough to compare light and shade).
inline float Luma(const glm::vec4& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

}  // namespace rendertest
