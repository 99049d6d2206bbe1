#pragma once
// Loads scenes by name from assets/Scenes/<name>.json: replacing every loaded scene (objects
// that survive loads stay, in the persistent scene) or additively; synchronously (completes
// at the end of the current frame) or asynchronously (completes over later frames).
//
// An asynchronous load reads the scene's resources ahead on a loading thread between the
// frame that parses the file and the frame that builds the objects: what the file's fields
// name, what the game's onPreload adds, and what the scene loaded from the cache or from
// files in its load frame and the frame after, the last two times it was loaded (so what code
// picks at run time is read ahead too, but not what one load alone needed).

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineParts.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/data/Resources.h"

namespace eng {

class Engine;
class ResourcePreload;
class Template;

enum class LoadSceneMode { Single, Additive };

class SceneManager : public SceneHost {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager() override;

    // Starts a load that completes at the end of this frame. False (and a log line) when no
    // scene of that name exists.
    bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Starts a load that completes over the next frames; nullptr when the scene is unknown.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    // Parses the scene now and starts reading its resources ahead, for a load of it that comes
    // later (after a loading screen has faded in): that load then builds it from what is read.
    // One scene at a time; what is read is held until that scene loads or another is named.
    // False when no scene of that name exists or it does not parse (its load will say why).
    bool PreloadScene(const std::string& name);
    // Loads at once, inside the call (tests and the first scene of the app).
    Scene* LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Whether a scene file of that name exists; false for a name that is not a scene name.
    bool SceneExists(const std::string& name) const;
    // Why `name` cannot name a scene (empty, too long, a path leaving the scenes folder,
    // control characters), or "" when it can. Names come from the command line and from data.
    static std::string CheckSceneName(const std::string& name);
    static constexpr size_t MAX_SCENE_NAME = 128;

    // The scene new objects go to; the last scene loaded with Single mode.
    Scene* ActiveScene() const override;
    const std::string& ActiveSceneName() const;
    void SetActiveScene(Scene* scene);
    // The scene of objects that survive loads (always present, never active).
    Scene& PersistentScene() override { return *mPersistent; }
    // Loaded scenes in load order, the persistent one last.
    std::vector<Scene*> LoadedScenes() const override;
    Scene* FindScene(const std::string& name) const;

    // Unloads an additive scene (its objects are destroyed at the end of the frame).
    void UnloadScene(Scene* scene);

    // Observers: (scene name, mode) after a scene finished loading.
    std::vector<std::function<void(const std::string&, LoadSceneMode)>> onSceneLoaded;
    // Called on the main thread when an asynchronous load starts, with the parsed scene: adds
    // what the game will load while the scene is built (the level that the game will pick).
    std::vector<std::function<void(const std::string& scene, const Template& parsed,
                                   std::vector<ResourceRequest>& out)>>
        onPreload;
    // What a scene holding a component of `componentType` will load once that component runs
    // (a level controller's layout, picked in code): read ahead with the scene's own files.
    // Registered beside the component (ENG_REGISTER_SCENE_PRELOAD); called on the main thread.
    using ScenePreloadFn = void (*)(std::vector<ResourceRequest>& out);
    static bool RegisterScenePreload(const char* componentType, ScenePreloadFn fn);

    // What the next asynchronous load of `scene` will read ahead, besides its file's fields and
    // onPreload (for tests and diagnostics).
    std::vector<ResourceRequest> LearnedLoads(const std::string& scene) const;

    // Releases cached resources that nothing references any more, and runs the collection
    // hooks (the "full collection" of a managed runtime; here: engine caches).
    void ReleaseUnusedResources() override;
    std::vector<std::function<void()>> onCollect;

    // Called by the engine at the end of each frame.
    // True when a scene was instantiated.
    bool ProcessLoads() override;
    // Scene-load errors of the last load (file, object path, field), for the runner's exit code.
    const std::vector<std::string>& LastErrors() const { return mLastErrors; }

private:
    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> op;
        std::shared_ptr<const Template> parsed;
        int framesLeft;
        std::shared_ptr<ResourcePreload> preload;
    };
    // What a scene loaded, the last time and the time before.
    struct SceneLoads {
        std::vector<ResourceRequest> last, before;
    };
    Scene* Instantiate(const std::string& name, const Template& t, LoadSceneMode mode);
    std::shared_ptr<ResourcePreload> StartPreload(const std::string& name, const Template& t);
    void StartRecording(const std::string& name);
    void FinishRecording();

    // Takes the scene read ahead by PreloadScene when it is `name`.
    bool TakePreloaded(const std::string& name, PendingLoad& into);

    std::unordered_map<std::string, SceneLoads> mLearned;
    struct {
        std::string name;
        std::shared_ptr<const Template> parsed;
        std::shared_ptr<ResourcePreload> preload;
    } mPreloaded;
    std::string mRecordingScene;
    std::unique_ptr<std::vector<ResourceRequest>> mRecording;  // while a load is recorded
    int mRecordFramesLeft = 0;  // ProcessLoads calls until the recording ends

    Engine& mEngine;
    std::unique_ptr<Scene> mPersistent;
    std::vector<std::unique_ptr<Scene>> mScenes;
    Scene* mActive = nullptr;
    std::vector<PendingLoad> mPending;
    std::vector<std::string> mLastErrors;
    int mNextHandle = 1;
};

}  // namespace eng

#define ENG_SCENE_PRELOAD_CONCAT_(a, b) a##b
#define ENG_SCENE_PRELOAD_CONCAT(a, b) ENG_SCENE_PRELOAD_CONCAT_(a, b)
// Registers what a scene holding a `Type` reads ahead for it; in the type's .cpp.
#define ENG_REGISTER_SCENE_PRELOAD(Type, Fn)                                  \
    static const bool ENG_SCENE_PRELOAD_CONCAT(sScenePreload_, __COUNTER__) = \
        ::eng::SceneManager::RegisterScenePreload(Type::STATIC_TYPE_NAME, Fn)
