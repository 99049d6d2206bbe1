/*
 * Registers the crash tests' FrameAction component with the engine's component registry.
 */
#include "engine/core/ComponentRegistry.h"
#include "game/gameplay/crash/CrashTest.h"

namespace crashtest {
ENG_REGISTER_COMPONENT(FrameAction);
}
