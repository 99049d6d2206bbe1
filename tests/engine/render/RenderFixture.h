#pragma once
// Shared set-up of the render tests: an engine in a chosen render mode and a small scene
// builder (camera, light, floor, coloured boxes).

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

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

inline eng::MeshRenderer* MakeBox(glm::vec3 pos, glm::vec3 scale, eng::Color color,
                                  const char* mesh = "Builtin/Cube") {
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

// A unit cube skinned whole to one bone ("Hips", child of "Figure") standing at `bonePos`:
// the figures' rigid skinning path.
inline eng::SkinnedMeshRenderer* MakeOneBoneCube(glm::vec3 bonePos,
                                                 std::shared_ptr<eng::Material> mat) {
    auto mesh = eng::Mesh::CreateCube();
    mesh->boneIndices.assign(mesh->positions.size(), {0, 0, 0, 0});
    mesh->boneWeights.assign(mesh->positions.size(), {1, 0, 0, 0});
    mesh->bindPoses = {glm::mat4(1)};
    mesh->MarkChanged();
    auto* body = eng::SceneObject::Create("Figure");
    auto* bone = eng::SceneObject::Create("Hips");
    bone->SetParent(body);
    auto* smr = body->AddComponent<eng::SkinnedMeshRenderer>();
    smr->SetSharedMesh(mesh);
    smr->SetMaterial(std::move(mat));
    smr->bones = {eng::Ref<eng::SceneObject>(bone)};
    smr->rootBone = bone;
    smr->boundsCenter = {0, 0, 0};
    smr->boundsSize = {1, 1, 1};
    bone->SetPosition(bonePos);
    return smr;
}

// Relative luminance of an sRGB pixel (good enough to compare light and shade).
inline float Luma(const glm::vec4& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// Runs one frame and returns its picture, as a screenshot the renderer wrote for that frame
// (`tag` keeps the file of one test apart from another's).
inline std::shared_ptr<eng::Texture2D> StepAndCapture(eng::Engine& engine, eng::Renderer* r,
                                                      const std::string& tag) {
    auto file = std::filesystem::temp_directory_path() /
                ("crumble_" + tag + "_" + std::to_string(::getpid()) + ".png");
    r->SaveScreenshot(file);
    engine.Step(1.0 / 60);
    auto img = eng::Texture2D::LoadFromFile(file);
    std::filesystem::remove(file);
    return img;
}

}  // namespace rendertest
