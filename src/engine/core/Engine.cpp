// The engine's life and frame: start and shutdown, the frame's phases in their order, native
// messages, focus, background and quit, and looking objects up by name. The components' life
// cycle is in EngineObjects.cpp, invocations by name and routines in EngineRoutines.cpp.
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/core/Scene.h"

namespace eng {
namespace {
Engine* tCurrent = nullptr;  // the game's engine; worker threads post through a pointer they keep
EngineParts sParts;          // installed by the program's start-up
}  // namespace

void SetEngineParts(const EngineParts& parts) {
    sParts = parts;
}

bool EnginePartsInstalled() {
    return sParts.start != nullptr;
}

std::vector<std::pair<std::type_index, SystemRegistry::Factory>>& SystemRegistry::Factories() {
    // A function-local static exists from the first call on, so registrations made by static
    // initialisers in other source files work in whatever order those run.
    static std::vector<std::pair<std::type_index, Factory>> f;
    return f;
}

Engine::Engine(EngineConfig config) : mConfig(std::move(config)) {
    mPrevious = tCurrent;
    tCurrent = this;
    ENG_ASSERT(sParts.start != nullptr,
               "no engine parts: call eng::InstallEngineParts() (engine/runner/EngineParts.h) "
               "at start-up, before the first engine");
    mScenes = sParts.start(*this);
    for (auto& [type, factory] : SystemRegistry::Factories()) {
        auto sys = factory(*this);
        mSystemByType[type] = sys.get();
        mSystems.push_back(std::move(sys));
    }
    // One stated order (docs/architecture.md): two systems of one priority would run in the
    // order the linker happened to place their files.
    std::stable_sort(mSystems.begin(), mSystems.end(),
                     [](auto& a, auto& b) { return a->Priority() < b->Priority(); });
    for (size_t i = 1; i < mSystems.size(); ++i) {
        // References first: typeid of a call's result is an evaluated expression (clang warns).
        const auto& before = *mSystems[i - 1];
        const auto& after = *mSystems[i];
        if (before.Priority() == after.Priority())
            Log::Error("Engine: systems {} and {} share priority {}; give each its own",
                       typeid(before).name(), typeid(after).name(), after.Priority());
    }
}

Engine::~Engine() {
    // Handlers run during teardown may call Engine::Current(), so this engine must be current
    // until its systems are gone.
    Engine* prev = tCurrent;
    tCurrent = this;
    // Destroy every object through the normal path while systems still exist, so that
    // components run OnDestroy and unregister from physics, audio and the renderer.
    for (Scene* s : mScenes->LoadedScenes())
        for (SceneObject* r : s->Roots()) RequestDestroy(r);
    ProcessDestroyQueue();
    mScenes.reset();
    // Routine frames may hold things that reach systems when they go: free them first.
    for (auto& r : mRoutines)
        if (r.handle) r.handle.destroy();
    mRoutines.clear();
    // Every system gets OnShutdown while all the others still exist; only then are they destroyed,
    // last in priority order first.
    for (auto& s : mSystems) s->OnShutdown();
    for (auto it = mSystems.rbegin(); it != mSystems.rend(); ++it) it->reset();
    mSystems.clear();
    // If another engine was current, it stays so. If A was made before B and B is current,
    // destroying B makes A current again.
    tCurrent = (prev == this) ? mPrevious : prev;
}

Engine& Engine::Current() {
    ENG_ASSERT(tCurrent != nullptr, "no engine exists: create an eng::Engine first");
    return *tCurrent;
}

bool Engine::HasCurrent() {
    return tCurrent != nullptr;
}

// ---- frame -------------------------------------------------------------------------------

template <class F>
void Engine::RunSystems(FramePhase phase, F&& hook) {
    for (auto& s : mSystems) {
        FramePhase as = s->TimedAs(phase);
        if (as == phase) {
            hook(*s);
            continue;
        }
        // Timed separately only when the system wants its hook counted under another phase.
        auto t0 = std::chrono::steady_clock::now();
        hook(*s);
        mFrame.Move(as, SecondsSince(t0));
    }
}

const char* FramePhaseName(FramePhase p) {
    static const char* const names[] = {"input", "physics", "update", "ui", "render", "present"};
    // Indexed by the enum's value, so the strings must stay in the enum's order.
    return names[size_t(p)];
}

void Engine::Step(double realDt) {
    Engine* prev = tCurrent;
    tCurrent = this;
    TimeState& t = mTime;
    if (mInBackground) {
        realDt = 0;
    } else if (mResumed) {
        realDt = std::min(realDt, 1.0 / 60.0);
        mResumed = false;
    }
    t.unscaledDeltaTime = float(realDt);
    t.realtime += realDt;
    float dt = std::min(float(realDt), t.maximumDeltaTime) * t.timeScale;
    t.deltaTime = dt;
    t.time += dt;

    using clock = std::chrono::steady_clock;
    mFrame = {};
    auto frameStart = clock::now();
    auto mark = frameStart;
    // Closes the phase timed so far and opens `next`.
    auto phase = [&](FramePhase next) {
        auto now = clock::now();
        mFrame[mFrame.current] += std::chrono::duration<double>(now - mark).count();
        mark = now;
        mFrame.current = next;
    };

    mInFrame = true;
    mFrame.current = FramePhase::Input;
    DeliverMessages();
    RunSystems(FramePhase::Input, [](EngineSystem& s) { s.OnPollDevices(); });
    if (sParts.beginFrame) sParts.beginFrame();
    RunSystems(FramePhase::Input, [](EngineSystem& s) { s.OnFrameBegin(); });
    phase(FramePhase::Update);
    RunPendingStarts();

    // Physics steps catch up with game time at the fixed step.
    phase(FramePhase::Physics);
    while (t.fixedTime + t.fixedDeltaTime <= t.time + 1e-9) {
        t.fixedTime += t.fixedDeltaTime;
        t.inPhysicsStep = true;
        float saved = t.deltaTime;
        t.deltaTime = t.fixedDeltaTime;
        RunPendingStarts();
        RunPhase(0);
        float step = t.fixedDeltaTime;
        RunSystems(FramePhase::Physics, [step](EngineSystem& s) { s.OnPhysicsStep(step); });
        t.deltaTime = saved;
        t.inPhysicsStep = false;
    }

    phase(FramePhase::Update);
    RunPendingStarts();
    RunPhase(1);
    RunInvocations();
    RunRoutines(false);
    RunSystems(FramePhase::Update, [](EngineSystem& s) { s.OnAfterUpdate(); });
    RunPhase(2);
    RunSystems(FramePhase::Update, [](EngineSystem& s) { s.OnLateUpdate(); });
    phase(FramePhase::Render);
    RunSystems(FramePhase::Render, [](EngineSystem& s) { s.OnRender(); });
    phase(FramePhase::Update);
    RunRoutines(true);
    RunSystems(FramePhase::Update, [](EngineSystem& s) { s.OnEndOfFrame(); });

    // Timed destroys that are due: request them, then drop them in one pass.
    double now = t.time;
    for (auto& [due, h] : mTimedDestroy)
        if (due <= now)
            if (auto* o = h.Get()) RequestDestroy(o);
    mTimedDestroy.erase(std::remove_if(mTimedDestroy.begin(), mTimedDestroy.end(),
                                       [now](auto& e) { return e.first <= now; }),
                        mTimedDestroy.end());
    ProcessDestroyQueue();
    mInFrame = false;
    const bool loaded = mScenes->ProcessLoads();
    if (loaded) RunSystems(FramePhase::Update, [](EngineSystem& s) { s.OnScenesLoaded(); });
    ProcessDestroyQueue();
    // What the load read and built from, and the scene it replaced, are freed by now: their
    // pages go back under the loading cover instead of staying in the allocator's heaps.
    if (loaded) ReturnFreedMemory();
    phase(FramePhase::Update);
    mFrame.frame = SecondsSince(frameStart);
    mLastFrame = mFrame;
    ++t.frameCount;
    tCurrent = prev ? prev : this;
}

void Engine::Advance(double seconds, double frameDt) {
    // Without the small margin, rounding in the summed frames could cost an extra one. A span that
    // is no multiple of the frame overshoots: 0.05 s at 0.02 takes three frames. frameDt must be
    // positive for the loop to advance.
    double end = mTime.realtime + seconds - 1e-9;
    while (mTime.realtime < end && !mQuitRequested) Step(frameDt);
}

// ---- messages, focus, quit -------------------------------------------------------------

void Engine::PostMessage(std::string objectName, std::string method, std::string arg) {
    std::lock_guard lock(mMessageMutex);
    mMessages.push_back({std::move(objectName), std::move(method), std::move(arg)});
}

void Engine::DeliverMessages() {
    std::vector<Message> msgs;
    {
        std::lock_guard lock(mMessageMutex);
        // Delivery happens outside the lock, because a handler may post again and would otherwise
        // block on the mutex its own thread holds. Such a message waits for the next frame.
        msgs.swap(mMessages);
    }
    for (auto& m : msgs) {
        if (onMessageDelivered) onMessageDelivered(m.object, m.method, m.arg);
        SceneObject* target = FindObject(m.object);
        if (!target) {
            Log::Warn("native message {}.{}: no active object named '{}'", m.object, m.method,
                      m.object);
            continue;
        }
        bool handled = false;
        // Every component with the method receives the message, even a disabled one; the index
        // loop allows handlers to add components.
        for (size_t i = 0; i < target->mComponents.size(); ++i)
            handled |= target->mComponents[i]->CallMethod(m.method, m.arg);
        if (!handled)
            Log::Warn("native message {}.{}: no component has that method", m.object, m.method);
    }
}

void Engine::SetFocus(bool hasFocus) {
    if (mFocusReported && hasFocus == mHasFocus) return;
    mFocusReported = true;
    mHasFocus = hasFocus;
    std::vector<Handle<Component>> all(mAllComponents.begin(), mAllComponents.end());
    for (auto& h : all)
        if (Component* c = h.Get(); c && c->mCreated && !c->mDestroyRequested)
            c->OnFocusChanged(hasFocus);
}

void Engine::SetBackground(bool inBackground) {
    if (inBackground == mInBackground) return;
    Engine* prev = tCurrent;
    tCurrent = this;
    if (inBackground) {
        // Components hear of the focus loss first (the reminders are scheduled, and what
        // they store is then saved with the rest).
        SetFocus(false);
        mInBackground = true;
        for (auto& s : mSystems) s->OnBackground(true);
    } else {
        mInBackground = false;
        mResumed = true;
        for (auto& s : mSystems) s->OnBackground(false);
        SetFocus(true);
    }
    tCurrent = prev;
}

void Engine::LowMemory() {
    Engine* prev = tCurrent;
    tCurrent = this;
    mScenes->ReleaseUnusedResources();
    for (auto& s : mSystems) s->OnLowMemory();
    tCurrent = prev;
}

void Engine::Quit() {
    if (mQuitRequested) return;
    // Set before the callbacks, so calling Quit from OnQuit does nothing.
    mQuitRequested = true;
    std::vector<Handle<Component>> all(mAllComponents.begin(), mAllComponents.end());
    for (auto& h : all)
        if (Component* c = h.Get(); c && c->mCreated && !c->mDestroyRequested) c->OnQuit();
}

// ---- lookups -------------------------------------------------------------------------------

SceneObject* Engine::FindObject(std::string_view name) const {
    if (name.find('/') != std::string_view::npos) {
        SceneObject* o = FindObjectByPath(name);
        return o && o->ActiveInHierarchy() ? o : nullptr;
    }
    for (Scene* s : mScenes->LoadedScenes()) {
        SceneObject* found = nullptr;
        for (size_t i = 0; i < s->RootCount() && !found; ++i) {
            // The visit goes through the whole tree, so the `!found` test keeps the first match
            // from being overwritten.
            s->Root(i)->VisitHierarchy([&](SceneObject& o) {
                if (!found && o.ActiveInHierarchy() && o.Name() == name) found = &o;
            });
        }
        if (found) return found;
    }
    return nullptr;
}

SceneObject* Engine::FindObjectByPath(std::string_view path) const {
    auto slash = path.find('/');
    // "Root/A/B" splits into "Root" and "A/B". Without a slash the whole path is the first segment
    // and the rest is empty, which means the root itself.
    std::string_view first = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (Scene* s : mScenes->LoadedScenes())
        for (size_t i = 0; i < s->RootCount(); ++i) {
            SceneObject* r = s->Root(i);
            if (r->Name() != first) continue;
            // Roots may share a name, so when the rest is not found under this one the search goes
            // on to the next.
            SceneObject* o = rest.empty() ? r : r->Find(rest);
            if (o) return o;
        }
    return nullptr;
}

}  // namespace eng
