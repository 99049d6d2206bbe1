// WAV sound clips (PCM 8/16/24/32-bit, float, extensible headers, odd chunks).
#include <span>

#include "FuzzSupport.h"
#include "engine/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    auto clip = eng::AudioClip::DecodeWav(std::span<const uint8_t>(data, size), "fuzz.wav");
    if (!clip) return 0;
    if (clip->Channels() < 1 || clip->Samples().size() % size_t(clip->Channels()) != 0)
        __builtin_trap();
    return 0;
}
