#pragma once
// Object templates and scenes share one JSON format: a tree of objects with components and
// their fields; references inside the file by local id. A Template is a parsed, validated
// file; Instantiate builds live objects from it, remapping internal references to the new
// objects. Broken files are reported with the file, object path and field.
//
//   { "objects": [
//       { "id": 1, "name": "Center", "active": true, "layer": "Default", "tag": "Untagged",
//         "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//         "components": [ { "type": "StoneScene", "enabled": true, "mCenterGo": {"ref": 2} } ],
//         "children": [ { "id": 2, "name": "LevelRoot" },
//                       { "template": "Entities/Prefabs/Blocks/Pillar", "name": "P1",
//                         "position": [1, 0, 0], "set": { "BreakItem": { "hp": 2 } } } ] } ] }
//
// A component entry names its type with "type", or with "component" when the component has a
// field called "type" itself ({"component": "Image", "type": "Sliced"}).
// rotation: Euler degrees (applied Z, X, Y) or {"quat": [x, y, z, w]}; scale: a number or a
// 3-vector. A template file holds exactly one top-level object; a scene file any number.

#include <nlohmann/json.hpp>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Scene;
class SceneObject;
struct ResourceRequest;

struct ComponentDesc {
    std::string type;
    bool enabled = true;
    nlohmann::json fields;  // object of field name -> value, validated at load
};

struct ObjectDesc {
    int id = 0;  // 0: not referable
    std::string name = "Object";
    bool active = true;
    int layer = 0;
    std::string tag = "Untagged";
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
    // A nested template: its root is built in place of this entry, with the overrides above
    // (only those present in the file) and field overrides by component type.
    std::shared_ptr<const class Template> nested;
    nlohmann::json overrides;  // which of name/active/layer/tag/position/rotation/scale were given
    nlohmann::json set;        // { "Type": { field: value } }
};

class Template {
public:
    // Parses and validates a file; nullptr and log lines naming file, object and field on error.
    static std::shared_ptr<Template> LoadFile(const std::filesystem::path& file,
                                              const std::string& path);
    static std::shared_ptr<Template> Parse(const std::string& text, const std::string& fileLabel,
                                           std::vector<std::string>* errors = nullptr);
    static std::vector<std::string> Extensions() { return {".json"}; }
    static constexpr bool LOADS_OFF_THREAD = true;

    const std::string& Label() const { return mLabel; }
    const std::vector<ObjectDesc>& Objects() const { return mObjects; }

    // What its components' fields name for loading ahead (ComponentRegistry::RegisterPreload),
    // nested templates included. Reads only the parsed file, so any thread may call it.
    void CollectPreloads(std::vector<ResourceRequest>& out) const;
    static void AddPreloads(const Template& t, std::vector<ResourceRequest>& more) {
        t.CollectPreloads(more);
    }
    // Whether a component of this type is anywhere in the file (nested templates included).
    bool HasComponent(std::string_view type) const;

    // Builds the objects. The template's roots go under `parent` (local placement from the
    // file) or at the top of `scene` (nullptr: active scene). Components are created and
    // their fields set first; lifecycle runs after the whole tree exists. Returns the roots.
    std::vector<SceneObject*> Instantiate(SceneObject* parent, Scene* scene = nullptr) const;
    // The single root of a template file.
    SceneObject* InstantiateRoot(SceneObject* parent, Scene* scene = nullptr) const;
    // The single root under `parent` (nullptr: active scene) at a world position and rotation.
    SceneObject* InstantiateRootAt(SceneObject* parent, const glm::vec3& worldPos,
                                   const glm::quat& worldRot) const;

private:
    std::string mLabel;
    std::vector<ObjectDesc> mObjects;
};

// Clones a live object tree (components and fields through Reflect), remapping references
// inside the tree to the clones. The clone goes under `parent` with the original's local
// placement, or at the top of the original's scene at its world placement.
SceneObject* CloneObject(SceneObject* original, SceneObject* parent = nullptr);

// Layer names of the project (assets/Project.json "layers"); -1 when unknown.
int LayerFromName(const std::string& name);
const std::string& LayerName(int layer);

}  // namespace eng
