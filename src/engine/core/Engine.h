#pragma once
// The engine: owns the scenes, the clocks, the engine systems (physics, renderer, audio,
// tweens, UI, ...) and runs the frame loop. One engine is current at a time; tests make one
// per test with a manual clock and call Step(dt). What the engine needs from the layers above
// core (the scenes, input's frame step) it gets through EngineParts.h, installed by the
// program's start-up.
//
// Frame order: native messages -> device polling, input applied -> systems' frame begin -> physics
// steps at the fixed step (components' OnPhysicsStep, then systems: the physics world steps and
// reports contacts)
// -> OnUpdate -> invocations by name and routines -> systems' after-update (tweens, delayed
// actions, animators) -> OnLateUpdate -> systems' late update -> render -> end-of-frame
// routines -> deferred destruction -> scene-load completion.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineParts.h"
#include "engine/core/FrameTimes.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace eng {

class Engine;
class SceneManager;

// How the engine presents itself: no window (tests, bots) or a real window.
enum class RenderMode { Null, Offscreen, Window };

// Picture quality against frame cost. Auto: High on a real GPU, Low on a software driver.
enum class RenderQuality { Auto, Low, High };

struct EngineConfig {
    RenderMode renderMode = RenderMode::Null;
    int width = 540;  // window or offscreen surface, pixels
    int height = 960;
    std::filesystem::path assetsDir;  // empty: the source tree's assets/
    // Data folders and the language are platform settings (engine/platform Paths, Language).
    bool audio = false;  // open an audio output device (SDL)
    // Offscreen only: draw just the frames a screenshot asks for. Headless runs that take a
    // few pictures then cost no more than picture-less ones.
    bool renderOnDemand = false;
    RenderQuality quality = RenderQuality::Auto;
    // The 3D view's resolution against the screen's (the UI always draws at full size):
    // 0 lets the quality choose (see Renderer::QualitySettings::renderScale).
    float renderScale = 0.f;
    // An OpenGL ES 3.0 context, as on the phone, instead of desktop GL 3.3 (which falls back
    // to ES when it is missing). The environment variable CRUMBLE_GLES=1 forces it for every
    // engine of the process, so whole test suites run on ES too.
    bool gles = false;
    // Null only: the first screen capture (a share's picture) brings up an offscreen GL
    // context and draws what it asks for, instead of a flat fill. Headless runs without
    // pictures set it; tests that want a GL-free engine leave it off.
    bool glOnCapture = false;
};

// An engine service with hooks into the frame loop. Systems are created by the engine from
// the registry (ENG_REGISTER_SYSTEM) and reached with Engine::GetSystem<T>().
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Lower runs first within a phase.
    virtual int Priority() const { return 0; }
    // Reads device events (window, mouse, keys) into Input's queue; runs before queued input
    // is applied, so this frame sees it.
    virtual void OnPollDevices() {}
    virtual void OnFrameBegin() {}
    virtual void OnPhysicsStep(float /*dt*/) {}
    virtual void OnAfterUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnRender() {}
    virtual void OnEndOfFrame() {}
    // Scenes were instantiated at the end of this frame: a system can get ready for their first
    // frame now, in the frame that loaded them (a level's first frame is then not its slowest).
    virtual void OnScenesLoaded() {}
    // An object is about to be freed at the end of the frame (its components are destroyed).
    virtual void OnObjectFreed(SceneObject&) {}
    virtual void OnShutdown() {}
    // The app went to the background (true) or came back (false); see Engine::SetBackground.
    virtual void OnBackground(bool /*inBackground*/) {}
    // The system is short of memory: drop what can be read again.
    virtual void OnLowMemory() {}
    // The phase the frame profile counts this system's hook time under (the UI system's
    // layout and drawing count as UI wherever they run).
    virtual FramePhase TimedAs(FramePhase hook) const { return hook; }
};

class SystemRegistry {
public:
    using Factory = std::function<std::unique_ptr<EngineSystem>(Engine&)>;
    template <class T>
    static bool Register() {
        Factories().push_back({std::type_index(typeid(T)),
                               [](Engine& e) { return std::unique_ptr<EngineSystem>(new T(e)); }});
        return true;
    }
    static std::vector<std::pair<std::type_index, Factory>>& Factories();
};

