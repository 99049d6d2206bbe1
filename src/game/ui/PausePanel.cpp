/*
 * Registers the pause panel as a component; it adds no behaviour.
 */
#include "game/ui/PausePanel.h"

#include "engine/core/ComponentRegistry.h"

namespace crumble {

ENG_REGISTER_COMPONENT(PausePanel);

}  // namespace crumble
