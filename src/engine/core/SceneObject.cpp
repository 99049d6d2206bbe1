/*
 * Implements the object tree: ownership, activation, transforms and components. A parent owns its
 * children and a scene owns the roots, so a move takes the unique_ptr out of one list and puts it
 * into another. Changes are pushed down the tree: a new transform marks the whole subtree dirty,
 * and a new active state is passed on to children and reported to the engine for each component.
 * World matrices are pulled the other way, rebuilt on demand from the parent chain. Code that
 * writes the local fields directly must call MarkTransformDirty afterwards.
 */
#include "engine/core/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace eng {

// The explicit clears fix the order: the subtree is destroyed first, while this object's own
// components still exist.
SceneObject::~SceneObject() {
    // Children and components go with us; their cells read as absent from now on.
    mChildren.clear();
    mComponents.clear();
}

// Needs a current engine even when a scene is given. The scene owns the result; the returned
// pointer is only a view of it.
SceneObject* SceneObject::Create(std::string name, Scene* scene) {
    Engine& e = Engine::Current();
    if (!scene) scene = e.Host().ActiveScene();
    auto obj = std::unique_ptr<SceneObject>(new SceneObject());
    obj->mName = std::move(name);
    SceneObject* raw = obj.get();
    scene->AdoptRoot(std::move(obj));
    return raw;
}

// ---- activation ----------------------------------------------------------------------

void SceneObject::SetActive(bool active) {
    if (mActiveSelf == active) return;
    mActiveSelf = active;
    // A root has no parent to ask, so being in a scene counts as an active parent. Under an
    // inactive parent only mActiveSelf changes here, and it takes effect once the parent is
    // activated.
    bool parentActive = mParent ? mParent->mActiveInHierarchy : (mScene != nullptr);
    RecomputeActive(parentActive);
}

void SceneObject::RecomputeActive(bool parentActive) {
    bool now = parentActive && mActiveSelf;
    // Stopping here is sound because children depend only on this object's effective state: if
    // that is unchanged, so is theirs.
    if (now == mActiveInHierarchy) return;
    mActiveInHierarchy = now;
    if (Engine::HasCurrent()) {
        Engine& e = Engine::Current();
        // Index loops: a callback may add components or children.
        for (size_t i = 0; i < mComponents.size(); ++i)
            e.UpdateComponentState(mComponents[i].get());
    }
    // Reads the member again rather than `now`, since a callback above may have switched this
    // object on or off in the meantime.
    for (size_t i = 0; i < mChildren.size(); ++i) mChildren[i]->RecomputeActive(mActiveInHierarchy);
}

void SceneObject::SetLayer(int layer) {
    ENG_ASSERT(layer >= 0 && layer < 32, "layers are 0..31");
    mLayer = layer;
}

// ---- transform -------------------------------------------------------------------------

void SceneObject::MarkTransformDirty() {
    // There is no early return for an object that is already dirty, so the version rises on every
    // change, including changes to an ancestor. Whoever caches a derived value can compare
    // versions to notice a move.
    mWorldDirty = true;
    ++mTransformVersion;
    for (auto& c : mChildren) c->MarkTransformDirty();
}

void SceneObject::SetLocalPosition(const glm::vec3& p) {
    mLocalPosition = p;
    MarkTransformDirty();
}

void SceneObject::SetLocalRotation(const glm::quat& q) {
    mLocalRotation = glm::normalize(q);
    MarkTransformDirty();
}

void SceneObject::SetLocalScale(const glm::vec3& s) {
    mLocalScale = s;
    MarkTransformDirty();
}

// Applies z first, then x, then y, because the rightmost factor acts first. For example, (0, 90,
// 0) turns the forward axis +Z to +X.
glm::quat SceneObject::EulerToQuat(const glm::vec3& d) {
    glm::vec3 r = glm::radians(d);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

void SceneObject::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(EulerToQuat(degrees));
}

const glm::mat4& SceneObject::LocalToWorld() const {
    if (mWorldDirty) {
        glm::mat4 local = glm::translate(glm::mat4(1), mLocalPosition) *
                          glm::toMat4(mLocalRotation) * glm::scale(glm::mat4(1), mLocalScale);
        // The local matrix scales, then rotates, then translates. With a parent at x = 10 and
        // scale 2, a child at local x = 1 lands at world x = 10 + 2 * 1 = 12. The recursion
        // refreshes dirty ancestors on the way.
        mWorld = mParent ? mParent->LocalToWorld() * local : local;
        mWorldDirty = false;
    }
    return mWorld;
}

uint64_t SceneObject::TransformVersion() const {
    return mTransformVersion;
}

glm::vec3 SceneObject::Position() const {
    return glm::vec3(LocalToWorld()[3]);
}

// Multiplies the rotations themselves instead of extracting one from the world matrix, where scale
// would be mixed in.
glm::quat SceneObject::Rotation() const {
    return mParent ? mParent->Rotation() * mLocalRotation : mLocalRotation;
}

