#include "game/gameplay/crash/DelayDestory.h"

#include "engine/core/SceneObject.h"
#include "engine/data/ComponentRegistry.h"

namespace crumble {

ENG_REGISTER_COMPONENT(DelayDestory);

void DelayDestory::Reflect(eng::FieldVisitor& v) {
    v.Field("destroyTime", destroyTime);
}

void DelayDestory::OnStart() {
    eng::Destroy(Owner(), destroyTime);
}

}  // namespace crumble
