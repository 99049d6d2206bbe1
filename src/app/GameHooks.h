#pragma once
// How the game plugs into the runner: its first scene, and the platform set-up before it
// (the desktop native side and its settings, the analytics file, the events log of native
// calls and analytics, whether the engine log stays on).

#include "engine/runner/Runner.h"

namespace crumble {

eng::RunnerHooks MakeRunnerHooks();

}  // namespace crumble