// A per-axis product that ignores rotation, so it is only approximate when a rotated child sits
// under a non-uniformly scaled parent.
glm::vec3 SceneObject::LossyScale() const {
    return mParent ? mParent->LossyScale() * mLocalScale : mLocalScale;
}

void SceneObject::SetPosition(const glm::vec3& p) {
    mLocalPosition = mParent ? glm::vec3(mParent->WorldToLocal() * glm::vec4(p, 1)) : p;
    MarkTransformDirty();
}

void SceneObject::SetRotation(const glm::quat& q) {
    // Solves parent * local = q for local. Normalising keeps rounding errors from building up over
    // repeated calls.
    mLocalRotation = glm::normalize(mParent ? glm::inverse(mParent->Rotation()) * q : q);
    MarkTransformDirty();
}

void SceneObject::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    if (mParent) {
        mLocalPosition = glm::vec3(mParent->WorldToLocal() * glm::vec4(p, 1));
        mLocalRotation = glm::normalize(glm::inverse(mParent->Rotation()) * q);
    } else {
        mLocalPosition = p;
        mLocalRotation = glm::normalize(q);
    }
    // One pass over the subtree covers both changes, where calling the two setters would walk it
    // twice.
    MarkTransformDirty();
}

glm::vec3 SceneObject::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(LocalToWorld() * glm::vec4(p, 1));
}

glm::vec3 SceneObject::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(WorldToLocal() * glm::vec4(p, 1));
}

// Uses rotation only, so position and scale have no effect and the length of d is kept.
glm::vec3 SceneObject::TransformDirection(const glm::vec3& d) const {
    return Rotation() * d;
}

void SceneObject::LookAt(const glm::vec3& target, const glm::vec3& up) {
    glm::vec3 dir = target - Position();
    // A target at the object's own position gives no direction to normalise, so the rotation stays
    // as it is.
    if (glm::length(dir) < 1e-6f) return;
    // quatLookAt looks down -Z; our forward is +Z.
    SetRotation(glm::quatLookAt(-glm::normalize(dir), up));
}

// ---- hierarchy ---------------------------------------------------------------------------

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    // Starts at the parent, so an object is not its own child; SetParent therefore tests that case
    // separately.
    for (const SceneObject* p = mParent; p; p = p->mParent)
        if (p == ancestor) return true;
    return false;
}

// Hands ownership to the caller, who must store the result or the object is destroyed. mScene is
// left unchanged, and null comes back when there is neither a parent nor a scene that lists the
// object as a root.
std::unique_ptr<SceneObject> SceneObject::DetachFromParent() {
    if (mParent) {
        auto& kids = mParent->mChildren;
        auto it =
            std::find_if(kids.begin(), kids.end(), [this](auto& c) { return c.get() == this; });
        ENG_ASSERT(it != kids.end(), "child missing from its parent's list");
        auto self = std::move(*it);
        kids.erase(it);
        mParent = nullptr;
        return self;
    }
    if (mScene) return mScene->ReleaseRoot(this);
    return nullptr;
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    mScene = scene;
    for (auto& c : mChildren) c->SetSceneRecursive(scene);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    // Nothing to do if the parent stays the same. A null parent counts as the same only for an
    // object already in a scene.
    if (parent == mParent && (parent || mScene)) return;
    ENG_ASSERT(parent != this && !(parent && parent->IsChildOf(this)),
               "SetParent would make an object its own ancestor");
    // The world pose has to be read before detaching, while the old parent chain is still there to
    // compute it from.
    glm::vec3 wp = Position();
    glm::quat wr = Rotation();
    glm::vec3 ws = LossyScale();
    Scene* scene =
        parent ? parent->mScene : (mScene ? mScene : Engine::Current().Host().ActiveScene());
    auto self = DetachFromParent();
    ENG_ASSERT(self != nullptr, "SetParent on an object that is not in a scene");
    if (parent) {
        mParent = parent;
        parent->mChildren.push_back(std::move(self));
        SetSceneRecursive(parent->mScene);
    } else {
        scene->AdoptRoot(std::move(self));
    }
    if (keepWorld) {
        if (mParent) {
            mLocalPosition = glm::vec3(mParent->WorldToLocal() * glm::vec4(wp, 1));
            mLocalRotation = glm::normalize(glm::inverse(mParent->Rotation()) * wr);
            glm::vec3 ps = mParent->LossyScale();
            // Undoes the new parent's scale per axis: world scale 6 under a parent scale of 2
            // becomes local 3. An axis the parent scales to 0 gets 0, which avoids a division by
            // zero.
            mLocalScale =
                glm::vec3(ps.x ? ws.x / ps.x : 0, ps.y ? ws.y / ps.y : 0, ps.z ? ws.z / ps.z : 0);
        } else {
            mLocalPosition = wp;
            mLocalRotation = wr;
            mLocalScale = ws;
        }
    }
    MarkTransformDirty();
    // Under a new parent, activation waits until the transform is final, so callbacks see the
    // object where it will stay.
    RecomputeActive(mParent ? mParent->mActiveInHierarchy : mScene != nullptr);
}

