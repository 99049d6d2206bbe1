/*
 * Turns GIF bytes held in memory into full-screen RGBA frames. Decode lets giflib pull its input
 * through ReadBytes, then walks the records in file order: extensions set the control block and
 * loop count for what follows, and images are drawn onto one shared canvas. A copy of that canvas
 * becomes a frame once an image carries a delay. Disposal runs after the copy, so it changes only
 * what the next image is drawn over.
 */
#include "engine/render/GifDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace eng {

namespace {

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int n) {
    auto* r = static_cast<Reader*>(gif->UserData);
    // A negative request counts as zero instead of turning into a huge unsigned size. pos never
    // passes size, so the subtraction can't wrap. A short count is how giflib learns that the data
    // has ended.
    std::size_t take =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), r->size - r->pos);
    std::memcpy(out, r->data + r->pos, take);
    r->pos += take;
    return static_cast<int>(take);
}

// Lets the unique_ptr in Decode close the giflib handle on every return path.
struct GifCloser {
    void operator()(GifFileType* g) const {
        int err = 0;
        DGifCloseFile(g, &err);
    }
};

std::string GifError(int code) {
    const char* s = GifErrorString(code);
    // giflib returns null for codes it doesn't know, and a std::string can't be built from null.
    return s ? s : "unknown giflib error " + std::to_string(code);
}

}  // namespace

float GifAnimation::DurationSeconds() const {
    float t = 0;
    for (auto& f : frames) t += f.delaySeconds;
    return t;
}

