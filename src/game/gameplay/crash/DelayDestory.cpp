/*
 * Requests the owner's destruction once, on start, passing the destroyTime held at that moment as
 * the delay.
 */
#include "game/gameplay/crash/DelayDestory.h"
#include "engine/core/Reflect.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"

namespace crumble {

ENG_REGISTER_COMPONENT(DelayDestory);

void DelayDestory::Reflect(eng::FieldVisitor& v) {
    v.Field("destroyTime", destroyTime);
}

void DelayDestory::OnStart() {
    eng::Destroy(Owner(), destroyTime);
}

}  // namespace crumble
