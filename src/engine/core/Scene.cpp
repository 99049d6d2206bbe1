/*
 * Keeps the ordered list of a scene's top-level objects, passing ownership in through AdoptRoot
 * and out through ReleaseRoot.
 */
#include "engine/core/Scene.h"

#include <algorithm>

namespace eng {

Scene::~Scene() = default;

std::vector<SceneObject*> Scene::Roots() const {
    std::vector<SceneObject*> out;
    out.reserve(mRoots.size());
    for (auto& r : mRoots) out.push_back(r.get());
    return out;
}

void Scene::AdoptRoot(std::unique_ptr<SceneObject> obj, int index) {
    SceneObject* raw = obj.get();
    raw->mParent = nullptr;
    // The scene pointer and the list entry must be in place before RecomputeActive, whose
    // component updates may run callbacks.
    raw->SetSceneRecursive(this);
    if (index < 0 || index >= int(mRoots.size()))
        mRoots.push_back(std::move(obj));
    else
        mRoots.insert(mRoots.begin() + index, std::move(obj));
    raw->MarkTransformDirty();
    raw->RecomputeActive(true);
}

// Returns null if obj is not a root here. A released object keeps its old scene pointer until it
// is adopted again.
std::unique_ptr<SceneObject> Scene::ReleaseRoot(SceneObject* obj) {
    auto it = std::find_if(mRoots.begin(), mRoots.end(), [obj](auto& r) { return r.get() == obj; });
    if (it == mRoots.end()) return nullptr;
    auto out = std::move(*it);
    mRoots.erase(it);
    return out;
}

int Scene::RootIndex(const SceneObject* obj) const {
    for (size_t i = 0; i < mRoots.size(); ++i)
        if (mRoots[i].get() == obj) return int(i);
    return -1;
}

}  // namespace eng