bool GifDecoder::HasGifSignature(const std::uint8_t* data, std::size_t size) {
    // The length test must come first, or memcmp could read past a short buffer. Decode also
    // relies on it before it looks at data[4].
    return size >= 6 &&
           (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

float GifDecoder::DelayFromCentiseconds(int centiseconds) {
    // 0 and 1 both give 0.1 s, while 2 gives 0.02 s and 10 gives 0.1 s.
    return centiseconds <= 1 ? 0.1f : static_cast<float>(centiseconds) / 100.0f;
}

std::optional<GifAnimation> GifDecoder::Decode(const std::uint8_t* data, std::size_t size,
                                               std::string& error, const GifLimits& limits,
                                               const std::atomic<bool>* cancel) {
    error.clear();
    if (!HasGifSignature(data, size)) {
        error = "not a GIF file (no GIF87a/GIF89a signature)";
        return std::nullopt;
    }
    // GIF87a knows no extensions: a loop block in such a file is not part of it.
    const bool gif87a = data[4] == '7';
    // Declared before gif so that it is destroyed after it: giflib holds a pointer to this object
    // for as long as the handle is open.
    Reader reader{data, size};
    int openError = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, &ReadBytes, &openError));
    if (!gif) {
        error = GifError(openError);
        return std::nullopt;
    }
    const int w = gif->SWidth, h = gif->SHeight;
    if (w <= 0 || h <= 0 || w > limits.maxSide || h > limits.maxSide) {
        error = "logical screen " + std::to_string(w) + "x" + std::to_string(h) +
                " is empty or larger than " + std::to_string(limits.maxSide) + " pixels a side";
        return std::nullopt;
    }
    // The side check above bounds this. At the default limit of 4096 a frame takes 64 MiB, so
    // exactly two such frames fit the default maxDecodedBytes.
    const std::size_t frameBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;

    GifAnimation anim;
    anim.width = w;
    anim.height = h;
    std::vector<std::uint8_t> canvas(frameBytes, 0);  // transparent, as browsers start
    std::vector<std::uint8_t> previous;
    std::vector<GifByteType> line;
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    std::size_t decodedBytes = 0, images = 0, workBytes = 0;
    bool truncated = false;
    // Images drawn since the last shown frame: sub-images without a delay build up the
    // next frame instead of each being one.
    bool pending = false;
    int loopCount = 1;

    // The normal end of a decode. Leftover images get the 0.1 s that a delay of 0 maps to.
    auto finish = [&]() -> std::optional<GifAnimation> {
        // A file that ends on images without a delay shows what they built; a file with no
        // image at all shows its empty screen.
        if (pending || (anim.frames.empty() && !truncated))
            anim.frames.push_back({canvas, DelayFromCentiseconds(0)});
        anim.loopCount = gif87a ? 1 : loopCount;
        return anim;
    };
    // Sets the error even when an animation is returned, so callers must test the optional and not
    // the string. Images still pending after the last shown frame are left out here.
    auto fail = [&](const std::string& what) -> std::optional<GifAnimation> {
        error = what;
        // A file that breaks off keeps what decoded before the break: its shown frames, or
        // else what its complete images built.
        if (!anim.frames.empty()) {
            anim.loopCount = gif87a ? 1 : loopCount;
            return anim;
        }
        if (pending) return finish();
        return std::nullopt;
    };

    for (;;) {
        // Cancelling also throws away the frames decoded so far, unlike a limit or a broken file.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            error = "cancelled";
            return std::nullopt;
        }
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return fail(GifError(gif->Error));
        if (type == TERMINATE_RECORD_TYPE) break;

        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR)
                return fail(GifError(gif->Error));
            bool netscape = false;
            bool first = true;
            // giflib hands over one sub-block at a time, with its length in ext[0] and the data
            // after it, and sets ext to null after the last one.
            while (ext) {
                if (code == GRAPHICS_EXT_FUNC_CODE && first) {
                    // A malformed control block falls back to the defaults, so no delay or
                    // transparency from it reaches the next image.
                    if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_ERROR)
                        gcb = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
                } else if (code == APPLICATION_EXT_FUNC_CODE && first) {
                    // The length is checked before the 11 name bytes are compared. Only the first
                    // sub-block names the application; the loop count comes in a later one.
                    netscape = ext[0] == 11 && (std::memcmp(ext + 1, "NETSCAPE2.0", 11) == 0 ||
                                                std::memcmp(ext + 1, "ANIMEXTS1.0", 11) == 0);
                } else if (netscape && ext[0] >= 3 && ext[1] == 1) {
                    // The count is stored low byte first: bytes 5 and 1 give 5 + 256 = 261.
                    loopCount = ext[2] | (ext[3] << 8);
                }
                first = false;
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR)
                    return fail(GifError(gif->Error));
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;

        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return fail(GifError(gif->Error));
        const GifImageDesc& d = gif->Image;
        // An image's own palette wins over the global one. Both can be missing, which matters only
        // if the image has pixels to draw.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (++images > limits.maxImages) {
            truncated = true;
            break;
        }
        if (d.Width < 0 || d.Height < 0)
            return fail("image " + std::to_string(images - 1) + " has a bad size");
        const bool empty = d.Width == 0 || d.Height == 0;
        if (!empty && (!map || !map->Colors))
            return fail("image " + std::to_string(images - 1) + " has no palette");

        // The copy has to be taken before drawing, as it is what the canvas returns to afterwards.
        // A 1000x1000 screen costs 4,000,000 bytes each time, so the default budget covers 536
        // such images.
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            // Whole-screen copies are what a hostile file could pile up: they have a budget.
            workBytes += frameBytes;
            if (workBytes > limits.maxWorkBytes) {
                truncated = true;
                break;
            }
            previous = canvas;
        }

        if (empty) {
            // Draws nothing; its data (a code stream for no pixels) is passed over.
            int codeSize = 0;
            GifByteType* block = nullptr;
            if (DGifGetCode(gif.get(), &codeSize, &block) == GIF_ERROR)
                return fail(GifError(gif->Error));
            // The blocks must be read to the end, or the next pass of the main loop would take
            // image data for a record type.
            while (block)
                if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR)
                    return fail(GifError(gif->Error));
        } else {
            line.resize(static_cast<std::size_t>(d.Width));
            // Interlaced images arrive in four passes of rows.
            static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
            const int passes = d.Interlace ? 4 : 1;
            // The passes together visit each row once. For 10 rows they are 0 and 8, then 4, then
            // 2 and 6, then 1, 3, 5, 7 and 9.
            for (int pass = 0; pass < passes; ++pass) {
                const int start = d.Interlace ? kStart[pass] : 0;
                const int step = d.Interlace ? kStep[pass] : 1;
                for (int row = start; row < d.Height; row += step) {
                    // Rows outside the screen are still read, because the compressed pixels come
                    // as one sequence. Clipping happens only after the read.
                    if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR)
                        return fail(GifError(gif->Error));
                    const int y = d.Top + row;
                    if (y < 0 || y >= h) continue;
                    for (int col = 0; col < d.Width; ++col) {
                        const int x = d.Left + col;
                        if (x < 0 || x >= w) continue;
                        const int index = line[static_cast<std::size_t>(col)];
                        // A skipped pixel keeps what the canvas already shows there. The palette
                        // bound also stops a read past the end of Colors.
                        if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
                        const GifColorType& c = map->Colors[index];
                        std::uint8_t* p = &canvas[(static_cast<std::size_t>(y) * w + x) * 4];
                        p[0] = c.Red;
                        p[1] = c.Green;
                        p[2] = c.Blue;
                        p[3] = 255;
                    }
                }
            }
        }
        // Set for an empty image too, so one with a delay still yields a frame of the unchanged
        // canvas.
        pending = true;

        if (gcb.DelayTime > 0) {
            // The image has a delay: what the screen shows now is a frame.
            if (anim.frames.size() >= limits.maxFrames ||
                decodedBytes + frameBytes > limits.maxDecodedBytes) {
                truncated = true;
                pending = false;
                break;
            }
            // The frame gets its own copy, since the canvas goes on changing.
            anim.frames.push_back({canvas, DelayFromCentiseconds(gcb.DelayTime)});
            decodedBytes += frameBytes;
            pending = false;
        }

        // What the next image is drawn over.
        if (gcb.DisposalMode == DISPOSE_BACKGROUND && !empty) {
            // The rectangle is clipped to the screen: Left 90 and Width 20 on a 100-pixel screen
            // clear columns 90 to 99.
            const int x0 = std::max(0, d.Left), x1 = std::min(w, d.Left + d.Width);
            const int y0 = std::max(0, d.Top), y1 = std::min(h, d.Top + d.Height);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    std::memset(&canvas[(static_cast<std::size_t>(y) * w + x) * 4], 0, 4);
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS && previous.size() == canvas.size()) {
            // Swapping avoids another full copy. The drawn-over pixels left in previous are
            // overwritten before they are needed again.
            canvas.swap(previous);
        }
        // A control block applies to one image only. Without this reset, its delay and
        // transparency would carry over to later images.
        gcb = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
    if (truncated) {
        if (anim.frames.empty()) {
            error = "a frame is larger than the decode limit";
            return std::nullopt;
        }
        error = "kept the first " + std::to_string(anim.frames.size()) + " frames (decode limit)";
        anim.loopCount = gif87a ? 1 : loopCount;
        return anim;
    }
    return finish();
}

}  // namespace eng
