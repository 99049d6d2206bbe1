/*
 * Registers the two test components with the engine's component registry.
 */
#include "support/TestComponents.h"

namespace enginetest {
ENG_REGISTER_COMPONENT(Recorder);
ENG_REGISTER_COMPONENT(Linker);
}  // namespace enginetest
