#include "game/core/LevelMusic.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Reflect.h"
#include "game/audio/SampleSound2D.h"
#include "game/core/GameApplication.h"

namespace crumble {

ENG_REGISTER_COMPONENT(LevelMusic);

void LevelMusic::Reflect(eng::FieldVisitor& v) {
    v.Field("key", key);
    v.Field("fadeInDuration", fadeInDuration);
}

void LevelMusic::OnStart() {
    // The root installs the key-to-clip lookup and owns the music player.
    GameApplication::Instance();
    SampleSound2D::PlayBackground(key, fadeInDuration);
}

}  // namespace crumble
