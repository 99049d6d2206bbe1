// Animated GIF previews as they arrive from the content server (giflib underneath).
#include "FuzzSupport.h"
#include "engine/render/GifDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    // Small limits keep each run fast; the checks are the same at any size.
    eng::GifLimits limits;
    limits.maxSide = 256;
    limits.maxFrames = 64;
    limits.maxDecodedBytes = 4u << 20;
    limits.maxImages = 512;  // images without a delay are cheap to write, not to compose
    limits.maxWorkBytes = 64u << 20;
    std::string error;
    auto anim = eng::GifDecoder::Decode(data, size, error, limits);
    if (!anim) return 0;
    const std::size_t frameBytes = std::size_t(anim->width) * std::size_t(anim->height) * 4;
    for (auto& f : anim->frames)
        if (f.rgba.size() != frameBytes || !(f.delaySeconds > 0)) __builtin_trap();
    return 0;
}
