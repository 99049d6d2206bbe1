#pragma once
// Starts the level's music by sound key when it starts (muted while the music switch is
// off; a music already playing goes on without a restart when the next level loads).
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
