#pragma once
// Decodes an animated GIF (over giflib) into whole RGBA frames, each with its delay: images
// are composed on the logical screen (transparency, the three disposal methods, interlacing,
// local and global palettes), and images without a delay build up the next shown frame
// rather than being frames of their own. An image of zero width or height draws nothing; a
// file with no image shows its empty (transparent) screen. A GIF87a file plays once. Pure
// CPU work, safe on any thread.
//
// The bytes are outside input (downloaded previews): sizes and the decoded memory are capped,
// and a file that breaks off keeps the frames that decoded completely before the break.
//
//   std::string err;
//   auto anim = eng::GifDecoder::Decode(bytes, err);
//   if (!anim) Log::Warn("preview: {}", err);

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct GifFrame {
    std::vector<std::uint8_t> rgba;  // width * height * 4, top row first
    float delaySeconds = 0.1f;       // how long the frame stays up
};

struct GifAnimation {
    int width = 0, height = 0;
    std::vector<GifFrame> frames;
    // Times to play the animation from the file (0: forever; 1 when the file says nothing,
    // and always 1 for a GIF87a file).
    int loopCount = 1;
    // Total of the frame delays.
    float DurationSeconds() const;
};

struct GifLimits {
    int maxSide = 4096;                        // logical screen width and height
    std::size_t maxFrames = 2000;              // frames past this are dropped
    std::size_t maxDecodedBytes = 128u << 20;  // RGBA of all frames; later frames are dropped
    std::size_t maxImages = 20000;             // images (shown or not) past this are dropped
    // Whole-screen copies that "restore to previous" needs, in bytes; images past it dropped.
    std::size_t maxWorkBytes = std::size_t(2) << 30;
};

class GifDecoder {
public:
    // The animation, or nullopt with `error` set when not even one frame decodes. With an
    // animation, a non-empty `error` says what was left out (frames past a limit, or the
    // break in a file that ends early). `cancel` (optional) is checked between records: a
    // set flag ends the decode with nullopt.
    static std::optional<GifAnimation> Decode(const std::uint8_t* data, std::size_t size,
                                              std::string& error, const GifLimits& limits = {},
                                              const std::atomic<bool>* cancel = nullptr);
    static std::optional<GifAnimation> Decode(const std::vector<std::uint8_t>& bytes,
                                              std::string& error, const GifLimits& limits = {}) {
        return Decode(bytes.data(), bytes.size(), error, limits);
    }
    // Whether the bytes start with a GIF signature ("GIF87a" or "GIF89a").
    static bool HasGifSignature(const std::uint8_t* data, std::size_t size);

    // A delay of 10 ms means "as fast as possible" in old encoders; like browsers we show
    // such frames for 100 ms so that these files play at the speed they were made for. (An
    // image with no delay at all is no frame: it is part of the next one.) The last frame
    // of a file that ends on images without a delay also stays 100 ms.
    static float DelayFromCentiseconds(int centiseconds);
};

}  // namespace eng
