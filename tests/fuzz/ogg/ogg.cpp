// Ogg Vorbis sound clips and music (libvorbisfile underneath, reading from memory).
#include <span>

#include "FuzzSupport.h"
#include "engine/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    auto clip = eng::AudioClip::DecodeOgg(std::span<const uint8_t>(data, size), "fuzz.ogg");
    if (!clip) return 0;
    if (clip->Channels() < 1 || clip->Channels() > 8 ||
        clip->Samples().size() % size_t(clip->Channels()) != 0)
        __builtin_trap();
    return 0;
}
