// Pictures decoded into textures: shipped PNGs, screenshots read back, shared pictures.
#include "FuzzSupport.h"
#include "engine/render/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    // Each input is decoded once per flag value, into a fresh texture. A refused decode ends the
    // run, so the four-channel form is tried only on input the first pass accepted.
    for (bool rgba : {false, true}) {
        eng::Texture2D texture;
        if (!texture.LoadImage(data, size, rgba)) return 0;
        const size_t channels =
            texture.Pixels().size() / (size_t(texture.Width()) * size_t(texture.Height()));
        if (texture.Width() < 1 || texture.Height() < 1 || (rgba && channels != 4))
            __builtin_trap();
    }
    return 0;
}
