/*
 * Exposes the layout's tap count, figure count, hint and solution line to reflection under their
 * own names.
 */
#include "game/gameplay/crash/CrashLevelProperty.h"
#include "engine/core/Reflect.h"

#include "engine/core/ComponentRegistry.h"

namespace crumble {

ENG_REGISTER_COMPONENT(CrashLevelProperty);

void CrashLevelProperty::Reflect(eng::FieldVisitor& v) {
    v.Field("step", step);
    v.Field("peopleCount", peopleCount);
    v.Field("hint", hint);
    v.Field("line", line);
}

}  // namespace crumble