int SceneObject::SiblingIndex() const {
    if (mParent) {
        auto& kids = mParent->mChildren;
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i].get() == this) return int(i);
        return -1;
    }
    return mScene ? mScene->RootIndex(this) : -1;
}

void SceneObject::SetSiblingIndex(int index) {
    if (mParent) {
        auto& kids = mParent->mChildren;
        int cur = SiblingIndex();
        auto self = std::move(kids[cur]);
        kids.erase(kids.begin() + cur);
        // Clamped after the removal, so the index refers to the list without this object. In A, B,
        // C, moving A to 5 clamps to 2 and gives B, C, A.
        index = std::clamp(index, 0, int(kids.size()));
        kids.insert(kids.begin() + index, std::move(self));
    } else if (mScene) {
        auto self = mScene->ReleaseRoot(this);
        mScene->AdoptRoot(std::move(self), index);
    }
}

// Follows direct children one name at a time: "arm/hand" looks for "arm" here, then "hand" inside
// it. The first of several equal names wins without backtracking, an empty path returns this
// object, and a missing part returns null.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto& c : cur->mChildren)
            if (c->mName == part) {
                next = c.get();
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

std::string SceneObject::Path() const {
    return mParent ? mParent->Path() + "/" + mName : mName;
}

// Visits this object first, then each subtree depth-first, and stops at the first true. The index
// loop tolerates fn appending children.
bool SceneObject::FindInChildren(const std::function<bool(SceneObject&)>& fn) {
    if (fn(*this)) return true;
    for (size_t i = 0; i < mChildren.size(); ++i)
        if (mChildren[i]->FindInChildren(fn)) return true;
    return false;
}

// ---- components ------------------------------------------------------------------------

void SceneObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->mOwner = this;
    mComponents.push_back(std::move(c));
    Engine& e = Engine::Current();
    // The owner and list entry are set before the engine hears of the component, and it is
    // announced before its state is updated. The raw pointer stays valid if a callback grows the
    // vector, since only the unique_ptr moves.
    e.ComponentAttached(raw);
    e.UpdateComponentState(raw);
}

Component* SceneObject::AddComponent(std::string_view typeName) {
    auto c = ComponentRegistry::Create(typeName);
    if (!c) {
        Log::Error("AddComponent: unknown component type '{}' on '{}'", typeName, Path());
        return nullptr;
    }
    Component* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
}

// ---- detached building -----------------------------------------------------------------

std::unique_ptr<SceneObject> SceneObjectBuilder::New(std::string name) {
    auto o = std::unique_ptr<SceneObject>(new SceneObject());
    o->mName = std::move(name);
    return o;
}

// The child takes the parent's scene pointer and active state as they are, so a tree can be
// assembled before it is in a scene. Attaching its root later passes the scene down to all
// descendants.
SceneObject* SceneObjectBuilder::AddChild(SceneObject& parent, std::unique_ptr<SceneObject> child) {
    SceneObject* raw = child.get();
    raw->mParent = &parent;
    raw->SetSceneRecursive(parent.mScene);
    parent.mChildren.push_back(std::move(child));
    raw->MarkTransformDirty();
    raw->RecomputeActive(parent.mActiveInHierarchy);
    return raw;
}

SceneObject* SceneObjectBuilder::Attach(std::unique_ptr<SceneObject> root, SceneObject* parent,
                                        Scene* scene) {
    // A given parent decides the scene, and the scene argument is then ignored.
    if (parent) return AddChild(*parent, std::move(root));
    SceneObject* raw = root.get();
    if (!scene) scene = Engine::Current().Host().ActiveScene();
    scene->AdoptRoot(std::move(root));
    return raw;
}

// ---- free functions -----------------------------------------------------------------------

void Destroy(SceneObject* obj) {
    if (obj) Engine::Current().RequestDestroy(obj);
}

void Destroy(Component* c) {
    if (c) Engine::Current().RequestDestroy(c);
}

void Destroy(SceneObject* obj, float delay) {
    if (obj) Engine::Current().RequestDestroy(obj, delay);
}

void MakePersistent(SceneObject* obj) {
    if (!obj) return;
    // Scenes own only top-level objects, so the move applies to the root and takes the whole tree
    // along, not just obj.
    SceneObject* root = obj;
    while (root->Parent()) root = root->Parent();
    Scene& persistent = Engine::Current().Host().PersistentScene();
    // Without this return, a root that is already persistent would be released and added again at
    // the end of the list.
    if (root->GetScene() == &persistent) return;
    Scene* from = root->GetScene();
    ENG_ASSERT(from != nullptr, "MakePersistent on an object outside any scene");
    persistent.AdoptRoot(from->ReleaseRoot(root));
}

}  // namespace eng
