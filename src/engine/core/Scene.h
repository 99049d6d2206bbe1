#pragma once
// A loaded scene: a named set of top-level objects, the owner of the object trees. Scenes are
// made and owned by the scene layer's SceneManager, which loads them from files.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"

namespace eng {

class Scene {
public:
    explicit Scene(std::string name, int handle) : mName(std::move(name)), mHandle(handle) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return mName; }
    // Unique per load; two loads of the same file get different handles.
    int HandleId() const { return mHandle; }
    bool IsLoaded() const { return mLoaded; }

    size_t RootCount() const { return mRoots.size(); }
    SceneObject* Root(size_t i) const { return mRoots[i].get(); }
    std::vector<SceneObject*> Roots() const;

    // Adopts a top-level object (used by creation, parenting to null and scene moves).
    void AdoptRoot(std::unique_ptr<SceneObject> obj, int index = -1);
    std::unique_ptr<SceneObject> ReleaseRoot(SceneObject* obj);
    int RootIndex(const SceneObject* obj) const;

    template <class F>
    void VisitAll(F&& fn) {
        for (size_t i = 0; i < mRoots.size(); ++i) mRoots[i]->VisitHierarchy(fn);
    }

private:
    friend class SceneManager;
    std::string mName;
    int mHandle;
    bool mLoaded = false;
    std::vector<std::unique_ptr<SceneObject>> mRoots;
};

}  // namespace eng
