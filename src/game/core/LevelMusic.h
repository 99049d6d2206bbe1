#pragma once
// Starts the level's music by sound key when it starts (muted while the music switch is
// off; a music already playing goes on without a restart when the next level loads).
//
// It lives with the application root, not with the sounds: a level started on its own
// (--scene) makes the root first, which installs the key-to-clip lookup the music needs.
//
// Fields: "key" (a SoundTemplate key, default "BGM"), "fadeInDuration" (seconds).

#include <string>

#include "engine/core/Component.h"

namespace crumble {

class LevelMusic : public eng::Component {
    ENG_COMPONENT(LevelMusic)
public:
    std::string key = "BGM";
    float fadeInDuration = 1.5f;

    void Reflect(eng::FieldVisitor& v) override;

protected:
    void OnStart() override;
};

}  // namespace crumble
