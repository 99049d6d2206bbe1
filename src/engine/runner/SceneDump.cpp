/*
 * Flattens the hierarchies of the loaded scenes into one JSON array, visiting scene by scene and
 * root by root. Parentage survives only in each object's path, and the scene name tells apart
 * equal paths in different scenes. Objects are not filtered by active state; the two flags report
 * it.
 */
#include "engine/runner/SceneDump.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"

namespace eng {

nlohmann::json DumpScenes(Engine& engine) {
    using nlohmann::json;
    json out;
    out["time"] = engine.Clock().time;
    out["activeScene"] = engine.Scenes().ActiveSceneName();
    json objects = json::array();
    for (Scene* s : engine.Scenes().LoadedScenes()) {
        for (SceneObject* root : s->Roots()) {
            root->VisitHierarchy([&](SceneObject& o) {
                json j;
                j["path"] = o.Path();
                j["scene"] = s->Name();
                j["active"] = o.ActiveSelf();
                j["activeInHierarchy"] = o.ActiveInHierarchy();
                j["layer"] = o.Layer();
                j["tag"] = o.Tag();
                glm::vec3 p = o.Position();
                j["position"] = {p.x, p.y, p.z};
                json comps = json::array();
                for (auto& c : o.Components()) {
                    // A component waiting to be destroyed is still in the list, so it is left out
                    // to show the object as it will remain.
                    if (c->IsDestroyRequested()) continue;
                    json cj;
                    cj["type"] = c->TypeName();
                    cj["enabled"] = c->Enabled();
                    // The component writes into the same object after type and enabled are set, so
                    // a state key with either name would replace it.
                    c->DumpState(cj);
                    comps.push_back(std::move(cj));
                }
                j["components"] = std::move(comps);
                objects.push_back(std::move(j));
            });
        }
    }
    out["objects"] = std::move(objects);
    return out;
}

}  // namespace eng
