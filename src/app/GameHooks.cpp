#include "app/GameHooks.h"

namespace crumble {

eng::RunnerHooks MakeRunnerHooks() {
    eng::RunnerHooks hooks;
    hooks.firstScene = "Application";
    return hooks;
}

}  // namespace crumble
