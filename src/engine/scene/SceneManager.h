#pragma once
// Loads scenes by name from assets/Scenes/<name>.json: replacing every loaded scene (objects
// that survive loads stay, in the persistent scene) or additively; synchronously (completes
// at the end of the current frame) or asynchronously (completes over later frames).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/scene/Scene.h"

namespace eng {

class Engine;
class Template;

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // Starts a load that completes at the end of this frame. False (and a log line) when no
    // scene of that name exists.
    bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Starts a load that completes over the next frames; nullptr when the scene is unknown.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    // Loads at once, inside the call (tests and the first scene of the app).
    Scene* LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Whether a scene file of that name exists; false for a name that is not a scene name.
    bool SceneExists(const std::string& name) const;
    // Why `name` cannot name a scene (empty, too long, a path leaving the scenes folder,
    // control characters), or "" when it can. Names come from the command line and from data.
    static std::string CheckSceneName(const std::string& name);
    static constexpr size_t MAX_SCENE_NAME = 128;

    // The scene new objects go to; the last scene loaded with Single mode.
    Scene* ActiveScene() const;
    const std::string& ActiveSceneName() const;
    void SetActiveScene(Scene* scene);
    // The scene of objects that survive loads (always present, never active).
    Scene& PersistentScene() { return *mPersistent; }
    // Loaded scenes in load order, the persistent one last.
    std::vector<Scene*> LoadedScenes() const;
    Scene* FindScene(const std::string& name) const;

    // Unloads an additive scene (its objects are destroyed at the end of the frame).
    void UnloadScene(Scene* scene);

    // Observers: (scene name, mode) after a scene finished loading.
    std::vector<std::function<void(const std::string&, LoadSceneMode)>> onSceneLoaded;

    // Releases cached resources that nothing references any more, and runs the collection
    // hooks (the "full collection" of a managed runtime; here: engine caches).
    void ReleaseUnusedResources();
    std::vector<std::function<void()>> onCollect;

    // Called by the engine at the end of each frame.
    // True when a scene was instantiated.
    bool ProcessLoads();
    // Scene-load errors of the last load (file, object path, field), for the runner's exit code.
    const std::vector<std::string>& LastErrors() const { return mLastErrors; }

private:
    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> op;
        std::shared_ptr<const Template> parsed;
        int framesLeft;
    };
    Scene* Instantiate(const std::string& name, const Template& t, LoadSceneMode mode);

    Engine& mEngine;
    std::unique_ptr<Scene> mPersistent;
    std::vector<std::unique_ptr<Scene>> mScenes;
    Scene* mActive = nullptr;
    std::vector<PendingLoad> mPending;
    std::vector<std::string> mLastErrors;
    int mNextHandle = 1;
};

}  // namespace eng
