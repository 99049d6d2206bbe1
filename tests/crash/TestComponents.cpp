/*
 * Registers FrameAction with the engine's component registry from inside its own namespace.
 */
#include "crash/CrashTest.h"
#include "engine/data/ComponentRegistry.h"

namespace crashtest {
ENG_REGISTER_COMPONENT(FrameAction);
}
