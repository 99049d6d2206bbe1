#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <typeinfo>

#include "engine/core/Log.h"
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
    for (auto& s : mSystems) s->OnShutdown();
    for (auto it = mSystems.rbegin(); it != mSystems.rend(); ++it) it->reset();
    mSystems.clear();
    tCurrent = (prev == this) ? mPrevious : prev;
}

Engine& Engine::Current() {
    ENG_ASSERT(tCurrent != nullptr, "no engine exists: create an eng::Engine first");
    return *tCurrent;
}

bool Engine::HasCurrent() {
    return tCurrent != nullptr;
}

// ---- lifecycle bookkeeping -------------------------------------------------------------

void Engine::ComponentAttached(Component* c) {
    c->mAllIndex = int(mAllComponents.size());
    mAllComponents.push_back(c);
    auto type = std::type_index(typeid(*c));
    auto it = mBucketByType.find(type);
    if (it == mBucketByType.end()) {
        // Bucket numbers are stable: buckets are only ever added.
        mBuckets.push_back(std::make_unique<TypeBucket>());
        it = mBucketByType.emplace(type, int(mBuckets.size()) - 1).first;
    }
    c->mBucket = it->second;
    TypeBucket* bucket = mBuckets[c->mBucket].get();
    c->mBucketIndex = int(bucket->items.size());
    bucket->items.push_back(c);
}

void Engine::UpdateComponentState(Component* c) {
    SceneObject* o = c->mOwner;
    if (!o || c->mDestroyRequested) return;
    if (o->ActiveInHierarchy() && !c->mCreated) {
        c->mCreated = true;
        c->OnCreate();
    }
    bool shouldRun = c->mCreated && c->mEnabled && o->ActiveInHierarchy() && !c->mDestroyRequested;
    if (shouldRun && !c->mEnableCalled) {
        c->mEnableCalled = true;
        c->mActiveIndex = int(mRunning.size());
        mRunning.push_back(c);
        AddToPhases(c);
        if (!c->mStarted) mPendingStart.emplace_back(c);
        c->OnEnable();
    } else if (!shouldRun && c->mEnableCalled) {
        c->mEnableCalled = false;
        int idx = c->mActiveIndex;
        if (idx >= 0) {
            mRunning[idx] = mRunning.back();
            mRunning[idx]->mActiveIndex = idx;
            mRunning.pop_back();
            c->mActiveIndex = -1;
        }
        RemoveFromPhases(c);
        if (!o->ActiveInHierarchy()) StopRoutines(c);
        c->OnDisable();
    }
}

void Engine::ComponentFreed(Component* c) {
    if (int idx = c->mAllIndex; idx >= 0) {
        mAllComponents[idx] = mAllComponents.back();
        mAllComponents[idx]->mAllIndex = idx;
        mAllComponents.pop_back();
        c->mAllIndex = -1;
    }
    if (c->mBucket >= 0) {
        auto& items = mBuckets[c->mBucket]->items;
        int idx = c->mBucketIndex;
        items[idx] = items.back();
        items[idx]->mBucketIndex = idx;
        items.pop_back();
        c->mBucket = c->mBucketIndex = -1;
    }
    if (c->mActiveIndex >= 0) {
        int idx = c->mActiveIndex;
        mRunning[idx] = mRunning.back();
        mRunning[idx]->mActiveIndex = idx;
        mRunning.pop_back();
        c->mActiveIndex = -1;
    }
    RemoveFromPhases(c);
}

void Engine::AddToPhases(Component* c) {
    for (int p = 0; p < 3; ++p) {
        if (c->mPhaseUnused[p] || c->mPhaseIndex[p] >= 0) continue;
        c->mPhaseIndex[p] = int(mPhases[p].size());
        mPhases[p].push_back(c);
    }
}

void Engine::RemoveFromPhases(Component* c) {
    for (int p = 0; p < 3; ++p) {
        int idx = c->mPhaseIndex[p];
        if (idx < 0) continue;
        auto& list = mPhases[p];
        list[idx] = list.back();
        list[idx]->mPhaseIndex[p] = idx;
        list.pop_back();
        c->mPhaseIndex[p] = -1;
    }
}

