#pragma once
// AssetRef<T>: a component field naming a render resource (Mesh, Material, Texture2D) by
// path. Files set the path; the resource is resolved on first Get() through T::Find, so
// "Builtin/Cube" and paths of meshes made in code work too. Assigning a live resource keeps
// its registered path, so clones and scene dumps refer to the same resource.

#include <memory>
#include <string>

#include "engine/core/Reflect.h"

namespace eng {

template <class T>
class AssetRef : public ResourceRefBase {
public:
    AssetRef() = default;
    AssetRef(std::string path) { mPath = std::move(path); }

    const char* KindName() const override { return T::KIND_NAME; }
    void SetPath(std::string path) override {
        if (path != mPath) mResolved = false, mValue.reset();
        mPath = std::move(path);
    }
    // The resource, or nullptr when the path is empty or names nothing (logged once).
    std::shared_ptr<T> Get() const {
        if (!mResolved) {
            mResolved = true;
            mValue = mPath.empty() ? nullptr : T::Find(mPath);
        }
        return mValue;
    }
    void Set(std::shared_ptr<T> value) {
        mPath = value ? (value->ResourcePath().empty() ? T::Register(value) : value->ResourcePath())
                      : std::string();
        mValue = std::move(value);
        mResolved = true;
    }
    explicit operator bool() const { return Get() != nullptr; }

private:
    mutable std::shared_ptr<T> mValue;
    mutable bool mResolved = false;
};

}  // namespace eng
