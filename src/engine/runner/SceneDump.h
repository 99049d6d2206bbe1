#pragma once
// A JSON picture of every loaded scene, for tests, bots and bug reports:
//   {"time": t, "activeScene": name, "objects": [ {"path": "Root/Child", "scene": name,
//     "active": b, "activeInHierarchy": b, "layer": n, "tag": s,
//     "components": [{"type": "Text", "enabled": b, ...state}]} ]}
// Objects come in hierarchy order; each component adds its own state (DumpState).

#include <nlohmann/json.hpp>

namespace eng {

class Engine;

nlohmann::json DumpScenes(Engine& engine);

}  // namespace eng
