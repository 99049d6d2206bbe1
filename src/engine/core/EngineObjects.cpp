// The engine's half that keeps components' life cycle: attaching, create/enable/disable as
// flags dictate, the per-phase lists of running components, and destruction at the end of the
// frame. Engine.cpp runs the frame; EngineRoutines.cpp the invocations by name and routines.
#include "engine/core/Engine.h"

#include <algorithm>

namespace eng {

// ---- lifecycle bookkeeping -------------------------------------------------------------

void Engine::ComponentAttached(Component* c) {
    // The component remembers its slot in each list it joins, so ComponentFreed can take it out
    // without searching.
    c->mAllIndex = int(mAllComponents.size());
    mAllComponents.push_back(c);
    // typeid on the dereferenced pointer gives the runtime class, so a component lands in the
    // bucket of its most derived type, not in that of a base.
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

// Brings the callbacks in line with the current flags. Each flag is set before its callback runs,
// because a callback may change state and lead back here; the nested call then finds the step
// already done.
void Engine::UpdateComponentState(Component* c) {
    SceneObject* o = c->mOwner;
    if (!o || c->mDestroyRequested) return;
    if (o->ActiveInHierarchy() && !c->mCreated) {
        c->mCreated = true;
        c->OnCreate();
    }
    // Worked out after OnCreate, which may itself have disabled the component or requested its
    // destruction.
    bool shouldRun = c->mCreated && c->mEnabled && o->ActiveInHierarchy() && !c->mDestroyRequested;
    if (shouldRun && !c->mEnableCalled) {
        c->mEnableCalled = true;
        c->mActiveIndex = int(mRunning.size());
        mRunning.push_back(c);
        AddToPhases(c);
        // A component disabled before its start and then enabled again is queued twice;
        // RunPendingStarts skips the second entry because mStarted is set by then.
        if (!c->mStarted) mPendingStart.emplace_back(c);
        c->OnEnable();
    } else if (!shouldRun && c->mEnableCalled) {
        c->mEnableCalled = false;
        int idx = c->mActiveIndex;
        if (idx >= 0) {
            // Removal by swapping with the last entry: taking A out of [A, B, C] gives [C, B], and
            // C's index becomes 0. If c is itself last, it is briefly given its own index back, so
            // the reset to -1 has to come afterwards.
            mRunning[idx] = mRunning.back();
            mRunning[idx]->mActiveIndex = idx;
            mRunning.pop_back();
            c->mActiveIndex = -1;
        }
        RemoveFromPhases(c);
        // Disabling only the component leaves its routines running; they stop when the object is
        // inactive in the hierarchy.
        if (!o->ActiveInHierarchy()) StopRoutines(c);
        c->OnDisable();
    }
}

// Takes the component out of every list that still holds it. An index of -1 means not listed, so a
// component that was never enabled, or was already removed, passes through unharmed.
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
    // Callbacks may enable or disable components, which reorders mPhases, so the pass walks a
    // copy. A component added during the pass is first called in the next one.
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
        // Once a component is marked as not using this phase it leaves the list, and AddToPhases
        // won't put it back. The index is tested again because the callback may already have
        // removed it.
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
            // A component disabled before its start is dropped here with mStarted still false, so
            // enabling it later queues it again.
            if (!c || c->mStarted || c->mActiveIndex < 0 || c->mDestroyRequested) continue;
            c->mStarted = true;
            c->OnStart();
        }
    }
}

// ---- destruction ---------------------------------------------------------------------------

void Engine::RequestDestroy(Object* obj) {
    // The flag lets an object into the queue only once, however often its destruction is
    // requested.
    if (!obj || obj->mDestroyRequested) return;
    obj->mDestroyRequested = true;
    mDestroyQueue.emplace_back(obj);
}

void Engine::RequestDestroy(SceneObject* obj, float delay) {
    if (delay <= 0) {
        RequestDestroy(obj);
        return;
    }
    // The due moment is absolute game time: a delay of 2.5 at time 10 gives 12.5. The object isn't
    // flagged yet, so it keeps running until then.
    mTimedDestroy.emplace_back(mTime.time + delay, Handle<SceneObject>(obj));
}

namespace {
// Lists parents before their children: a root A with children B and C, where B has a child D,
// gives A, B, D, C.
void CollectSubtree(SceneObject* o, std::vector<SceneObject*>& out) {
    out.push_back(o);
    for (size_t i = 0; i < o->ChildCount(); ++i) CollectSubtree(o->Child(i), out);
}
}  // namespace

// The request flag goes up first, so UpdateComponentState ignores the component from here on and
// OnDisable can't lead to a new enable. The lists are left to ComponentFreed.
void Engine::DisableForDestroy(Component* c) {
    c->mDestroyRequested = true;
    if (c->mEnableCalled) {
        c->mEnableCalled = false;
        c->OnDisable();
    }
}

// Ends a component's life without releasing its memory. mFreed is set before the callbacks, so a
// nested or repeated call does nothing.
void Engine::FreeComponent(Component* c) {
    if (c->mFreed) return;
    c->mFreed = true;
    DisableForDestroy(c);
    StopRoutines(c);
    CancelInvoke(c, nullptr);
    // A component whose object was never active had no OnCreate, so it gets no OnDestroy either.
    if (c->mCreated) c->OnDestroy();
    ComponentFreed(c);
}

void Engine::ProcessDestroyQueue() {
    // Callbacks may request more destruction; those requests form a new queue that is handled in
    // the next round.
    while (!mDestroyQueue.empty()) {
        auto queue = std::move(mDestroyQueue);
        mDestroyQueue.clear();
        for (auto& h : queue) {
            Object* target = h.Get();
            // The handle is empty when the target already went, for instance along with its parent
            // earlier in the queue.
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
                                // The whole subtree is disabled before any of it is freed, so no
                                // OnDestroy runs while a component found by this walk is still
                                // enabled.
                                DisableForDestroy(o->mComponents[i].get());
                                found = true;
                            }
                    for (SceneObject* o : subtree) {
                        o->mDestroyRequested = true;
                        for (size_t i = 0; i < o->mComponents.size(); ++i)
                            FreeComponent(o->mComponents[i].get());
                    }
                }
                // Systems are told after all components are freed but while the objects still
                // exist, so the references they get are valid.
                for (SceneObject* o : subtree)
                    for (auto& s : mSystems) s->OnObjectFreed(*o);
                // Free it: the owning vector releases the object and its subtree.
                auto owned = obj->DetachFromParent();
                owned.reset();
            } else if (auto* comp = dynamic_cast<Component*>(target)) {
                // Freed before the lookup below, since callbacks may change the owner's list; the
                // component's memory lasts until the erase.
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

}  // namespace eng
