#pragma once
// The start-up of every program that makes engines (the game, the tools, the benchmarks, the
// test binaries) calls InstallEngineParts() once, before its first engine: it gives core's
// engine the scene layer's SceneManager and input's frame step (engine/core/EngineParts.h).

namespace eng {

void InstallEngineParts();

}  // namespace eng
