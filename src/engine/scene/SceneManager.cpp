/*
 * Queues, builds, tracks and drops scenes. LoadScene and LoadSceneAsync only append to mPending;
 * ProcessLoads parses, waits for preloaded resources and instantiates, while LoadSceneNow does the
 * work at once outside a frame. The resources loaded around each build are recorded into mLearned,
 * and StartPreload asks for them ahead of a later load of that scene. PreloadScene fills a single
 * slot that a pending load of the same name takes over. Unloading is split too: UnloadScene
 * requests the destroys and a later ProcessLoads drops the empty scene.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/ResourcePreload.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"

namespace eng {
namespace {
const char* PERSISTENT_SCENE_NAME = "Persistent";

std::filesystem::path SceneFile(const std::string& name) {
    return Resources::ScenesRoot() / (name + ".json");
}
}  // namespace

SceneManager::SceneManager(Engine& engine) : mEngine(engine) {
    mPersistent = std::make_unique<Scene>(PERSISTENT_SCENE_NAME, 0);
    mPersistent->mLoaded = true;
    // An empty, unnamed scene is active until the first load, so objects can be created.
    auto initial = std::make_unique<Scene>("", mNextHandle++);
    initial->mLoaded = true;
    mActive = initial.get();
    mScenes.push_back(std::move(initial));
}

SceneManager::~SceneManager() {
    // Resources holds a raw pointer to the recorded vector, so it must be detached before the
    // vector is freed.
    if (mRecording) Resources::RecordLoads(nullptr);
}

std::string SceneManager::CheckSceneName(const std::string& name) {
    if (name.empty()) return "a scene name is not empty";
    if (name.size() > MAX_SCENE_NAME)
        return "a scene name has at most " + std::to_string(MAX_SCENE_NAME) + " characters, not " +
               std::to_string(name.size());
    // Subfolders are allowed: "levels/one" passes, while "/one" and even "a..b" are refused.
    // front() needs the empty check above.
    if (name.find("..") != std::string::npos || name.front() == '/' ||
        name.find('\\') != std::string::npos)
        return "a scene name is a file name inside the scenes folder, without '..', '\\' or a "
               "leading '/'";
    // As signed char, UTF-8 bytes from 0x80 up would be negative, fall below 0x20 and be refused.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return "a scene name has no control characters";
    return "";
}

bool SceneManager::SceneExists(const std::string& name) const {
    return CheckSceneName(name).empty() && AssetFileExists(SceneFile(name));
}

Scene* SceneManager::ActiveScene() const {
    return mActive;
}

const std::string& SceneManager::ActiveSceneName() const {
    static const std::string empty;
    return mActive ? mActive->Name() : empty;
}

void SceneManager::SetActiveScene(Scene* scene) {
    if (scene && scene != mPersistent.get()) mActive = scene;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : mScenes) out.push_back(s.get());
    if (mPersistent) out.push_back(mPersistent.get());
    return out;
}

// Finds the earliest loaded scene of that name, not the persistent one. An unloaded scene is still
// found until it is dropped from the list.
Scene* SceneManager::FindScene(const std::string& name) const {
    for (auto& s : mScenes)
        if (s->Name() == name) return s.get();
    return nullptr;
}

namespace {
std::shared_ptr<const Template> ParseScene(const std::string& name,
                                           std::vector<std::string>& errors) {
    auto text = Resources::ReadFile(SceneFile(name));
    if (!text) {
        errors.push_back("scene '" + name + "': file not found: " + SceneFile(name).string());
        return nullptr;
    }
    return Template::Parse(*text, "Scenes/" + name + ".json", &errors);
}
}  // namespace

bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (!SceneExists(name)) {
        Log::Error("LoadScene: no scene named '{}' ({})", name, SceneFile(name).string());
        mLastErrors = {"no scene named '" + name + "'"};
        return false;
    }
    // Zero frames left lets the next ProcessLoads parse and build in one pass. True only means
    // queued; a scene that fails to parse is reported then.
    mPending.push_back({name, mode, std::make_shared<AsyncOperation>(), nullptr, 0, nullptr});
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name,
                                                             LoadSceneMode mode) {
    if (!SceneExists(name)) {
        Log::Error("LoadSceneAsync: no scene named '{}' ({})", name, SceneFile(name).string());
        mLastErrors = {"no scene named '" + name + "'"};
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    // Parse in the first frame, build in the second: the load spans frames like a real one.
    mPending.push_back({name, mode, op, nullptr, 2, nullptr});
    return op;
}

bool SceneManager::PreloadScene(const std::string& name) {
    mPreloaded = {};
    if (!SceneExists(name)) return false;
    std::vector<std::string> errors;
    auto parsed = ParseScene(name, errors);
    if (!parsed) return false;  // the load itself reports the errors
    mPreloaded.name = name;
    mPreloaded.parsed = parsed;
    mPreloaded.preload = StartPreload(name, *parsed);
    return true;
}

bool SceneManager::TakePreloaded(const std::string& name, PendingLoad& into) {
    if (!mPreloaded.parsed || mPreloaded.name != name) return false;
    into.parsed = std::move(mPreloaded.parsed);
    into.preload = std::move(mPreloaded.preload);
    mPreloaded = {};
    return true;
}

Scene* SceneManager::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
    ENG_ASSERT(
        !mEngine.InFrame(),
        "LoadSceneNow frees objects at once; inside a frame use LoadScene or LoadSceneAsync");
    std::vector<std::string> errors;
    auto t = ParseScene(name, errors);
    if (!t) {
        for (auto& e : errors) Log::Error("{}", e);
        mLastErrors = errors;
        return nullptr;
    }
    StartRecording(name);
    Scene* s = Instantiate(name, *t, mode);
    mEngine.RunPendingDestroysForLoad();
    return s;
}

void SceneManager::UnloadScene(Scene* scene) {
    if (!scene || scene == mPersistent.get()) return;
    for (SceneObject* r : scene->Roots()) mEngine.RequestDestroy(r);
    // The Scene object itself stays in the list, so pointers to it hold until ProcessLoads finds
    // it without roots or a Single load clears the list.
    scene->mLoaded = false;
}

Scene* SceneManager::Instantiate(const std::string& name, const Template& t, LoadSceneMode mode) {
    if (mode == LoadSceneMode::Single) {
        // Everything but the persistent scene goes; objects are destroyed at once so the new
        // scene's objects never meet the old ones.
        for (auto& s : mScenes) {
            for (SceneObject* r : s->Roots()) mEngine.RequestDestroy(r);
            s->mLoaded = false;
        }
        // Destroys run before the list is cleared because the objects still belong to those
        // scenes.
        mEngine.RunPendingDestroysForLoad();
        mScenes.clear();
        mActive = nullptr;
    }
    auto scene = std::make_unique<Scene>(name, mNextHandle++);
    Scene* raw = scene.get();
    raw->mLoaded = true;
    mScenes.push_back(std::move(scene));
    // Set before the template is instantiated, so code that runs while objects are built sees the
    // new scene as active. An additive load takes over only when no scene is active.
    if (mode == LoadSceneMode::Single || !mActive) mActive = raw;
    t.Instantiate(nullptr, raw);
    for (auto& fn : onSceneLoaded) fn(name, mode);
    return raw;
}

// Once two loads are known, only requests in both are kept, which drops those made just once:
// before {a, b} and last {b, c} give {b}. After a single recorded load that one is used whole.
std::vector<ResourceRequest> SceneManager::LearnedLoads(const std::string& scene) const {
    auto it = mLearned.find(scene);
    if (it == mLearned.end()) return {};
    const SceneLoads& l = it->second;
    if (l.before.empty()) return l.last;
    std::vector<ResourceRequest> both;
    for (const auto& r : l.last)
        if (std::find(l.before.begin(), l.before.end(), r) != l.before.end()) both.push_back(r);
    return both;
}

namespace {
// A function-local static is built on first use, so registrations from static initialisers work
// whatever order the files start in.
std::vector<std::pair<std::string, SceneManager::ScenePreloadFn>>& ScenePreloads() {
    static std::vector<std::pair<std::string, SceneManager::ScenePreloadFn>> fns;
    return fns;
}
}  // namespace

bool SceneManager::RegisterScenePreload(const char* componentType, ScenePreloadFn fn) {
    if (fn) ScenePreloads().emplace_back(componentType, fn);
    return true;
}

// One list is filled in turn by the learned loads, the template, the functions of component types
// the template has, and the onPreload hooks, so a later source sees what earlier ones asked for.
std::shared_ptr<ResourcePreload> SceneManager::StartPreload(const std::string& name,
                                                            const Template& t) {
    ComponentRegistry::CacheAllFieldNames();
    std::vector<ResourceRequest> requests = LearnedLoads(name);
    t.CollectPreloads(requests);
    for (auto& [type, fn] : ScenePreloads())
        if (t.HasComponent(type)) fn(requests);
    for (auto& fn : onPreload) fn(name, t, requests);

    return std::make_shared<ResourcePreload>(std::move(requests));
}

void SceneManager::StartRecording(const std::string& name) {
    // Ends a recording still running, so when two scenes are built in one pass, loads from here on
    // count for the second.
    FinishRecording();
    mRecordingScene = name;
    mRecording = std::make_unique<std::vector<ResourceRequest>>();
    mRecordFramesLeft = 2;  // this frame (or the next, outside a frame) and the one after
    Resources::RecordLoads(mRecording.get());
}

void SceneManager::FinishRecording() {
    if (!mRecording) return;
    Resources::RecordLoads(nullptr);
    SceneLoads& l = mLearned[mRecordingScene];
    l.before = std::move(l.last);
    l.last = std::move(*mRecording);
    mRecording.reset();
}

bool SceneManager::ProcessLoads() {
    // Counts down before a new recording can start below, so a scene built in call 1 is recorded
    // through call 2 and finished at the start of call 3.
    if (mRecording && --mRecordFramesLeft == 0) FinishRecording();
    // Drop scenes that were unloaded and are now empty.
    mScenes.erase(
        std::remove_if(
            mScenes.begin(), mScenes.end(),
            [this](auto& s) { return !s->mLoaded && s.get() != mActive && s->RootCount() == 0; }),
        mScenes.end());
    if (mPending.empty()) return false;
    bool instantiated = false;
    // Building a scene can queue further loads; taking the list away first keeps the loop valid
    // and leaves those for the next call.
    auto pending = std::move(mPending);
    mPending.clear();
    for (auto& p : pending) {
        if (!p.parsed && TakePreloaded(p.name, p)) p.op->SetProgress(0.9f);
        if (!p.parsed) {
            std::vector<std::string> errors;
            p.parsed = ParseScene(p.name, errors);
            if (!p.parsed) {
                for (auto& e : errors) Log::Error("{}", e);
                mLastErrors = errors;
                p.op->Complete();  // waiting routines go on; the scene simply is not there
                continue;
            }
            p.op->SetProgress(0.9f);
            if (p.framesLeft > 1) p.preload = StartPreload(p.name, *p.parsed);
        }
        // An async load goes from 2 to 1 and is queued again, then from 1 to 0 and is built;
        // LoadScene's 0 becomes -1 and is built at once.
        if (--p.framesLeft > 0) {
            mPending.push_back(std::move(p));
            continue;
        }
        if (p.preload) p.preload->Wait();
        StartRecording(p.name);
        Instantiate(p.name, *p.parsed, p.mode);
        p.preload.reset();  // the cache holds what was read until the next release
        instantiated = true;
        p.op->Complete();
    }
    return instantiated;
}

void SceneManager::ReleaseUnusedResources() {
    size_t n = Resources::ReleaseUnused();
    Log::Debug("released {} unused resources", n);
    // The hooks run after the sweep, so what they drop is not in the count.
    for (auto& fn : onCollect) fn();
}

}  // namespace eng
