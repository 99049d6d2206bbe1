// Templates: the project's layer table, and parsing a file of objects into descriptions that
// are checked before anything is built (a bad field names file, object and field). Building
// and cloning are in TemplateBuild.cpp.
#include "engine/data/Template.h"

#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/FieldIO.h"
#include "engine/data/JsonText.h"
#include "engine/data/Resources.h"

namespace eng {

using nlohmann::json;

// ---- layers ------------------------------------------------------------------------------

namespace {
// The index is the layer number, 0 to 31; an empty name marks a layer without one. `loadedFrom` is
// the assets root the names were read for and starts empty, so the first call reads them.
struct LayerTable {
    std::vector<std::string> names = std::vector<std::string>(32);
    std::filesystem::path loadedFrom;
};

LayerTable& Layers() {
    static LayerTable t;
    static std::mutex m;  // templates are parsed on loading threads too
    std::lock_guard lock(m);
    auto root = Resources::AssetsRoot();
    // The table is read again only when the assets root changes; an edit to Project.json under the
    // same root goes unnoticed. The root is noted before reading, so a missing or invalid file is
    // not tried again on each call.
    if (t.loadedFrom != root) {
        t.loadedFrom = root;
        t.names.assign(32, "");
        t.names[0] = "Default";
        t.names[5] = "UI";
        if (auto text = Resources::ReadFile(root / "Project.json")) {
            std::string why;
            auto j = ParseJson(*text, &why);
            if (!j) {
                Log::Error("Project.json: not valid JSON ({}); using default layers", why);
            } else if (j->contains("layers") && (*j)["layers"].is_object()) {
                // {"Water": 4} puts "Water" in names[4]. An entry whose index is no integer or
                // lies outside 0 to 31 is skipped without a message; 0 and 5 keep their defaults
                // unless the file names them.
                for (auto& [name, idx] : (*j)["layers"].items())
                    if (idx.is_number_integer() && idx.get<int>() >= 0 && idx.get<int>() < 32)
                        t.names[idx.get<int>()] = name;
            }
        }
    }
    return t;
}
}  // namespace

// Searches upward, so the lowest index wins if a name stands twice: a file that maps "Default" to
// 3 leaves it at 0 as well, and 0 is returned. Unnamed layers are passed over, so an empty name
// gives -1.
int LayerFromName(const std::string& name) {
    auto& t = Layers();
    for (int i = 0; i < 32; ++i)
        if (!t.names[i].empty() && t.names[i] == name) return i;
    return -1;
}

const std::string& LayerName(int layer) {
    static const std::string none;
    if (layer < 0 || layer > 31) return none;
    return Layers().names[layer];
}

// ---- parsing -----------------------------------------------------------------------------

namespace {
// Templates being loaded right now, outermost first: a nested template found in this chain
// includes itself, directly or through others, and would recurse until the stack runs out.
constexpr size_t MAX_TEMPLATE_NESTING = 32;
// Per thread, because two loading threads may parse the same template at once; in a shared chain
// the second would look like a self-include. LoadFile pushes and pops, ParseObject reads.
std::vector<std::string>& LoadingChain() {
    thread_local std::vector<std::string> chain;
    return chain;
}

// State of one Parse call. A nested template gets its own, so ids must be unique within one file
// only, and both files may use id 1.
struct ParseContext {
    std::string label;
    std::vector<std::string>* errors;
    std::set<int> ids;
    // Components to validate once every id of the file is known.
    struct Pending {
        std::string where;
        const ComponentDesc* desc;
    };
    std::vector<Pending> pendingComponents;
    std::vector<std::pair<std::string, std::pair<std::string, json>>>
        pendingSets;  // where, (type, fields)
};

// A single number fills all three parts, 2 giving (2, 2, 2); callers that want only a list test
// is_array first. On failure `v` may be partly written, which does not matter because the reported
// error makes Parse drop the template.
bool ReadVec3(const json& j, glm::vec3& v) {
    if (j.is_number()) {
        v = glm::vec3(j.get<float>());
        return true;
    }
    if (!j.is_array() || j.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return false;
        v[i] = j[i].get<float>();
    }
    return true;
}

bool ReadRotation(const json& j, glm::quat& q) {
    if (j.is_object() && j.contains("quat")) {
        auto& a = j["quat"];
        if (!a.is_array() || a.size() != 4) return false;
        for (auto& e : a)
            if (!e.is_number()) return false;
        // The file lists x, y, z, w but glm's constructor takes w first, hence a[3] in front.
        // Normalizing evens out rounding in the written numbers.
        q = glm::normalize(
            glm::quat(a[3].get<float>(), a[0].get<float>(), a[1].get<float>(), a[2].get<float>()));
        return true;
    }
    glm::vec3 e;
    if (!j.is_array() || !ReadVec3(j, e)) return false;
    q = SceneObject::EulerToQuat(e);
    return true;
}

void Error(ParseContext& ctx, const std::string& where, const std::string& msg) {
    ctx.errors->push_back(ctx.label + ": " + where + ": " + msg);
}

bool ParseObject(const json& j, const std::string& parentPath, ObjectDesc& d, ParseContext& ctx);

// Writes only the keys present, so the rest of `d` keeps what it had: the defaults, or for a
// template entry the values ParseObject copied from the nested root. `overrides` records which
// keys were given. A bad value is reported and parsing goes on, so one run can list several
// faults.
void ParseHeader(const json& j, const std::string& where, ObjectDesc& d, ParseContext& ctx) {
    static const std::set<std::string> known = {
        "id",    "name",       "active",   "layer",    "tag", "position", "rotation",
        "scale", "components", "children", "template", "set", "comment"};
    for (auto& [k, v] : j.items())
        if (!known.count(k)) Error(ctx, where, "unknown key '" + k + "'");
    if (j.contains("id")) {
        if (!j["id"].is_number_integer() || j["id"].get<int>() <= 0) {
            Error(ctx, where, "'id' must be a positive integer");
        } else {
            d.id = j["id"].get<int>();
            if (!ctx.ids.insert(d.id).second)
                Error(ctx, where, "duplicate id " + std::to_string(d.id));
        }
    }
    if (j.contains("name")) {
        if (j["name"].is_string())
            d.name = j["name"].get<std::string>();
        else
            Error(ctx, where, "'name' must be a string");
        d.overrides["name"] = true;
    }
    if (j.contains("active")) {
        if (j["active"].is_boolean())
            d.active = j["active"].get<bool>();
        else
            Error(ctx, where, "'active' must be true or false");
        d.overrides["active"] = true;
    }
    if (j.contains("layer")) {
        auto& l = j["layer"];
        int layer = l.is_string() ? LayerFromName(l.get<std::string>())
                                  : (l.is_number_integer() ? l.get<int>() : -1);
        if (layer < 0 || layer > 31)
            Error(ctx, where, "unknown layer " + JsonSnippet(l));
        else
            d.layer = layer;
        d.overrides["layer"] = true;
    }
    if (j.contains("tag")) {
        if (j["tag"].is_string())
            d.tag = j["tag"].get<std::string>();
        else
            Error(ctx, where, "'tag' must be a string");
        d.overrides["tag"] = true;
    }
    if (j.contains("position")) {
        if (!j["position"].is_array() || !ReadVec3(j["position"], d.position))
            Error(ctx, where, "'position' must be [x, y, z]");
        d.overrides["position"] = true;
    }
    if (j.contains("rotation")) {
        if (!ReadRotation(j["rotation"], d.rotation))
            Error(ctx, where,
                  "'rotation' must be Euler degrees [x, y, z] or {\"quat\": [x, y, z, w]}");
        d.overrides["rotation"] = true;
    }
    if (j.contains("scale")) {
        if (!ReadVec3(j["scale"], d.scale))
            Error(ctx, where, "'scale' must be a number or [x, y, z]");
        d.overrides["scale"] = true;
    }
}

// Checks field names here but not their values: a value may refer to an id that comes later in the
// file, so values wait for the dry run in Parse.
void ParseComponents(const json& j, const std::string& where, ObjectDesc& d, ParseContext& ctx) {
    if (!j.contains("components")) return;
    if (!j["components"].is_array()) {
        Error(ctx, where, "'components' must be a list");
        return;
    }
    for (auto& cj : j["components"]) {
        // "component" names the type when the component has a field called "type" itself.
        const char* typeKey = cj.is_object() && cj.contains("component") ? "component" : "type";
        if (!cj.is_object() || !cj.contains(typeKey) || !cj[typeKey].is_string()) {
            Error(ctx, where, "a component needs a \"type\" (or \"component\")");
            continue;
        }
        ComponentDesc cd;
        cd.type = cj[typeKey].get<std::string>();
        if (!ComponentRegistry::Has(cd.type)) {
            Error(ctx, where, "unknown component type '" + cd.type + "'");
            continue;
        }
        cd.fields = json::object();
        const auto& names = ComponentRegistry::FieldNames(cd.type);
        for (auto& [k, v] : cj.items()) {
            // With "component" as the type key, "type" is not skipped here and is checked and
            // stored as an ordinary field.
            if (k == typeKey || k == "comment") continue;
            if (k == "enabled") {
                if (v.is_boolean())
                    cd.enabled = v.get<bool>();
                else
                    Error(ctx, where + " " + cd.type, "'enabled' must be true or false");
                continue;
            }
            if (std::find(names.begin(), names.end(), k) == names.end()) {
                Error(ctx, where + " " + cd.type, "unknown field '" + k + "'");
                continue;
            }
            cd.fields[k] = v;
        }
        d.components.push_back(std::move(cd));
    }
}

// Returns false when no object can be made of the entry, and the caller then leaves it out; true
// does not mean free of errors, since Parse judges that by the error list. For a template entry
// the nested file is loaded first, its root's values are copied, and the header is applied on top.
bool ParseObject(const json& j, const std::string& parentPath, ObjectDesc& d, ParseContext& ctx) {
    if (!j.is_object()) {
        Error(ctx, parentPath.empty() ? "objects" : parentPath,
              "an object entry must be a JSON object");
        return false;
    }
    std::string nameForPath =
        j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
    if (j.contains("template")) {
        if (!j["template"].is_string()) {
            Error(ctx, parentPath, "'template' must be a resource path");
            return false;
        }
        std::string tpath = j["template"].get<std::string>();
        const std::string entry = nameForPath.empty() ? tpath : nameForPath;
        const std::string entryPath = parentPath.empty() ? entry : parentPath + "/" + entry;
        auto& loading = LoadingChain();
        // A template enters the cache only after LoadFile returns, so the cache cannot stop a
        // cycle. If A includes B and B includes A, parsing B finds A in the chain [A, B] and
        // reports "A -> B -> A"; B then fails, and A fails with B as missing or broken.
        if (std::find(loading.begin(), loading.end(), tpath) != loading.end()) {
            std::string chain;
            for (auto& p : loading) chain += p + " -> ";
            Error(ctx, entryPath,
                  "template '" + tpath + "' includes itself (" + chain + tpath + ")");
            return false;
        }
        if (loading.size() >= MAX_TEMPLATE_NESTING) {
            Error(ctx, entryPath,
                  "templates nested deeper than " + std::to_string(MAX_TEMPLATE_NESTING) +
                      " levels at '" + tpath + "'");
            return false;
        }
        // Load holds no cache lock while it runs LoadFile, so this nested Load on the same thread
        // can take it.
        auto nested = Resources::Load<Template>(tpath);
        if (!nested || nested->Objects().empty()) {
            Error(ctx, entryPath, "template '" + tpath + "' is missing or broken");
            return false;
        }
        // Shared ownership keeps the nested template alive even after the cache lets go of it.
        d.nested = nested;
        const ObjectDesc& root = nested->Objects()[0];
        // Copied before ParseHeader so that given keys win: with a root scale of 2 and an entry
        // giving only a position, the scale stays 2.
        d.name = root.name;
        d.active = root.active;
        d.layer = root.layer;
        d.tag = root.tag;
        d.position = root.position;
        d.rotation = root.rotation;
        d.scale = root.scale;
        if (nameForPath.empty()) nameForPath = root.name;
    }
    std::string where = parentPath.empty() ? nameForPath : parentPath + "/" + nameForPath;
    if (where.empty()) where = "(unnamed)";
    d.overrides = json::object();
    ParseHeader(j, where, d, ctx);
    if (d.nested) {
        if (j.contains("components") || j.contains("children"))
            Error(ctx, where,
                  "a template entry takes overrides and \"set\", not components or children");
        if (j.contains("set")) {
            if (!j["set"].is_object()) {
                Error(ctx, where, "'set' must map component types to fields");
            } else {
                d.set = j["set"];
                for (auto& [type, fields] : d.set.items()) {
                    if (!ComponentRegistry::Has(type)) {
                        Error(ctx, where, "unknown component type '" + type + "' in \"set\"");
                        continue;
                    }
                    if (!fields.is_object()) {
                        Error(ctx, where + " " + type,
                              "\"set\" needs an object of fields, not " + JsonSnippet(fields));
                        continue;
                    }
                    const auto& names = ComponentRegistry::FieldNames(type);
                    for (auto& [k, v] : fields.items())
                        if (k != "enabled" &&
                            std::find(names.begin(), names.end(), k) == names.end())
                            Error(ctx, where + " " + type, "unknown field '" + k + "'");
                    ctx.pendingSets.push_back({where, {type, fields}});
                }
            }
        }
        return true;
    }
    if (j.contains("set")) Error(ctx, where, "\"set\" is only for template entries");
    ParseComponents(j, where, d, ctx);
    if (j.contains("children")) {
        if (!j["children"].is_array()) {
            Error(ctx, where, "'children' must be a list");
        } else {
            for (auto& cj : j["children"]) {
                ObjectDesc child;
                if (ParseObject(cj, where, child, ctx)) d.children.push_back(std::move(child));
            }
        }
    }
    return true;
}

// Run after the whole tree is in place, since it stores component addresses, and the tree must not
// change until they have been used. It does not enter `nested`: that template went through its own
// Parse, and its ids belong to another file.
void CollectPending(const ObjectDesc& d, const std::string& parentPath, ParseContext& ctx) {
    std::string where = parentPath.empty() ? d.name : parentPath + "/" + d.name;
    for (auto& c : d.components) ctx.pendingComponents.push_back({where + " " + c.type, &c});
    for (auto& ch : d.children) CollectPending(ch, where, ctx);
}
}  // namespace

// Builds the tree first, collecting the ids, then tries the component fields against them. Any
// error makes the result nullptr. With `errorsOut` the messages go to the caller and are not
// logged, except those of nested templates, which are loaded without it and log their own.
std::shared_ptr<Template> Template::Parse(const std::string& text, const std::string& label,
                                          std::vector<std::string>* errorsOut) {
    std::vector<std::string> localErrors;
    std::vector<std::string>& errors = errorsOut ? *errorsOut : localErrors;
    // The caller's list may already hold messages, so only growth past this size counts as
    // failure.
    size_t firstError = errors.size();
    std::string why;
    auto doc = ParseJson(text, &why);
    if (!doc) errors.push_back(label + ": not valid JSON: " + why);
    // Being const keeps lookups from inserting missing keys, but a const lookup also needs the key
    // to exist, so each one comes after a contains() check.
    const json j = doc ? std::move(*doc) : json();
    auto t = std::make_shared<Template>();
    t->mLabel = label;
    if (errors.size() == firstError) {
        if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
            errors.push_back(label + ": expected {\"objects\": [...]}");
        } else {
            ParseContext ctx{label, &errors, {}, {}, {}};
            for (auto& oj : j["objects"]) {
                ObjectDesc d;
                if (ParseObject(oj, "", d, ctx)) t->mObjects.push_back(std::move(d));
            }
            for (auto& o : t->mObjects) CollectPending(o, "", ctx);
            // Dry run of every component's fields on a throwaway instance: types and ids.
            auto known = [&ctx](int id) { return ctx.ids.count(id) > 0; };
            // A reference to an object further down works: for {"ref": 2}, id 2 is in `ctx.ids` by
            // now wherever it stands in the file.
            for (auto& p : ctx.pendingComponents) {
                auto c = ComponentRegistry::Create(p.desc->type);
                JsonFieldReader r(p.desc->fields, label + ": " + p.where, &errors, nullptr, known);
                c->Reflect(r);
            }
            for (auto& [where, ts] : ctx.pendingSets) {
                auto c = ComponentRegistry::Create(ts.first);
                if (!c) continue;
                json fields = ts.second;
                // "enabled" was let through above without being a listed field, so it is taken out
                // of this copy; the description keeps it in `set`.
                fields.erase("enabled");
                JsonFieldReader r(fields, label + ": " + where + " " + ts.first, &errors, nullptr,
                                  [](int) { return false; });
                c->Reflect(r);
            }
        }
    }
    if (errors.size() != firstError) {
        if (!errorsOut)
            for (size_t i = firstError; i < errors.size(); ++i) Log::Error("{}", errors[i]);
        return nullptr;
    }
    return t;
}

std::shared_ptr<Template> Template::LoadFile(const std::filesystem::path& file,
                                             const std::string& path) {
    auto text = Resources::ReadFile(file);
    if (!text) {
        Log::Error("template '{}': cannot read {}", path, file.string());
        return nullptr;
    }
    auto& loading = LoadingChain();
    // Pushed before Parse, because ParseObject compares nested paths with the chain; popped after
    // it, so that a sibling entry may name the same template again.
    loading.push_back(path);
    auto t = Parse(*text, path + ".json");
    loading.pop_back();
    return t;
}

}  // namespace eng
