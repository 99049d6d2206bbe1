#pragma once
// Writes animated GIFs (over giflib) from palette-indexed frames: the previews that the
// promotion tests and the local demo server hand out.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace crumble::contentserver {

struct GifWriterFrame {
    std::vector<std::uint8_t> indices;  // width * height palette indices, top row first
    int delayCentiseconds = 10;
    int transparentIndex = -1;  // -1: none
    int disposal = 0;           // 0 unspecified, 1 keep, 2 background, 3 previous
    // Sub-rectangle the indices cover (0 width: the whole screen).
    int left = 0, top = 0, width = 0, height = 0;
};

using GifPalette = std::vector<std::array<std::uint8_t, 3>>;  // up to 256 colours

// The GIF file bytes; empty when giflib refuses. `loopCount` 0 loops forever, < 0 writes no
// loop extension.
std::vector<std::uint8_t> WriteGif(int width, int height, const GifPalette& palette,
                                   const std::vector<GifWriterFrame>& frames, int loopCount = 0);

// A small animated test pattern: `frames` frames of `width` x `height`, frame i a solid colour
// i of a fixed palette with a moving bar, each shown for `delayCentiseconds`.
std::vector<std::uint8_t> PatternGif(int width, int height, int frames, int delayCentiseconds);

}  // namespace crumble::contentserver