void Engine::RunPhase(int phase) {
    mScratch = mPhases[phase];
    for (Component* c : mScratch) {
        // Disabled, deactivated or destroyed earlier in this pass: skip.
        if (c->mPhaseIndex[phase] < 0 || c->mDestroyRequested) continue;
        switch (phase) {
            case 0:
                c->OnPhysicsStep();
                break;
            case 1:
                c->OnUpdate();
                break;
            default:
                c->OnLateUpdate();
                break;
        }
        if (c->mPhaseUnused[phase] && c->mPhaseIndex[phase] >= 0) {
            int idx = c->mPhaseIndex[phase];
            auto& list = mPhases[phase];
            list[idx] = list.back();
            list[idx]->mPhaseIndex[phase] = idx;
            list.pop_back();
            c->mPhaseIndex[phase] = -1;
        }
    }
}

void Engine::RunPendingStarts() {
    // Starting may enable more components; run until none is pending.
    while (!mPendingStart.empty()) {
        auto pending = std::move(mPendingStart);
        mPendingStart.clear();
        for (auto& h : pending) {
            Component* c = h.Get();
            if (!c || c->mStarted || c->mActiveIndex < 0 || c->mDestroyRequested) continue;
            c->mStarted = true;
            c->OnStart();
        }
    }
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
        auto t0 = std::chrono::steady_clock::now();
        hook(*s);
        mFrame.Move(as, SecondsSince(t0));
    }
}

const char* FramePhaseName(FramePhase p) {
    static const char* const names[] = {"input", "physics", "update", "ui", "render", "present"};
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
    if (mScenes->ProcessLoads())
        RunSystems(FramePhase::Update, [](EngineSystem& s) { s.OnScenesLoaded(); });
    ProcessDestroyQueue();
    phase(FramePhase::Update);
    mFrame.frame = SecondsSince(frameStart);
    mLastFrame = mFrame;
    ++t.frameCount;
    tCurrent = prev ? prev : this;
}

void Engine::Advance(double seconds, double frameDt) {
    double end = mTime.realtime + seconds - 1e-9;
    while (mTime.realtime < end && !mQuitRequested) Step(frameDt);
}

// ---- invocations by name ---------------------------------------------------------------

void Engine::ScheduleInvoke(Component* c, const std::string& name, float delay, float period) {
    if (!c->HasMethod(name)) {
        Log::Warn("Invoke: '{}' has no method named '{}'", c->Name(), name);
        return;
    }
    mInvocations.push_back(
        {Handle<Component>(c), name, mTime.time + std::max(0.0f, delay), period});
}

void Engine::CancelInvoke(const Component* c, const std::string* name) {
    for (auto& inv : mInvocations)
        if (inv.target.Get() == c && (!name || inv.name == *name)) inv.cancelled = true;
}

bool Engine::IsInvoking(const Component* c, const std::string* name) const {
    for (auto& inv : mInvocations)
        if (!inv.cancelled && inv.target.Get() == c && (!name || inv.name == *name)) return true;
    return false;
}

void Engine::RunInvocations() {
    double now = mTime.time;
    // New invocations scheduled by callbacks wait for the next frame.
    size_t count = mInvocations.size();
    for (size_t i = 0; i < count; ++i) {
        auto& inv = mInvocations[i];
        if (inv.cancelled || inv.due > now) continue;
        Component* c = inv.target.Get();
        if (!c) {
            inv.cancelled = true;
            continue;
        }
        if (inv.period >= 0)
            inv.due += std::max(inv.period, 1e-4f);
        else
            inv.cancelled = true;
        std::string name = inv.name;  // the vector may grow during the call
        c->CallMethod(name);
    }
    mInvocations.erase(std::remove_if(mInvocations.begin(), mInvocations.end(),
                                      [](const Invocation& i) { return i.cancelled || !i.target; }),
                       mInvocations.end());
}

// ---- routines ----------------------------------------------------------------------------

RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
    auto h = routine.Release();
    if (!h) return {};
    auto state = h.promise().state;
    mRoutines.push_back({Handle<Component>(owner), h, state});
    // The first step runs now, inside the call.
    size_t index = mRoutines.size() - 1;
    RunningRoutine r = mRoutines[index];
    Resume(r);
    return RoutineHandle(state);
}

void Engine::Resume(RunningRoutine& r) {
    r.state->wait = WaitKind::None;
    r.handle.resume();
}

void Engine::StopRoutines(const Component* owner, const RoutineState* only) {
    for (auto& r : mRoutines)
        if (r.owner.Get() == owner && (!only || r.state.get() == only)) r.state->stopped = true;
}

