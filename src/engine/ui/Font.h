#pragma once
// Fonts and the glyph atlas behind UI text. Faces are found through fontconfig, asked with
// the characters of the string so that Chinese text gets a CJK face while Latin text keeps
// the requested one; every character falls back to the first face that has it. Glyphs are
// rasterised by FreeType at the pixel size they are shown at (crisp, anti-aliased) into
// 8-bit coverage pages that the renderer uploads when their version changes.
//
// Main thread only. The library lives for the process; faces and pages are never freed
// while it lives (a phone game shows a few sizes of a few dozen glyphs).

#include <glm/glm.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

// One face of a font file (a .ttc holds several; `index` picks one).
struct FontFaceInfo {
    std::string file;
    int index = 0;
    std::string family;
    bool hasBold = false;  // the face is bold itself (otherwise bold is synthesised)
};

// A glyph in the atlas, in pixels of its raster size.
struct AtlasGlyph {
    int page = -1;      // -1: nothing to draw (a space)
    glm::ivec2 pos{0};  // top-left in the page
    glm::ivec2 size{0};
    glm::vec2 bearing{0};  // from the pen position to the bitmap's top-left (y up)
    float advance = 0;
};

// Zero bytes from calloc: the kernel backs a page of it only once a glyph is written there,
// so the rows a page has not reached yet cost no memory.
class ZeroedBytes {
public:
    explicit ZeroedBytes(size_t n)
        : mData(static_cast<uint8_t*>(std::calloc(n ? n : 1, 1))), mSize(n) {
        if (!mData) throw std::bad_alloc();
    }
    uint8_t* data() { return mData.get(); }
    const uint8_t* data() const { return mData.get(); }
    size_t size() const { return mSize; }
    uint8_t& operator[](size_t i) { return mData[i]; }
    uint8_t operator[](size_t i) const { return mData[i]; }

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], Free> mData;
    size_t mSize = 0;
};

// A square coverage page: one byte per pixel, rows top first.
struct AtlasPage {
    static constexpr int SIZE = 1024;
    ZeroedBytes pixels{size_t(SIZE) * SIZE};
    uint64_t version = 1;  // bumped when glyphs are added
    // Shelf packing state.
    int shelfX = 1, shelfY = 1, shelfH = 0;
};

class FontLibrary {
public:
    // The process-wide library (FreeType and fontconfig are initialised on first use).
    static FontLibrary& Get();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The face used for `codepoint` when text asks for `family` (a fontconfig family such
    // as "sans-serif" or "DejaVu Sans"); -1 when no installed font has the character.
    int FaceFor(std::string_view family, bool bold, char32_t codepoint);
    const FontFaceInfo& Face(int face) const;
    size_t FaceCount() const;

    // Rasterises (once) and returns the glyph of `codepoint` in `face` at `pixelSize`.
    const AtlasGlyph& Glyph(int face, char32_t codepoint, int pixelSize, bool bold);
    // Kerning between two characters of one face at a size, in pixels.
    float Kerning(int face, char32_t left, char32_t right, int pixelSize);
    // Line metrics of a face at a size, in pixels: ascender (up), descender (down, negative),
    // and the distance between baselines.
    struct LineMetrics {
        float ascender = 0, descender = 0, lineHeight = 0;
    };
    LineMetrics Metrics(int face, int pixelSize);

    const std::vector<AtlasPage>& Pages() const { return mPages; }

private:
    FontLibrary();
    struct Impl;
    bool Pack(int w, int h, int& page, glm::ivec2& pos);

    std::unique_ptr<Impl> mImpl;
    std::vector<AtlasPage> mPages;
};

}  // namespace eng
