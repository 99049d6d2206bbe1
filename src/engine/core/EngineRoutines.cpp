// The engine's timed calls: invocations by name (Invoke, InvokeRepeating) and routines, run
// from the frame in Engine.cpp.
#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

// ---- invocations by name ---------------------------------------------------------------

void Engine::ScheduleInvoke(Component* c, const std::string& name, float delay, float period) {
    // An unknown name is caught when scheduling, so it is reported once and nothing is queued.
    if (!c->HasMethod(name)) {
        Log::Warn("Invoke: '{}' has no method named '{}'", c->Name(), name);
        return;
    }
    // A negative delay counts as zero, so the call is due at the current time. A negative period
    // marks a single call.
    mInvocations.push_back(
        {Handle<Component>(c), name, mTime.time + std::max(0.0f, delay), period});
}

// Only marks the entries, so a callback may cancel while RunInvocations is walking the list; that
// pass erases them at its end.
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
        // The due time moves on from its old value, not from now. With due 2.0, period 0.5 and now
        // 2.6 it becomes 2.5: one call this frame, and the missed one in the next. The minimum
        // step keeps a zero period advancing. This happens before the call, so the callback can
        // still cancel the repetition.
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
    // Release passes the coroutine to the engine, which destroys it in RunRoutines.
    auto h = routine.Release();
    if (!h) return {};
    auto state = h.promise().state;
    mRoutines.push_back({Handle<Component>(owner), h, state});
    // The first step runs now, inside the call.
    size_t index = mRoutines.size() - 1;
    // A copy, because the first step may start other routines and reallocate mRoutines.
    RunningRoutine r = mRoutines[index];
    Resume(r);
    return RoutineHandle(state);
}

void Engine::Resume(RunningRoutine& r) {
    // Cleared before resuming, so that a wait set during the step is kept. A routine left at None
    // is not resumed by RunRoutines.
    r.state->wait = WaitKind::None;
    r.handle.resume();
}

// Sets a flag instead of destroying the coroutine, since a routine may stop itself while it is
// executing.
void Engine::StopRoutines(const Component* owner, const RoutineState* only) {
    for (auto& r : mRoutines)
        if (r.owner.Get() == owner && (!only || r.state.get() == only)) r.state->stopped = true;
}

// With endOfFrame true only EndOfFrame waits can be ready; with false, all the other kinds.
// Routines started during the pass lie beyond count and wait for a later one.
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
                // The small tolerance keeps rounding in the time sums from costing an extra frame.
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
            // An orphaned routine is marked as stopped for handles that still share its state; a
            // finished one stays just done.
            r.state->stopped = r.state->stopped || !r.state->done;
            r.handle.destroy();
            mRoutines.erase(mRoutines.begin() + i);
        } else {
            ++i;
        }
    }
}

}  // namespace eng
