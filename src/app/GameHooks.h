#pragma once
// How the game plugs into the runner: its first scene, platform set-up and the bot.

#include "engine/runner/Runner.h"

namespace crumble {

eng::RunnerHooks MakeRunnerHooks();

}  // namespace crumble
