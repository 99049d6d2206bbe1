/*
 * Hands its own object to TolvaUtils::AutoSetLabel once, when the component is created.
 */
#include "game/ui/LabelLocalizer.h"

#include "engine/core/ComponentRegistry.h"
#include "game/core/TolvaUtils.h"

namespace crumble {

ENG_REGISTER_COMPONENT(LabelLocalizer);

void LabelLocalizer::OnCreate() {
    TolvaUtils::AutoSetLabel(Owner());
}

}  // namespace crumble
