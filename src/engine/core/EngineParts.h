#pragma once
// What the layers above core give every engine. Core's engine runs the frame and keeps the
// objects' life cycle, but scenes are loaded by the scene layer and input lives with the
// subsystems; the engine reaches them only through these. A program's start-up installs them
// once, before its first engine (eng::InstallEngineParts in engine/runner/EngineParts.h), so
// nothing hangs on the order static initialisers happen to run in.

#include <memory>
#include <vector>

namespace eng {

class Engine;
class Scene;

// The scenes the engine's objects live in, as core needs them. The scene layer's SceneManager
// is the one implementation; Engine::Scenes() hands it out with its whole interface.
class SceneHost {
public:
    virtual ~SceneHost() = default;
    // Where new top-level objects go.
    virtual Scene* ActiveScene() const = 0;
    // The scene of objects that survive loads.
    virtual Scene& PersistentScene() = 0;
    // Loaded scenes in load order, the persistent one last.
    virtual std::vector<Scene*> LoadedScenes() const = 0;
    // End of every frame: builds the scenes whose loads finished; true when one was built.
    virtual bool ProcessLoads() = 0;
    // Low memory: drops cached resources nothing uses.
    virtual void ReleaseUnusedResources() = 0;
};

struct EngineParts {
    // First thing in every engine's constructor: applies what its config says outside core
    // (the assets root, the screen size) and makes its scenes.
    std::unique_ptr<SceneHost> (*start)(Engine&) = nullptr;
    // Every frame, after the systems polled their devices: applies the queued input, so
    // "went down this frame" holds for one frame.
    void (*beginFrame)() = nullptr;
};

// Set once by a program's start-up; later engines use them. Not process state to reset: the
// parts stay the same for the whole process.
void SetEngineParts(const EngineParts& parts);
bool EnginePartsInstalled();

}  // namespace eng
