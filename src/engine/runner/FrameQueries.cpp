// What the runner asks of the renderer and the UI: pictures, renderer facts for the
// --frame-stats summary, and where on screen an object or a UI element is. The runner sits
// on top and calls down; render and ui know nothing of it.
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/runner/Runner.h"
#include "engine/runner/Script.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace eng {

// The runner asks before the frame whose moment the picture shows: each file gets the frame
// drawn next (the last one drawn may be an earlier picture's).
bool TakeScreenshot(Engine& e, const std::string& file) {
    auto* r = e.GetSystem<Renderer>();
    if (!r || !r->HasGL()) return false;
    r->SaveScreenshot(file);
    return true;
}

nlohmann::ordered_json RenderInfo(Engine& e) {
    nlohmann::ordered_json j;
    auto* r = e.GetSystem<Renderer>();
    if (!r) return j;
    j["api"] = r->ApiDescription();
    auto& q = r->Quality();
    j["quality"] = q.level == RenderQuality::Low ? "low" : "high";
    j["software_driver"] = q.softwareDriver;
    j["msaa_samples"] = q.samples;
    j["shadow_map"] = q.shadowSize;
    j["shadow_taps"] = q.shadowTaps;
    j["vertex_light"] = q.vertexLight;
    j["ui_layer_reuses"] = r->LayerReuses();
    j["ui_layer_builds"] = r->LayerBuilds();
    j["shadow_reuses"] = r->ShadowReuses();
    j["last_frame"] = {{"draw_calls", r->LastFrameStats().drawCalls},
                       {"meshes", r->LastFrameStats().meshes},
                       {"shadow_casters", r->LastFrameStats().shadowCasters}};
    return j;
}

// A world object's screen point: the centre of its mesh's bounds, else its position.
std::optional<glm::vec2> ResolveWorldPoint(Engine& e, const std::string& path) {
    SceneObject* o = e.FindObjectByPath(path);
    Camera* cam = Camera::Main();
    if (!o || !cam) return std::nullopt;
    glm::vec3 p = o->Position();
    if (auto* mr = o->GetComponent<MeshRendererBase>(); mr && mr->GetMesh())
        p = mr->WorldBounds().Center();
    glm::vec3 s = cam->WorldToScreenPoint(p);
    if (s.z <= 0) return std::nullopt;
    return glm::vec2(s);
}

// Scripts' "tap_ui": the centre of a shown element's rect, in screen pixels.
std::optional<glm::vec2> ResolveUiPoint(Engine& e, const std::string& path) {
    SceneObject* o = e.FindObjectByPath(path);
    if (!o || !o->ActiveInHierarchy()) return std::nullopt;
    auto* rt = o->GetComponent<UiRect>();
    Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    if (!canvas) return std::nullopt;
    glm::vec2 c[4];
    rt->CanvasCorners(c);
    return canvas->RootCanvas()->CanvasToScreen((c[0] + c[2]) * 0.5f);
}

// A press reaches the element when the topmost hit is the element, one of its children or
// one of its parents; nothing hit at all is no cover either (the press goes on to the world).
std::string UiCoverAt(Engine& e, const std::string& path, glm::vec2 point) {
    auto* ui = e.GetSystem<UiSystem>();
    SceneObject* target = e.FindObjectByPath(path);
    if (!ui || !target) return {};
    SceneObject* hit = ui->Raycast(point);
    if (!hit) return {};
    auto within = [](SceneObject* o, SceneObject* root) {
        for (; o; o = o->Parent())
            if (o == root) return true;
        return false;
    };
    if (within(hit, target) || within(target, hit)) return {};
    return hit->Path();
}

}  // namespace eng