#define ENG_SYSTEM_CONCAT_(a, b) a##b
#define ENG_SYSTEM_CONCAT(a, b) ENG_SYSTEM_CONCAT_(a, b)
// Registers an engine system type (constructor takes Engine&).
#define ENG_REGISTER_SYSTEM(Type)                                          \
    static const bool ENG_SYSTEM_CONCAT(sSystemRegistered_, __COUNTER__) = \
        ::eng::SystemRegistry::Register<Type>()

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this thread's game; asserts when none exists.
    static Engine& Current();
    static bool HasCurrent();

    const EngineConfig& Config() const { return mConfig; }
    TimeState& Clock() { return mTime; }
    // The scene layer's SceneManager (loading, the persistent scene). A template so that core
    // need not see it: the cast is made where the caller includes engine/scene/SceneManager.h.
    template <class Manager = SceneManager>
    Manager& Scenes() {
        return static_cast<Manager&>(*mScenes);
    }
    // The scenes as core sees them (see EngineParts.h).
    SceneHost& Host() { return *mScenes; }

    template <class T>
    T* GetSystem() const {
        auto it = mSystemByType.find(std::type_index(typeid(T)));
        return it == mSystemByType.end() ? nullptr : static_cast<T*>(it->second);
    }
    // Every system in the order its hooks run (lowest priority first).
    std::vector<const EngineSystem*> SystemsInOrder() const {
        std::vector<const EngineSystem*> out;
        for (auto& s : mSystems) out.push_back(s.get());
        return out;
    }

    // Runs one frame whose real duration was `realDt` seconds.
    void Step(double realDt);
    // Where the last finished frame's time went (see FrameTimes).
    const FrameTimes& LastFrameTimes() const { return mLastFrame; }
    // The frame being run, for systems that move time between phases.
    FrameTimes& CurrentFrameTimes() { return mFrame; }
    // Runs frames of `frameDt` until `seconds` of real time have passed.
    void Advance(double seconds, double frameDt = 1.0 / 60.0);

    // ---- native messages (thread-safe) ------------------------------------------------
    // Queues a call of `method` with one string on the active object named `objectName`;
    // delivered on the main thread at the start of the next frame.
    void PostMessage(std::string objectName, std::string method, std::string arg);
    // Observer of delivered messages (event logs).
    std::function<void(const std::string&, const std::string&, const std::string&)>
        onMessageDelivered;

    // ---- app focus, life cycle and quit -----------------------------------------------
    // Tells every live component that the app gained or lost focus. A call with the state the
    // app is already in is ignored (each change withdraws and may schedule reminders); the
    // first report always counts, as it says where the app stands at launch.
    void SetFocus(bool hasFocus);
    bool HasFocus() const { return mHasFocus; }
    // The app went to the background (a phone's home key, a call) or came back. In the
    // background game time and real time stand still (the ad and page timers read real
    // time), nothing is drawn, and systems hear it (sound pauses, preferences are stored);
    // the app loses focus on the way out and gains it on the way back. The first frame after
    // coming back counts at most one 60 Hz frame, however long the loop was held. A call
    // with the current state is ignored.
    void SetBackground(bool inBackground);
    bool InBackground() const { return mInBackground; }
    // The system is short of memory: cached resources nothing uses are released and every
    // system drops what it can read again.
    void LowMemory();
    // Asks the loop to end; OnQuit reaches every live component once.
    void Quit();
    bool QuitRequested() const { return mQuitRequested; }

    // ---- objects ----------------------------------------------------------------------
    // Every live component of type T (subclasses too), active or not. Components are kept in
    // buckets by concrete type, so a lookup touches only the types that are a T.
    template <class T>
    std::vector<T*> FindComponentsOfType(bool includeInactive = true) const {
        std::vector<T*> out;
        ForEachOfType<T>([&](T* t) {
            if (includeInactive || t->IsActiveAndEnabled()) out.push_back(t);
            return true;
        });
        return out;
    }
    // Calls fn(T*) for every component of type T (inactive ones too) without collecting
    // them: for per-frame walks.
    template <class T, class F>
    void ForEachComponentOfType(F&& fn) const {
        ForEachOfType<T>([&](T* t) {
            fn(t);
            return true;
        });
    }
    template <class T>
    T* FindComponentOfType(bool includeInactive = false) const {
        T* found = nullptr;
        ForEachOfType<T>([&](T* t) {
            if (!includeInactive && !t->IsActiveAndEnabled()) return true;
            found = t;
            return false;
        });
        return found;
    }
    // The first active object with this name in any loaded scene, or nullptr.
    SceneObject* FindObject(std::string_view name) const;
    // Object by path "Root/Child" (first segment a top-level object); inactive ones too.
    SceneObject* FindObjectByPath(std::string_view path) const;

    // ---- internals used by SceneObject/Component --------------------------------------
    void RequestDestroy(Object* obj);
    void RequestDestroy(SceneObject* obj, float delay);
    void ScheduleInvoke(Component* c, const std::string& name, float delay, float period);
    void CancelInvoke(const Component* c, const std::string* name);
    bool IsInvoking(const Component* c, const std::string* name) const;
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutines(const Component* owner, const RoutineState* only = nullptr);

    // Lifecycle bookkeeping (called by SceneObject/Component).
    void ComponentAttached(Component* c);
    void UpdateComponentState(Component* c);  // run create/enable/disable as flags dictate
    void ComponentFreed(Component* c);
    // Carries out pending destroy requests now (a replacing scene load).
    void RunPendingDestroysForLoad() { ProcessDestroyQueue(); }
    // True while a frame's phases run (up to the end-of-frame destruction).
    bool InFrame() const { return mInFrame; }

