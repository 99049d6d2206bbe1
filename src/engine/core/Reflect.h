#pragma once
// Field declarations of components. A component lists its fields once in Reflect(visitor);
// the same list loads it from a file, copies it when an object is cloned and shows it in
// dumps. Visitors see each field by name and type. Declarations only (glm and JSON forward
// declared): every component's .cpp includes this, and it is kept cheap to compile.

#include <glm/fwd.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

class SceneObject;
class Component;

// Set of layers (bit i = layer i). In files: a number or a list of layer names.
struct LayerMask {
    uint32_t bits = 0;
    bool Contains(int layer) const { return (bits >> layer) & 1u; }
    static LayerMask All() { return {0xffffffffu}; }
};

using Color = glm::vec4;

// A field referring to an object or a component inside the same file (or, at run time, to
// any live one). Typed wrapper over a handle; see Ref<T>.
class RefBase {
public:
    virtual ~RefBase() = default;
    // Points the reference at `obj` (a scene object; component refs take T from it).
    // Returns false when obj does not carry what the reference needs.
    virtual bool AssignFromObject(SceneObject* obj) = 0;
    // The object the reference points at (a component ref: its owner), or nullptr.
    virtual SceneObject* TargetObject() const = 0;
    virtual Object* TargetRaw() const = 0;
    virtual void AssignRaw(Object* o) = 0;  // same type as TargetRaw (cloning)
    virtual const char* TargetTypeName() const = 0;
};

// A reference to a resource by path (a mesh, a clip, a texture); loaded on first Get().
class ResourceRefBase {
public:
    virtual ~ResourceRefBase() = default;
    const std::string& Path() const { return mPath; }
    virtual void SetPath(std::string path) { mPath = std::move(path); }
    virtual const char* KindName() const = 0;

protected:
    std::string mPath;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Field(const char* name, bool& v) = 0;
    virtual void Field(const char* name, int& v) = 0;
    virtual void Field(const char* name, float& v) = 0;
    virtual void Field(const char* name, double& v) = 0;
    virtual void Field(const char* name, std::string& v) = 0;
    virtual void Field(const char* name, glm::vec2& v) = 0;
    virtual void Field(const char* name, glm::vec3& v) = 0;
    virtual void Field(const char* name, glm::vec4& v) = 0;  // colours too
    virtual void Field(const char* name, glm::quat& v) = 0;
    virtual void Field(const char* name, LayerMask& v) = 0;
    virtual void Field(const char* name, RefBase& v) = 0;
    virtual void Field(const char* name, ResourceRefBase& v) = 0;
    virtual void Field(const char* name, std::vector<int>& v) = 0;
    virtual void Field(const char* name, std::vector<float>& v) = 0;
    virtual void Field(const char* name, std::vector<std::string>& v) = 0;
    // Lists of references: the visitor resizes through the callbacks.
    virtual void RefList(const char* name, size_t count, const std::function<RefBase&(size_t)>& at,
                         const std::function<void(size_t)>& resize) = 0;
    // Free-form data the component parses itself (curves, state machines, tables).
    virtual void Field(const char* name, nlohmann::json& v) = 0;

    // Enums are stored as their integer value or, in files, as a name from `names`.
    template <class E>
    void Enum(const char* name, E& e, std::initializer_list<const char*> names) {
        int v = static_cast<int>(e);
        EnumField(name, v, std::vector<const char*>(names));
        e = static_cast<E>(v);
    }
    template <class R>
    void Field(const char* name, std::vector<R>& list) requires std::is_base_of_v<RefBase, R> {
        RefList(
            name, list.size(), [&](size_t i) -> RefBase& { return list[i]; },
            [&](size_t n) { list.resize(n); });
    }

protected:
    virtual void EnumField(const char* name, int& v, const std::vector<const char*>& names) = 0;
};

}  // namespace eng
