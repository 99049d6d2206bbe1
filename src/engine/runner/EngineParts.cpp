/*
 * Gives core's engine a start function, which sets the assets root and screen size and then makes
 * the SceneManager, and input's per-frame function.
 */
#include "engine/runner/EngineParts.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/data/Resources.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"

namespace eng {
namespace {
std::unique_ptr<SceneHost> StartEngine(Engine& engine) {
    const EngineConfig& config = engine.Config();
    // An empty folder leaves the root alone; root and size are set before the SceneManager is
    // built.
    if (!config.assetsDir.empty()) Resources::SetAssetsRoot(config.assetsDir);
    Screen::SetSize(config.width, config.height);
    return std::make_unique<SceneManager>(engine);
}
}  // namespace

void InstallEngineParts() {
    EngineParts parts;
    parts.start = &StartEngine;
    parts.beginFrame = &Input::BeginFrame;
    SetEngineParts(parts);
}

}  // namespace eng
