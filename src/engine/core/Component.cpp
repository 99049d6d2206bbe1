/*
 * Keeps a component's enabled flag and its table of methods callable by name, and forwards timed
 * calls and routines to the current engine, which holds their queues. Invoke passes on only a
 * name; when the call falls due, the engine comes back through CallMethod.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace eng {

Component::~Component() = default;

const std::string& Component::Name() const {
    // Name returns a reference, so the ownerless case needs a string that outlives the call.
    static const std::string empty;
    return mOwner ? mOwner->Name() : empty;
}

// Without an owner only the flag changes; the engine reads it when it next updates this
// component's state.
void Component::SetEnabled(bool enabled) {
    if (mEnabled == enabled) return;
    mEnabled = enabled;
    if (mOwner && Engine::HasCurrent()) Engine::Current().UpdateComponentState(this);
}

bool Component::IsActiveAndEnabled() const {
    return mEnabled && mOwner && mOwner->ActiveInHierarchy() && !IsDestroyRequested();
}

void Component::RegisterMethod(std::string name, std::function<void()> fn) {
    mMethods[std::move(name)].plain = std::move(fn);
}

void Component::RegisterMethod(std::string name, std::function<void(const std::string&)> fn) {
    mMethods[std::move(name)].withArg = std::move(fn);
}

bool Component::HasMethod(std::string_view name) const {
    return mMethods.find(std::string(name)) != mMethods.end();
}

bool Component::CallMethod(std::string_view name, const std::string& arg) {
    auto it = mMethods.find(std::string(name));
    if (it == mMethods.end()) return false;
    // Copy: the method may register or replace methods while it runs.
    Method m = it->second;
    // When both forms are registered under one name, the one taking an argument wins; the plain
    // one drops `arg`.
    if (m.withArg)
        m.withArg(arg);
    else if (m.plain)
        m.plain();
    return true;
}

void Component::Invoke(const std::string& name, float delay) {
    // A negative period means once; InvokeRepeating with a period of 0 still repeats.
    Engine::Current().ScheduleInvoke(this, name, delay, -1.0f);
}

void Component::InvokeRepeating(const std::string& name, float delay, float period) {
    Engine::Current().ScheduleInvoke(this, name, delay, period);
}

void Component::CancelInvoke(const std::string& name) {
    Engine::Current().CancelInvoke(this, &name);
}
void Component::CancelInvoke() {
    Engine::Current().CancelInvoke(this, nullptr);
}
bool Component::IsInvoking(const std::string& name) const {
    return Engine::Current().IsInvoking(this, &name);
}
bool Component::IsInvoking() const {
    return Engine::Current().IsInvoking(this, nullptr);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return Engine::Current().StartRoutine(this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    // An empty handle must stop here: a null state tells StopRoutines to stop every routine of
    // this component.
    if (handle.State()) Engine::Current().StopRoutines(this, handle.State().get());
}

void Component::StopAllRoutines() {
    Engine::Current().StopRoutines(this);
}

}  // namespace eng
