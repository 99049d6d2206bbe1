#pragma once
// A behaviour attached to a scene object. The engine calls its lifecycle in this order:
// OnCreate (when added, or when its object first becomes active), OnEnable, OnStart (once,
// before the first update), then each frame OnPhysicsStep (per fixed step), OnUpdate and
// OnLateUpdate while enabled and active; OnDisable and OnDestroy at the end. Focus changes
// and quit reach every live component.
//
// Components are owned by their object. Refer to them from elsewhere with Handle<T>.

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {

class FieldVisitor;  // engine/core/Reflect.h, where a component lists its fields
class SceneObject;
struct Contact;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    // The registered type name ("Camera", "StoneScene"), used by files, dumps and messages.
    virtual const char* TypeName() const = 0;

    SceneObject* Owner() const { return mOwner; }
    const std::string& Name() const;

    // Own enabled flag; the component runs when enabled and its object is active in hierarchy.
    bool Enabled() const { return mEnabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Declares the fields that files set, clones copy and dumps show. Call the base first.
    virtual void Reflect(FieldVisitor&) {}
    // Adds run-time state to a scene dump (a label its text, a body its kinematic flag).
    virtual void DumpState(nlohmann::json&) const {}

    // ---- methods by name --------------------------------------------------------------
    // Registers a method that Invoke, InvokeRepeating and native messages can reach.
    void RegisterMethod(std::string name, std::function<void()> fn);
    void RegisterMethod(std::string name, std::function<void(const std::string&)> fn);
    bool HasMethod(std::string_view name) const;
    // Calls a registered method now; false when there is none of that name.
    bool CallMethod(std::string_view name, const std::string& arg = {});

    // Calls the named method once after `delay` seconds of game time.
    void Invoke(const std::string& name, float delay);
    // Calls the named method after `delay`, then every `period` seconds of game time.
    void InvokeRepeating(const std::string& name, float delay, float period);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;
    bool IsInvoking() const;

    // ---- routines --------------------------------------------------------------------
    // Starts a routine owned by this component: it stops when the component is destroyed
    // or its object becomes inactive. The first step runs inside this call.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    // The base versions mark the phase unused so the engine stops calling it; overrides
    // never call them.
    virtual void OnPhysicsStep() { mPhaseUnused[0] = true; }
    virtual void OnUpdate() { mPhaseUnused[1] = true; }
    virtual void OnLateUpdate() { mPhaseUnused[2] = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnFocusChanged(bool /*hasFocus*/) {}
    virtual void OnQuit() {}
    // A rigid contact began with another collider (see engine/physics).
    virtual void OnContactBegin(const Contact&) {}

private:
    friend class Engine;
    friend class SceneObject;
    friend class ComponentAccess;

    struct Method {
        std::function<void()> plain;
        std::function<void(const std::string&)> withArg;
    };

    SceneObject* mOwner = nullptr;
    bool mEnabled = true;
    bool mCreated = false;
    bool mStarted = false;
    bool mFreed = false;                  // OnDestroy ran and the engine forgot it
    bool mEnableCalled = false;           // OnEnable ran without a matching OnDisable yet
    int mActiveIndex = -1;                // slot in the engine's list of running components
    int mAllIndex = -1;                   // slot in the engine's list of live components
    int mBucket = -1, mBucketIndex = -1;  // the engine's bucket of this concrete type, and slot
    int mPhaseIndex[3] = {-1, -1, -1};    // slots in the per-phase lists (physics, update, late)
    bool mPhaseUnused[3] = {false, false, false};
    std::unordered_map<std::string, Method> mMethods;
};

// Lets engine modules (physics, UI) reach the protected lifecycle of components.
class ComponentAccess {
public:
    static void ContactBegin(Component& c, const Contact& contact) { c.OnContactBegin(contact); }
};

}  // namespace eng

// Declares the type name of a component class; pair it with ENG_REGISTER_COMPONENT in a .cpp.
#define ENG_COMPONENT(Type)                                \
public:                                                    \
    static constexpr const char* STATIC_TYPE_NAME = #Type; \
    const char* TypeName() const override {                \
        return STATIC_TYPE_NAME;                           \
    }

#define ENG_COMPONENT_CONCAT_(a, b) a##b
#define ENG_COMPONENT_CONCAT(a, b) ENG_COMPONENT_CONCAT_(a, b)
// Registers a component type so that files and AddComponent("Name") can create it.
#define ENG_REGISTER_COMPONENT(Type)                                    \
    static const bool ENG_COMPONENT_CONCAT(sRegistered_, __COUNTER__) = \
        ::eng::ComponentRegistry::Register<Type>(Type::STATIC_TYPE_NAME)