void Engine::RunRoutines(bool endOfFrame) {
    size_t count = mRoutines.size();
    for (size_t i = 0; i < count; ++i) {
        RunningRoutine r = mRoutines[i];
        auto& st = *r.state;
        if (st.done || st.stopped || !r.owner) continue;
        bool ready = false;
        switch (st.wait) {
            case WaitKind::EndOfFrame:
                ready = endOfFrame;
                break;
            case WaitKind::NextFrame:
                ready = !endOfFrame;
                break;
            case WaitKind::GameTime:
                ready = !endOfFrame && mTime.time >= st.until - 1e-9;
                break;
            case WaitKind::RealTime:
                ready = !endOfFrame && mTime.realtime >= st.until - 1e-9;
                break;
            case WaitKind::Predicate:
                ready = !endOfFrame && (!st.predicate || st.predicate());
                break;
            case WaitKind::None:
                ready = false;
                break;
        }
        if (ready) Resume(r);
    }
    // Drop finished, stopped and orphaned routines.
    for (size_t i = 0; i < mRoutines.size();) {
        auto& r = mRoutines[i];
        if (r.state->done || r.state->stopped || !r.owner) {
            r.state->stopped = r.state->stopped || !r.state->done;
            r.handle.destroy();
            mRoutines.erase(mRoutines.begin() + i);
        } else {
            ++i;
        }
    }
}

// ---- destruction ---------------------------------------------------------------------------

void Engine::RequestDestroy(Object* obj) {
    if (!obj || obj->mDestroyRequested) return;
    obj->mDestroyRequested = true;
    mDestroyQueue.emplace_back(obj);
}

void Engine::RequestDestroy(SceneObject* obj, float delay) {
    if (delay <= 0) {
        RequestDestroy(obj);
        return;
    }
    mTimedDestroy.emplace_back(mTime.time + delay, Handle<SceneObject>(obj));
}

namespace {
void CollectSubtree(SceneObject* o, std::vector<SceneObject*>& out) {
    out.push_back(o);
    for (size_t i = 0; i < o->ChildCount(); ++i) CollectSubtree(o->Child(i), out);
}
}  // namespace

void Engine::DisableForDestroy(Component* c) {
    c->mDestroyRequested = true;
    if (c->mEnableCalled) {
        c->mEnableCalled = false;
        c->OnDisable();
    }
}

void Engine::FreeComponent(Component* c) {
    if (c->mFreed) return;
    c->mFreed = true;
    DisableForDestroy(c);
    StopRoutines(c);
    CancelInvoke(c, nullptr);
    if (c->mCreated) c->OnDestroy();
    ComponentFreed(c);
}

void Engine::ProcessDestroyQueue() {
    while (!mDestroyQueue.empty()) {
        auto queue = std::move(mDestroyQueue);
        mDestroyQueue.clear();
        for (auto& h : queue) {
            Object* target = h.Get();
            if (!target) continue;
            if (auto* obj = dynamic_cast<SceneObject*>(target)) {
                // Handlers may add components or children to the dying tree: walk it again
                // until nothing new turns up, so every component is unregistered before the
                // memory goes. Index loops, because a handler may grow the lists.
                std::vector<SceneObject*> subtree;
                for (bool found = true; found;) {
                    found = false;
                    subtree.clear();
                    CollectSubtree(obj, subtree);
                    for (SceneObject* o : subtree)
                        for (size_t i = 0; i < o->mComponents.size(); ++i)
                            if (!o->mComponents[i]->mFreed) {
                                DisableForDestroy(o->mComponents[i].get());
                                found = true;
                            }
                    for (SceneObject* o : subtree) {
                        o->mDestroyRequested = true;
                        for (size_t i = 0; i < o->mComponents.size(); ++i)
                            FreeComponent(o->mComponents[i].get());
                    }
                }
                for (SceneObject* o : subtree)
                    for (auto& s : mSystems) s->OnObjectFreed(*o);
                // Free it: the owning vector releases the object and its subtree.
                auto owned = obj->DetachFromParent();
                owned.reset();
            } else if (auto* comp = dynamic_cast<Component*>(target)) {
                FreeComponent(comp);
                SceneObject* owner = comp->mOwner;
                auto& list = owner->mComponents;
                auto it = std::find_if(list.begin(), list.end(),
                                       [comp](auto& c) { return c.get() == comp; });
                if (it != list.end()) list.erase(it);
            }
        }
    }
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
    std::string_view first = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (Scene* s : mScenes->LoadedScenes())
        for (size_t i = 0; i < s->RootCount(); ++i) {
            SceneObject* r = s->Root(i);
            if (r->Name() != first) continue;
            SceneObject* o = rest.empty() ? r : r->Find(rest);
            if (o) return o;
        }
    return nullptr;
}

}  // namespace eng
