#pragma once
// Fonts and the glyph atlas behind UI text. The faces are the ones the game ships in the
// assets' Fonts/ folder (a Latin face in regular and bold, and a Simplified Chinese face), the
// same on every platform: no system font is ever asked for. A character is drawn by the
// requested face when it has it, so digits inside Chinese text keep the Latin look, else by
// the first shipped face that has it; a character no face has shows the replacement glyph
// (U+FFFD), never nothing. Glyphs are rasterised by FreeType at the pixel size they are shown
// at (crisp, anti-aliased) into 8-bit coverage pages that the renderer uploads when their
// version changes.
//
// Main thread only. The library lives for the process; faces and pages are never freed
// while it lives (a phone game shows a few sizes of a few dozen glyphs).

#include <glm/glm.hpp>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

// One shipped face.
struct FontFaceInfo {
    std::string file;  // as read, under the assets root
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
    // Drawn for a character that no shipped face has.
    static constexpr char32_t REPLACEMENT = 0xFFFD;
    // The folder under the assets root that holds the faces.
    static constexpr const char* FONTS_DIR = "Fonts";

    // The process-wide library (FreeType is initialised on first use; each face is read the
    // first time a character needs it).
    static FontLibrary& Get();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The face that draws `codepoint` when text asks for `family` ("sans-serif", the default,
    // or the family name of a shipped face; others are logged once and drawn as sans-serif).
    // When no face has the character, the requested face, which draws it as REPLACEMENT;
    // -1 only when the fonts could not be read at all.
    int FaceFor(std::string_view family, bool bold, char32_t codepoint);
    // Whether the face has a glyph of its own for the character.
    bool Covers(int face, char32_t codepoint) const;
    const FontFaceInfo& Face(int face) const;
    size_t FaceCount() const;

    // Rasterises (once) and returns the glyph of `codepoint` in `face` at `pixelSize` (the
    // replacement glyph when the face lacks it).
    const AtlasGlyph& Glyph(int face, char32_t codepoint, int pixelSize, bool bold);
    // The outline of that glyph, made once: the coverage of the glyph laid at eight offsets
    // `radius` pixels around (the sides and the diagonals), each copy `alpha` opaque and
    // blended over the others. Its size and bearing include the margin the offsets need, so
    // one quad draws what eight offset copies of the glyph would.
    const AtlasGlyph& OutlineGlyph(int face, char32_t codepoint, int pixelSize, bool bold,
                                   float radius, float alpha);
    // Kerning between two characters of one face at a size, in pixels.
    float Kerning(int face, char32_t left, char32_t right, int pixelSize);
    // Line metrics of a face at a size, in pixels: ascender (up), descender (down, negative),
    // and the distance between baselines.
    struct LineMetrics {
        float ascender = 0, descender = 0, lineHeight = 0;
    };
    LineMetrics Metrics(int face, int pixelSize);

    // A deque: pages stay where they are when one is added (meshes point at them).
    const std::deque<AtlasPage>& Pages() const { return mPages; }

private:
    FontLibrary();
    struct Impl;
    bool Pack(int w, int h, int& page, glm::ivec2& pos);

    std::unique_ptr<Impl> mImpl;
    std::deque<AtlasPage> mPages;
};

}  // namespace eng
