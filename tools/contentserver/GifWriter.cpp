/*
 * Encodes palette-indexed frames into a GIF held in memory. giflib hands its output to WriteBytes,
 * which appends to the vector passed as user data. WriteGif sends the screen and palette, the
 * optional loop extension and then the frames, carrying one ok flag so that a failed step skips
 * the rest yet still reaches the clean-up. PatternGif builds its frames in the same form and
 * passes them on.
 */
#include "GifWriter.h"

#include <gif_lib.h>

#include <algorithm>

namespace crumble::contentserver {

namespace {
int WriteBytes(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}
}  // namespace

std::vector<std::uint8_t> WriteGif(int width, int height, const GifPalette& palette,
                                   const std::vector<GifWriterFrame>& frames, int loopCount) {
    std::vector<std::uint8_t> out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, &WriteBytes, &err);
    if (!gif) return {};
    // A GIF colour table has a power-of-two size: 18 colours need 5 bits, and the 14 spare entries
    // stay black.
    int bits = 1;
    while ((1 << bits) < static_cast<int>(palette.size()) && bits < 8) ++bits;
    std::vector<GifColorType> colors(static_cast<std::size_t>(1 << bits), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size() && i < colors.size(); ++i)
        colors[i] = {palette[i][0], palette[i][1], palette[i][2]};
    ColorMapObject* map = GifMakeMapObject(1 << bits, colors.data());
    EGifSetGifVersion(gif, true);  // GIF89a: frame delays and the loop extension
    bool ok = map && EGifPutScreenDesc(gif, width, height, bits, 0, map) == GIF_OK;
    if (ok && loopCount >= 0) {
        unsigned char app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // Sub-block id 1, then the count with its low byte first: 300 gives 0x2c, 0x01.
        unsigned char loop[] = {1, static_cast<unsigned char>(loopCount & 0xff),
                                static_cast<unsigned char>((loopCount >> 8) & 0xff)};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, sizeof app, app) == GIF_OK &&
             EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK &&
             EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    for (const auto& f : frames) {
        if (!ok) break;
        // The control block applies to the image that follows it, so it has to go out before the
        // image descriptor.
        GraphicsControlBlock gcb{f.disposal, false, f.delayCentiseconds, f.transparentIndex};
        GifByteType ext[4];
        std::size_t n = EGifGCBToExtension(&gcb, ext);
        // A width of 0 selects the whole screen for both sizes, whatever height says.
        const int w = f.width > 0 ? f.width : width, h = f.width > 0 ? f.height : height;
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) == GIF_OK &&
             EGifPutImageDesc(gif, f.left, f.top, w, h, false, nullptr) == GIF_OK;
        std::vector<GifPixelType> row(static_cast<std::size_t>(w));
        for (int y = 0; ok && y < h; ++y) {
            // EGifPutLine takes a writable row, so the frame's const indices are copied first;
            // they must hold at least w * h entries.
            std::copy_n(f.indices.begin() + static_cast<std::ptrdiff_t>(y) * w, w, row.begin());
            ok = EGifPutLine(gif, row.data(), w) == GIF_OK;
        }
    }
    if (map) GifFreeMapObject(map);
    // Closing writes the trailer, so it can fail too, and out is complete only after it.
    if (EGifCloseFile(gif, &err) != GIF_OK) ok = false;
    return ok ? out : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> PatternGif(int width, int height, int frames, int delayCentiseconds) {
    GifPalette palette = {{240, 90, 80},   {250, 180, 60},  {90, 190, 110}, {70, 140, 230},
                          {160, 100, 220}, {250, 250, 250}, {40, 40, 60},   {255, 120, 180}};
    std::vector<GifWriterFrame> list;
    for (int i = 0; i < frames; ++i) {
        GifWriterFrame f;
        f.delayCentiseconds = delayCentiseconds;
        f.indices.assign(static_cast<std::size_t>(width) * height,
                         static_cast<std::uint8_t>(i % 5));
        // With width 80 and 10 frames, frame 3 has its bar at 3 * 80 / 10 = 24, 10 pixels wide.
        int bar = (i * width / std::max(frames, 1)) % width;
        for (int y = 0; y < height; ++y)
            for (int x = bar; x < std::min(width, bar + std::max(1, width / 8)); ++x)
                f.indices[static_cast<std::size_t>(y) * width + x] = 5;
        list.push_back(std::move(f));
    }
    return WriteGif(width, height, palette, list);
}

}  // namespace crumble::contentserver
