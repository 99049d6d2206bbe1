// Building objects from a parsed template (components made and their fields set before any
// life cycle runs), what its fields read ahead, and cloning a live tree. Template.cpp parses.
#include "engine/data/Template.h"

#include <unordered_map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/FieldIO.h"
#include "engine/data/Resources.h"

namespace eng {

using nlohmann::json;

// ---- instantiation ---------------------------------------------------------------------

namespace {
// State for one instantiation. Building only records what to write into each component; RunJobs
// does the writing once the whole tree stands, so a field may refer by id to an object that is
// built later.
struct BuildContext {
    // One component's pending fields. A null `fields` means that `ownedFields` holds them;
    // otherwise `fields` points into the template's own description, which has to stay alive until
    // RunJobs is done.
    struct FieldJob {
        Component* component;
        const json* fields;
        json ownedFields;  // used when fields come from a "set" merge
        const std::unordered_map<int, SceneObject*>* ids;
        std::string where;
    };
    // One id map per nested template placed. Jobs keep raw pointers to these maps, so each sits
    // behind its own allocation and stays put when the vector grows.
    std::vector<std::unique_ptr<std::unordered_map<int, SceneObject*>>> idMaps;
    std::vector<FieldJob> jobs;
};

std::unique_ptr<SceneObject> Build(const ObjectDesc& d, BuildContext& ctx,
                                   std::unordered_map<int, SceneObject*>& ids,
                                   const std::string& label);

void ApplyHeader(SceneObject& o, const ObjectDesc& d) {
    o.SetName(d.name);
    o.SetLayer(d.layer);
    o.SetTag(d.tag);
    o.SetLocalPosition(d.position);
    o.SetLocalRotation(d.rotation);
    o.SetLocalScale(d.scale);
    o.SetActive(d.active);
}

// Places another template's first object as one entry of the outer template. It gets an id map of
// its own: if a template using id 3 is placed twice, each copy resolves 3 to its own object and
// neither touches id 3 of the outer template.
std::unique_ptr<SceneObject> BuildNested(const ObjectDesc& d, BuildContext& ctx,
                                         std::unordered_map<int, SceneObject*>& outerIds,
                                         const std::string& label) {
    const Template& nested = *d.nested;
    auto* nestedIds =
        ctx.idMaps.emplace_back(std::make_unique<std::unordered_map<int, SceneObject*>>()).get();
    auto root = Build(nested.Objects()[0], ctx, *nestedIds, nested.Label());
    // Overrides from the outer entry.
    if (d.overrides.contains("name")) root->SetName(d.name);
    // The test is whether the entry wrote the key, not what the value is. An unwritten key leaves
    // the nested template's own value standing instead of replacing it with the description's
    // default.
    if (d.overrides.contains("layer")) root->SetLayer(d.layer);
    if (d.overrides.contains("tag")) root->SetTag(d.tag);
    if (d.overrides.contains("position")) root->SetLocalPosition(d.position);
    if (d.overrides.contains("rotation")) root->SetLocalRotation(d.rotation);
    if (d.overrides.contains("scale")) root->SetLocalScale(d.scale);
    if (d.overrides.contains("active")) root->SetActive(d.active);
    // Each key in "set" names a component type on the nested root. Only the root is searched, not
    // its children, and with two components of one type the first gets the fields.
    for (auto& [type, fields] : d.set.items()) {
        Component* target = nullptr;
        for (auto& c : root->Components())
            if (type == c->TypeName()) {
                target = c.get();
                break;
            }
        if (!target) {
            Log::Error("{}: {}: template root has no '{}' to set", label, root->Name(), type);
            continue;
        }
        if (fields.contains("enabled") && fields["enabled"].is_boolean())
            target->SetEnabled(fields["enabled"].get<bool>());
        // "enabled" was handled above and is not a reflected field, so it is taken out of a copy.
        // The nested build has already queued its own jobs, so this one runs later and its values
        // win. Ids in it are looked up in the outer map, as the outer template wrote them.
        json f = fields;
        f.erase("enabled");
        ctx.jobs.push_back(
            {target, nullptr, std::move(f), &outerIds, label + ": " + root->Name() + " " + type});
    }
    // To the outer template this id means the nested root; objects deeper inside cannot be reached
    // by an outer id.
    if (d.id) outerIds[d.id] = root.get();
    return root;
}

// Builds an object and, by recursion, everything below it. Jobs are queued with an object's
// components before those of its children.
std::unique_ptr<SceneObject> Build(const ObjectDesc& d, BuildContext& ctx,
                                   std::unordered_map<int, SceneObject*>& ids,
                                   const std::string& label) {
    if (d.nested) return BuildNested(d, ctx, ids, label);
    auto obj = SceneObjectBuilder::New(d.name);
    ApplyHeader(*obj, d);
    // An id of 0 means that the object has none. If an id repeats within one map, the last object
    // built keeps it.
    if (d.id) ids[d.id] = obj.get();
    for (auto& cd : d.components) {
        Component* c = obj->AddComponent(cd.type);
        // A component that could not be made is skipped along with its fields; the rest of the
        // object is still built.
        if (!c) continue;
        if (!cd.enabled) c->SetEnabled(false);
        ctx.jobs.push_back({c, &cd.fields, {}, &ids, label + ": " + d.name + " " + cd.type});
    }
    for (auto& child : d.children)
        SceneObjectBuilder::AddChild(*obj, Build(child, ctx, ids, label));
    return obj;
}

// Writes the queued fields in the order they were queued. Errors from all jobs are gathered and
// logged at the end, so one bad field does not stop the others.
void RunJobs(BuildContext& ctx) {
    std::vector<std::string> errors;
    for (auto& job : ctx.jobs) {
        const json& fields = job.fields ? *job.fields : job.ownedFields;
        if (fields.empty()) continue;
        auto* ids = job.ids;
        // An id that is not in the job's map resolves to null.
        JsonFieldReader r(fields, job.where, &errors, [ids](int id) -> SceneObject* {
            auto it = ids->find(id);
            return it == ids->end() ? nullptr : it->second;
        });
        job.component->Reflect(r);
    }
    for (auto& e : errors) Log::Error("{}", e);
}
}  // namespace

namespace {
// Walks the description without building anything. A nested template's own requests come first,
// then those from the "set" fields, so a resource that "set" replaces is still requested.
void CollectFrom(const ObjectDesc& d, std::vector<ResourceRequest>& out) {
    for (const auto& cd : d.components)
        if (auto fn = ComponentRegistry::PreloadOf(cd.type)) fn(cd.fields, out);
    if (d.nested) {
        d.nested->CollectPreloads(out);
        for (auto& [type, fields] : d.set.items())
            if (auto fn = ComponentRegistry::PreloadOf(type)) fn(fields, out);
    }
    for (const auto& child : d.children) CollectFrom(child, out);
}

// "set" is not searched, because it changes components that exist and adds none.
bool Has(const ObjectDesc& d, std::string_view type) {
    for (const auto& cd : d.components)
        if (cd.type == type) return true;
    if (d.nested && d.nested->HasComponent(type)) return true;
    for (const auto& child : d.children)
        if (Has(child, type)) return true;
    return false;
}
}  // namespace

void Template::CollectPreloads(std::vector<ResourceRequest>& out) const {
    for (const auto& d : mObjects) CollectFrom(d, out);
}

bool Template::HasComponent(std::string_view type) const {
    for (const auto& d : mObjects)
        if (Has(d, type)) return true;
    return false;
}

// All top-level objects share one id map, so they can refer to each other. Attaching waits until
// every root has its fields.
std::vector<SceneObject*> Template::Instantiate(SceneObject* parent, Scene* scene) const {
    BuildContext ctx;
    std::unordered_map<int, SceneObject*> ids;
    std::vector<std::unique_ptr<SceneObject>> roots;
    for (auto& d : mObjects) roots.push_back(Build(d, ctx, ids, mLabel));
    RunJobs(ctx);
    std::vector<SceneObject*> out;
    for (auto& r : roots) out.push_back(SceneObjectBuilder::Attach(std::move(r), parent, scene));
    return out;
}

// Builds the first top-level object alone, so ids belonging to the other top-level objects do not
// resolve here.
SceneObject* Template::InstantiateRoot(SceneObject* parent, Scene* scene) const {
    if (mObjects.empty()) return nullptr;
    BuildContext ctx;
    std::unordered_map<int, SceneObject*> ids;
    auto root = Build(mObjects[0], ctx, ids, mLabel);
    RunJobs(ctx);
    return SceneObjectBuilder::Attach(std::move(root), parent, scene);
}

SceneObject* Template::InstantiateRootAt(SceneObject* parent, const glm::vec3& worldPos,
                                         const glm::quat& worldRot) const {
    if (mObjects.empty()) return nullptr;
    BuildContext ctx;
    std::unordered_map<int, SceneObject*> ids;
    auto root = Build(mObjects[0], ctx, ids, mLabel);
    RunJobs(ctx);
    // Placement before attaching, so creation callbacks already see it.
    if (parent) {
        // Turns the world placement into the parent's space. With a parent turned 90 degrees about
        // Y, a world rotation of 90 degrees about Y becomes a local rotation of none. The scale
        // stays as the template has it.
        root->SetLocalPosition(glm::vec3(parent->WorldToLocal() * glm::vec4(worldPos, 1)));
        root->SetLocalRotation(glm::inverse(parent->Rotation()) * worldRot);
    } else {
        root->SetLocalPosition(worldPos);
        root->SetLocalRotation(worldRot);
    }
    return SceneObjectBuilder::Attach(std::move(root), parent, nullptr);
}

// ---- cloning ---------------------------------------------------------------------------

namespace {
// Copies the structure and headers only, noting each old and new pair. Field values wait until
// every object and component has an entry in `remap`.
std::unique_ptr<SceneObject> CloneTree(SceneObject& src,
                                       std::unordered_map<Object*, Object*>& remap,
                                       std::vector<std::pair<Component*, Component*>>& pairs) {
    auto o = SceneObjectBuilder::New(src.Name());
    o->SetLayer(src.Layer());
    o->SetTag(src.Tag());
    o->SetLocalPosition(src.LocalPosition());
    o->SetLocalRotation(src.LocalRotation());
    o->SetLocalScale(src.LocalScale());
    o->SetActive(src.ActiveSelf());
    remap[&src] = o.get();
    for (auto& c : src.Components()) {
        // A component about to be destroyed is not copied and gets no entry in `remap`.
        if (c->IsDestroyRequested()) continue;
        Component* copy = o->AddComponent(c->TypeName());
        if (!copy) continue;
        copy->SetEnabled(c->Enabled());
        remap[c.get()] = copy;
        pairs.push_back({c.get(), copy});
    }
    for (size_t i = 0; i < src.ChildCount(); ++i)
        SceneObjectBuilder::AddChild(*o, CloneTree(*src.Child(i), remap, pairs));
    return o;
}
}  // namespace

SceneObject* CloneObject(SceneObject* original, SceneObject* parent) {
    if (!original) return nullptr;
    std::unordered_map<Object*, Object*> remap;
    std::vector<std::pair<Component*, Component*>> pairs;
    auto root = CloneTree(*original, remap, pairs);
    // Runs after the whole tree is cloned, since a component may refer to one further down that
    // had no copy yet.
    for (auto& [from, to] : pairs) CopyFields(*from, *to, remap);
    if (!parent) {
        // Without a parent the clone takes the original's world placement: local (1,0,0) under a
        // parent at (5,0,0), unrotated and unscaled, becomes (6,0,0). With a parent given, the
        // local values are kept and apply relative to that parent.
        root->SetLocalPosition(original->Position());
        root->SetLocalRotation(original->Rotation());
        root->SetLocalScale(original->LossyScale());
        return SceneObjectBuilder::Attach(std::move(root), nullptr, original->GetScene());
    }
    return SceneObjectBuilder::Attach(std::move(root), parent, nullptr);
}

}  // namespace eng
