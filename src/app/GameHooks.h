#pragma once
// How the game plugs into the runner: its first scene, and the platform set-up before it
// (the desktop native side and its settings, the analytics file, the events log of native
// calls and analytics, whether the engine log stays on).

#include <string>

#include "engine/runner/Runner.h"

namespace crumble {

eng::RunnerHooks MakeRunnerHooks();

// `--content-server URL`: the more-games content server instead of the native settings' one.
void SetContentServerOverride(std::string url);

}  // namespace crumble