private:
    struct Invocation {
        Handle<Component> target;
        std::string name;
        double due;
        float period;  // < 0: once
        bool cancelled = false;
    };
    struct RunningRoutine {
        Handle<Component> owner;
        Routine::Handle handle;
        std::shared_ptr<RoutineState> state;
    };
    struct Message {
        std::string object, method, arg;
    };

    void Resume(RunningRoutine& r);
    void RunPendingStarts();
    void RunInvocations();
    void RunRoutines(bool endOfFrame);
    void ProcessDestroyQueue();
    void DisableForDestroy(Component* c);
    void FreeComponent(Component* c);
    void DeliverMessages();
    void RunPhase(int phase);
    template <class F>
    void RunSystems(FramePhase phase, F&& hook);
    void AddToPhases(Component* c);
    void RemoveFromPhases(Component* c);

    EngineConfig mConfig;
    TimeState mTime;
    FrameTimes mFrame, mLastFrame;
    std::unique_ptr<SceneHost> mScenes;
    std::vector<std::unique_ptr<EngineSystem>> mSystems;
    std::unordered_map<std::type_index, EngineSystem*> mSystemByType;

    std::vector<Component*> mAllComponents;  // every live component
    struct TypeBucket {
        std::vector<Component*> items;
    };
    std::vector<std::unique_ptr<TypeBucket>> mBuckets;
    std::unordered_map<std::type_index, int> mBucketByType;
    // Per looked-up type: for each bucket, unknown (0), a match (1) or not (-1).
    mutable std::unordered_map<std::type_index, std::vector<signed char>> mTypeMatches;

    // Calls fn(T*) for live components that are a T until fn returns false.
    template <class T, class F>
    void ForEachOfType(F&& fn) const {
        auto& verdicts = mTypeMatches[std::type_index(typeid(T))];
        verdicts.resize(mBuckets.size(), 0);
        for (size_t b = 0; b < mBuckets.size(); ++b) {
            const auto& items = mBuckets[b]->items;
            if (items.empty()) continue;
            if (verdicts[b] == 0) verdicts[b] = dynamic_cast<T*>(items[0]) ? 1 : -1;
            if (verdicts[b] < 0) continue;
            for (size_t i = 0; i < items.size(); ++i) {
                Component* c = items[i];
                if (c->IsDestroyRequested()) continue;
                T* t;
                if constexpr (std::is_base_of_v<Component, T>)
                    t = static_cast<T*>(c);
                else
                    t = dynamic_cast<T*>(c);
                if (!fn(t)) return;
            }
        }
    }
    std::vector<Component*> mRunning;    // created, enabled, active in hierarchy
    std::vector<Component*> mPhases[3];  // running components that use each phase
    std::vector<Component*> mScratch;
    std::vector<Handle<Component>> mPendingStart;
    std::vector<Invocation> mInvocations;
    std::vector<RunningRoutine> mRoutines;
    std::vector<Handle<Object>> mDestroyQueue;
    std::vector<std::pair<double, Handle<SceneObject>>> mTimedDestroy;

    std::mutex mMessageMutex;
    std::vector<Message> mMessages;
    bool mHasFocus = true;
    bool mFocusReported = false;
    bool mInBackground = false;
    bool mResumed = false;  // the next frame's real time is the time spent away
    bool mQuitRequested = false;
    bool mInFrame = false;
    Engine* mPrevious = nullptr;
};

}  // namespace eng
