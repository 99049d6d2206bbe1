#pragma once
// Where sounds are heard from: positioned sources are attenuated by their distance to the
// first enabled listener. The global volume scales everything; 0 silences the game (an ad
// on screen does that) and is kept by the audio system of the current engine.

#include "engine/core/Component.h"

namespace eng {

class AudioListener : public Component {
    ENG_COMPONENT(AudioListener)
public:
    // Volume of all sound, 0..1. Without an engine the call is ignored.
    static void SetGlobalVolume(float volume);
    static float GlobalVolume();

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace eng
