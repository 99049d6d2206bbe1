#pragma once
// Visitors that move component fields between JSON and live components, and between two
// live components (cloning). Used by Template and by tools that write files.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Reflect.h"

namespace eng {

class Component;

// Sets fields from a JSON object. Refs {"ref": id} resolve through `resolve` (nullptr: only
// check that the id is known via `knownId`). Errors go to `errors` prefixed with `where`.
class JsonFieldReader : public FieldVisitor {
public:
    JsonFieldReader(const nlohmann::json& fields, std::string where,
                    std::vector<std::string>* errors, std::function<SceneObject*(int)> resolve,
                    std::function<bool(int)> knownId = {});

    void Field(const char* n, bool& v) override;
    void Field(const char* n, int& v) override;
    void Field(const char* n, float& v) override;
    void Field(const char* n, double& v) override;
    void Field(const char* n, std::string& v) override;
    void Field(const char* n, glm::vec2& v) override;
    void Field(const char* n, glm::vec3& v) override;
    void Field(const char* n, glm::vec4& v) override;
    void Field(const char* n, glm::quat& v) override;
    void Field(const char* n, LayerMask& v) override;
    void Field(const char* n, RefBase& v) override;
    void Field(const char* n, ResourceRefBase& v) override;
    void Field(const char* n, std::vector<int>& v) override;
    void Field(const char* n, std::vector<float>& v) override;
    void Field(const char* n, std::vector<std::string>& v) override;
    void RefList(const char* n, size_t count, const std::function<RefBase&(size_t)>& at,
                 const std::function<void(size_t)>& resize) override;
    void Field(const char* n, nlohmann::json& v) override;

protected:
    void EnumField(const char* n, int& v, const std::vector<const char*>& names) override;

private:
    const nlohmann::json* Get(const char* n) const;
    void Fail(const char* n, const std::string& msg);
    void ReadRef(const char* n, const nlohmann::json& j, RefBase& r);

    const nlohmann::json& mFields;
    std::string mWhere;
    std::vector<std::string>* mErrors;
    std::function<SceneObject*(int)> mResolve;
    std::function<bool(int)> mKnownId;
};

// Writes fields as JSON (refs as {"path": ...} of their target); for dumps and tools.
class JsonFieldWriter : public FieldVisitor {
public:
    nlohmann::json out = nlohmann::json::object();
    void Field(const char* n, bool& v) override { out[n] = v; }
    void Field(const char* n, int& v) override { out[n] = v; }
    void Field(const char* n, float& v) override { out[n] = v; }
    void Field(const char* n, double& v) override { out[n] = v; }
    void Field(const char* n, std::string& v) override { out[n] = v; }
    void Field(const char* n, glm::vec2& v) override { out[n] = {v.x, v.y}; }
    void Field(const char* n, glm::vec3& v) override { out[n] = {v.x, v.y, v.z}; }
    void Field(const char* n, glm::vec4& v) override { out[n] = {v.x, v.y, v.z, v.w}; }
    void Field(const char* n, glm::quat& v) override { out[n] = {{"quat", {v.x, v.y, v.z, v.w}}}; }
    void Field(const char* n, LayerMask& v) override { out[n] = v.bits; }
    void Field(const char* n, RefBase& v) override;
    void Field(const char* n, ResourceRefBase& v) override { out[n] = v.Path(); }
    void Field(const char* n, std::vector<int>& v) override { out[n] = v; }
    void Field(const char* n, std::vector<float>& v) override { out[n] = v; }
    void Field(const char* n, std::vector<std::string>& v) override { out[n] = v; }
    void RefList(const char* n, size_t count, const std::function<RefBase&(size_t)>& at,
                 const std::function<void(size_t)>& resize) override;
    void Field(const char* n, nlohmann::json& v) override { out[n] = v; }

protected:
    void EnumField(const char* n, int& v, const std::vector<const char*>& names) override;
};

// Copies every field of `from` to `to` (same type). References to objects or components
// inside the cloned tree are remapped through `remap` (original -> clone).
void CopyFields(Component& from, Component& to, const std::unordered_map<Object*, Object*>& remap);

}  // namespace eng
