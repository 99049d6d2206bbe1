/*
 * Wraps a checked handle so that loading and cloning code can set and read a reference through
 * RefBase without knowing its target type. AssignFromObject resolves a scene object into the
 * reference, while TargetRaw and AssignRaw carry a target from one reference to another. Reads of
 * the target go through the handle, so a destroyed one comes back as null.
 */
#pragma once
// Ref<T>: a field that refers to a scene object (T = SceneObject) or a component of type T.

#include <type_traits>

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

namespace eng {

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(T* t) : mHandle(t) {}
    Ref& operator=(T* t) {
        mHandle = Handle<T>(t);
        return *this;
    }

    T* Get() const { return mHandle.Get(); }
    T* operator->() const { return mHandle.Get(); }
    explicit operator bool() const { return mHandle.IsAlive(); }
    const Handle<T>& GetHandle() const { return mHandle; }

    bool AssignFromObject(SceneObject* obj) override {
        if (!obj) {
            mHandle.Reset();
            return true;
        }
        if constexpr (std::is_same_v<T, SceneObject>) {
            mHandle = Handle<T>(obj);
            return true;
        } else {
            // A missing component gives a null handle, so a failed assignment also clears the
            // earlier target.
            T* c = obj->GetComponent<T>();
            mHandle = Handle<T>(c);
            return c != nullptr;
        }
    }
    SceneObject* TargetObject() const override {
        if constexpr (std::is_same_v<T, SceneObject>) {
            return mHandle.Get();
        } else {
            T* c = mHandle.Get();
            return c ? c->Owner() : nullptr;
        }
    }
    Object* TargetRaw() const override { return mHandle.Get(); }
    // The cast is unchecked: o must be null or really a T, as TargetRaw of the same Ref type
    // returns.
    void AssignRaw(Object* o) override { mHandle = Handle<T>(static_cast<T*>(o)); }
    const char* TargetTypeName() const override {
        if constexpr (std::is_same_v<T, SceneObject>) {
            return "SceneObject";
        } else if constexpr (requires { T::STATIC_TYPE_NAME; }) {
            return T::STATIC_TYPE_NAME;
        } else {
            return "Component";
        }
    }

private:
    Handle<T> mHandle;
};

}  // namespace eng
