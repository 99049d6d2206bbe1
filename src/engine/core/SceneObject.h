#pragma once
// An entity of a scene's hierarchy: name, own active flag, layer, tag, a transform, a parent,
// ordered children and components. Objects are owned by their scene (roots) or their parent
// (children); refer to them with Handle<SceneObject>. Destroy requests take effect at the end
// of the frame, so an object being destroyed is still present until then.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace eng {

class Scene;

class SceneObject : public Object {
public:
    ~SceneObject() override;

    // Creates an empty object at the top of the active scene (or the given scene).
    static SceneObject* Create(std::string name = "New Object", Scene* scene = nullptr);

    const std::string& Name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }

    // Own flag, and whether this and every ancestor are active.
    bool ActiveSelf() const { return mActiveSelf; }
    bool ActiveInHierarchy() const { return mActiveInHierarchy; }
    // Activation runs OnCreate/OnEnable of components that become active, deactivation
    // OnDisable; a call that changes nothing notifies nobody.
    void SetActive(bool active);

    int Layer() const { return mLayer; }
    void SetLayer(int layer);
    const std::string& Tag() const { return mTag; }
    void SetTag(std::string tag) { mTag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return mTag == tag; }

    Scene* GetScene() const { return mScene; }
    Handle<SceneObject> GetHandle() { return Handle<SceneObject>(this); }

    // ---- transform (rotation as a unit quaternion; scale per axis) --------------------
    const glm::vec3& LocalPosition() const { return mLocalPosition; }
    const glm::quat& LocalRotation() const { return mLocalRotation; }
    const glm::vec3& LocalScale() const { return mLocalScale; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    // Euler angles in degrees, applied Z, then X, then Y.
    void SetLocalEulerAngles(const glm::vec3& degrees);
    static glm::quat EulerToQuat(const glm::vec3& degrees);

    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 LossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;
    glm::vec3 Forward() const { return TransformDirection({0, 0, 1}); }
    glm::vec3 Right() const { return TransformDirection({1, 0, 0}); }
    glm::vec3 Up() const { return TransformDirection({0, 1, 0}); }
    // Rotates so that the forward (+Z) axis points at `target`.
    void LookAt(const glm::vec3& target, const glm::vec3& up = {0, 1, 0});

    // Bumped whenever the world placement of this object may have changed.
    uint64_t TransformVersion() const;

    // ---- hierarchy ---------------------------------------------------------------------
    SceneObject* Parent() const { return mParent; }
    // Moves under `parent` (nullptr: top of this object's scene). With keepWorld the world
    // placement is kept and the local one recomputed; otherwise the local one is kept.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    size_t ChildCount() const { return mChildren.size(); }
    SceneObject* Child(size_t i) const { return mChildren[i].get(); }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    // Direct child by name, or a relative path "A/B/C"; nullptr when missing.
    SceneObject* Find(std::string_view path) const;
    // "Root/Child/Leaf" from the top of the scene.
    std::string Path() const;
    bool IsChildOf(const SceneObject* ancestor) const;
    // Calls fn on this object and every descendant, depth first in sibling order.
    template <class F>
    void VisitHierarchy(F&& fn) {
        fn(*this);
        for (size_t i = 0; i < mChildren.size(); ++i) mChildren[i]->VisitHierarchy(fn);
    }

    // ---- components --------------------------------------------------------------------
    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>();
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    // By registered type name; nullptr (and a log line) when the type is unknown.
    Component* AddComponent(std::string_view typeName);

    // First component of type T (subclasses included) on this object.
    template <class T>
    T* GetComponent() const {
        for (auto& c : mComponents)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : mComponents)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested())
                out.push_back(t);
        return out;
    }
    // On this object or a descendant, depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        T* found = nullptr;
        FindInChildren([&](SceneObject& o) {
            if (!includeInactive && !o.ActiveInHierarchy()) return false;
            found = o.GetComponent<T>();
            return found != nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        VisitHierarchy([&](SceneObject& o) {
            if (!includeInactive && !o.ActiveInHierarchy()) return;
            for (auto* t : o.GetComponents<T>()) out.push_back(t);
        });
        return out;
    }
    // On this object or an ancestor.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->mParent)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return mComponents; }

private:
    friend class Engine;
    friend class Scene;
    friend class Component;
    friend struct SceneObjectBuilder;
    SceneObject() = default;

    void AttachComponent(std::unique_ptr<Component> c);
    bool FindInChildren(const std::function<bool(SceneObject&)>& fn);
    void MarkTransformDirty();
    void RecomputeActive(bool parentActive);
    std::unique_ptr<SceneObject> DetachFromParent();
    void SetSceneRecursive(Scene* scene);

    std::string mName;
    std::string mTag = "Untagged";
    int mLayer = 0;
    bool mActiveSelf = true;
    bool mActiveInHierarchy = false;  // true once placed in a scene with active ancestors

    glm::vec3 mLocalPosition{0};
    glm::quat mLocalRotation{1, 0, 0, 0};
    glm::vec3 mLocalScale{1};
    mutable glm::mat4 mWorld{1};
    mutable bool mWorldDirty = true;
    mutable uint64_t mTransformVersion = 1;

    Scene* mScene = nullptr;
    SceneObject* mParent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> mChildren;
    std::vector<std::unique_ptr<Component>> mComponents;
};

// Builds detached trees (template instantiation, cloning): objects outside any scene are
// inactive, so no lifecycle runs until the finished tree is attached.
struct SceneObjectBuilder {
    static std::unique_ptr<SceneObject> New(std::string name);
    static SceneObject* AddChild(SceneObject& parent, std::unique_ptr<SceneObject> child);
    // Attaches a finished tree under `parent` or at the top of `scene`; lifecycle runs here.
    static SceneObject* Attach(std::unique_ptr<SceneObject> root, SceneObject* parent,
                               Scene* scene);
};

// Requests destruction of an object (with its children) or a component at the end of the
// frame. Safe to call twice or on nullptr.
void Destroy(SceneObject* obj);
void Destroy(Component* c);
// Destroys after `delay` seconds of game time.
void Destroy(SceneObject* obj, float delay);
// Moves a top-level object (or the top of its hierarchy) into the scene that survives loads.
void MakePersistent(SceneObject* obj);

}  // namespace eng
