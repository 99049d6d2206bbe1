#pragma once
// Base of everything the engine owns (scene objects, components) and the checked handle
// through which everyone else refers to them. A handle reads as absent once its target is
// destroyed, so gameplay never keeps a pointer that can dangle across frames.

#include <cstdint>
#include <memory>

namespace eng {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // A process-wide unique id, stable for the object's life (used in dumps and as a key).
    uint64_t InstanceId() const { return mInstanceId; }

    // True from the destroy request until the end of the frame in which it is carried out.
    bool IsDestroyRequested() const { return mDestroyRequested; }

    // Shared cell that points at this object until it is gone; handles copy it.
    const std::shared_ptr<Object*>& Cell() const { return mCell; }

protected:
    friend class Engine;
    friend class SceneObject;
    bool mDestroyRequested = false;

private:
    uint64_t mInstanceId;
    std::shared_ptr<Object*> mCell;
};

// Checked reference to an engine object of type T (a scene object or a component).
// Copyable; absent when default-made or once the target was destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {
        if (target) mCell = static_cast<const Object*>(target)->Cell();
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& other) : mCell(other.RawCell()) {}

    // The target, or nullptr when absent.
    T* Get() const { return (mCell && *mCell) ? static_cast<T*>(*mCell) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    void Reset() { mCell.reset(); }

    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

    const std::shared_ptr<Object*>& RawCell() const { return mCell; }

private:
    std::shared_ptr<Object*> mCell;
};

}  // namespace eng
