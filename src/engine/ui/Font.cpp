/*
 * Picks a font face for each character and rasterises glyphs into shared atlas pages. FaceFor
 * yields a face id, which Metrics, Kerning and Glyph then take; Glyph asks Pack for room and
 * copies the bitmap into the page. Face choices and glyphs are cached, failures included, so
 * fontconfig and FreeType do that work once per key.
 */
#include "engine/ui/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/core/Log.h"

namespace eng {

struct FontLibrary::Impl {
    // A face id is the slot's index in faces, so slots are only appended; removing one would shift
    // the ids held by the caches and by callers.
    struct FaceSlot {
        FontFaceInfo info;
        FT_Face face = nullptr;
        int pixelSize = 0;
        FcCharSet* charset = nullptr;  // what fontconfig says the face covers
    };
    FT_Library ft = nullptr;
    std::vector<FaceSlot> faces;
    std::map<std::pair<std::string, int>, int> faceByFile;
    std::map<std::string, int> primaryByFamily;  // "family|b" -> face (or -1)
    std::map<std::pair<std::string, char32_t>, int> byCodepoint;
    // Glyph returns references into this map; they stay valid when later glyphs cause a rehash.
    std::unordered_map<uint64_t, AtlasGlyph> glyphs;

    // The same file and index reached through different families share one id. A face that fails
    // to open is stored as -1, so it is not tried or logged again.
    int LoadFace(const std::string& file, int index, FcPattern* pattern) {
        auto key = std::make_pair(file, index);
        if (auto it = faceByFile.find(key); it != faceByFile.end()) return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(ft, file.c_str(), index, &face) != 0) {
            Log::Warn("Font: cannot open face {} of {}", index, file);
            faceByFile[key] = -1;
            return -1;
        }
        FaceSlot slot;
        slot.info.file = file;
        slot.info.index = index;
        slot.info.family = face->family_name ? face->family_name : "";
        slot.info.hasBold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        slot.face = face;
        // The callers destroy the pattern that owns this set, so the slot takes its own reference,
        // released in the library's destructor.
        FcCharSet* cs = nullptr;
        if (pattern && FcPatternGetCharSet(pattern, FC_CHARSET, 0, &cs) == FcResultMatch)
            slot.charset = FcCharSetCopy(cs);
        faces.push_back(slot);
        int id = static_cast<int>(faces.size()) - 1;
        faceByFile[key] = id;
        return id;
    }

    int LoadFromPattern(FcPattern* font) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return -1;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        return LoadFace(reinterpret_cast<const char*>(file), index, font);
    }

    // The caller must destroy the returned pattern. The two substitutions apply the fontconfig
    // configuration and its defaults, which matching expects to be done first.
    FcPattern* MakePattern(const std::string& family, bool bold, FcCharSet* cs) {
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
        if (!pat) pat = FcPatternCreate();
        FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        if (cs) FcPatternAddCharSet(pat, FC_CHARSET, cs);
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        return pat;
    }

    // fontconfig answers with its nearest match, so the face may belong to another family than the
    // one asked for.
    int Primary(const std::string& family, bool bold) {
        std::string key = family + (bold ? "|b" : "|r");
        if (auto it = primaryByFamily.find(key); it != primaryByFamily.end()) return it->second;
        FcPattern* pat = MakePattern(family, bold, nullptr);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pat, &result);
        int id = match ? LoadFromPattern(match) : -1;
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pat);
        if (id < 0) Log::Warn("Font: no font found for family '{}'", family);
        primaryByFamily[key] = id;
        return id;
    }

    // face must be a valid id. Without a charset the font's own character map decides, where glyph
    // index 0 means missing.
    bool Covers(int face, char32_t cp) const {
        const FaceSlot& s = faces[face];
        if (s.charset) return FcCharSetHasChar(s.charset, cp);
        return FT_Get_Char_Index(s.face, cp) != 0;
    }
};

FontLibrary& FontLibrary::Get() {
    static FontLibrary library;
    return library;
}

FontLibrary::FontLibrary() : mImpl(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&mImpl->ft) != 0) Log::Error("Font: FreeType failed to start");
    if (!FcInit()) Log::Error("Font: fontconfig failed to start");
}

FontLibrary::~FontLibrary() {
    // Faces go before the library: FT_Done_FreeType also frees faces that are still open, so the
    // reverse order would release them twice.
    for (auto& f : mImpl->faces) {
        if (f.charset) FcCharSetDestroy(f.charset);
        if (f.face) FT_Done_Face(f.face);
    }
    if (mImpl->ft) FT_Done_FreeType(mImpl->ft);
}

const FontFaceInfo& FontLibrary::Face(int face) const {
    return mImpl->faces.at(face).info;
}
size_t FontLibrary::FaceCount() const {
    return mImpl->faces.size();
}

int FontLibrary::FaceFor(std::string_view familyView, bool bold, char32_t cp) {
    std::string family(familyView.empty() ? "sans-serif" : familyView);
    std::string fkey = family + (bold ? "|b" : "|r");
    auto key = std::make_pair(fkey, cp);
    if (auto it = mImpl->byCodepoint.find(key); it != mImpl->byCodepoint.end()) return it->second;

    // The family's own face wins for every character it has, so digits inside Chinese text
    // keep the Latin look.
    int id = mImpl->Primary(family, bold);
    if (id < 0 || !mImpl->Covers(id, cp)) {
        id = -1;
        // Ask with the character itself: without it fontconfig answers with a Latin font.
        FcCharSet* cs = FcCharSetCreate();
        FcCharSetAddChar(cs, cp);
        FcPattern* pat = mImpl->MakePattern(family, bold, cs);
        FcResult result;
        FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &result);
        if (set) {
            // Fonts come best match first. The loop goes on until one both has the character and
            // loads, so a file that cannot be opened falls through to the next.
            for (int i = 0; i < set->nfont && id < 0; ++i) {
                FcCharSet* fcs = nullptr;
                if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &fcs) != FcResultMatch ||
                    !FcCharSetHasChar(fcs, cp))
                    continue;
                id = mImpl->LoadFromPattern(set->fonts[i]);
            }
            FcFontSetDestroy(set);
        }
        FcPatternDestroy(pat);
        FcCharSetDestroy(cs);
    }
    mImpl->byCodepoint[key] = id;
    return id;
}

// A FreeType face has one active size at a time, shared by Metrics, Kerning and Glyph, so each
// sets it before use. Width 0 means the same as the height.
static void SetPixelSize(FT_Face face, int& current, int px) {
    if (current == px) return;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
    current = px;
}

FontLibrary::LineMetrics FontLibrary::Metrics(int face, int pixelSize) {
    LineMetrics m;
    if (face < 0 || face >= static_cast<int>(mImpl->faces.size())) return m;
    auto& slot = mImpl->faces[face];
    SetPixelSize(slot.face, slot.pixelSize, std::clamp(pixelSize, 1, 512));
    const FT_Size_Metrics& sm = slot.face->size->metrics;
    // FreeType gives these in 1/64 pixel: a raw 1216 is 19 pixels.
    m.ascender = static_cast<float>(sm.ascender) / 64.0f;
    m.descender = static_cast<float>(sm.descender) / 64.0f;
    m.lineHeight = static_cast<float>(sm.height) / 64.0f;
    return m;
}

float FontLibrary::Kerning(int face, char32_t left, char32_t right, int pixelSize) {
    if (face < 0 || face >= static_cast<int>(mImpl->faces.size())) return 0;
    auto& slot = mImpl->faces[face];
    if (!FT_HAS_KERNING(slot.face)) return 0;
    SetPixelSize(slot.face, slot.pixelSize, std::clamp(pixelSize, 1, 512));
    FT_Vector k{0, 0};
    FT_Get_Kerning(slot.face, FT_Get_Char_Index(slot.face, left),
                   FT_Get_Char_Index(slot.face, right), FT_KERNING_DEFAULT, &k);
    return static_cast<float>(k.x) / 64.0f;
}

// Fills shelves left to right and top to bottom on the last page only; earlier pages are not
// revisited. With pages of 1024 a side of 1022 still fits and 1023 is refused. The second attempt
// runs on a fresh page, where whatever passed the size check fits.
bool FontLibrary::Pack(int w, int h, int& page, glm::ivec2& pos) {
    constexpr int GAP = 1;  // keeps bilinear sampling from bleeding between glyphs
    if (w + 2 * GAP > AtlasPage::SIZE || h + 2 * GAP > AtlasPage::SIZE) return false;
    if (mPages.empty()) mPages.emplace_back();
    for (int attempt = 0; attempt < 2; ++attempt) {
        AtlasPage& p = mPages.back();
        if (p.shelfX + w + GAP > AtlasPage::SIZE) {  // next shelf
            // A shelf at y 1 whose tallest glyph is 20 puts the next one at 22, leaving one empty
            // row between them.
            p.shelfY += p.shelfH + GAP;
            p.shelfX = GAP;
            p.shelfH = 0;
        }
        if (p.shelfY + h + GAP <= AtlasPage::SIZE) {
            page = static_cast<int>(mPages.size()) - 1;
            pos = {p.shelfX, p.shelfY};
            p.shelfX += w + GAP;
            p.shelfH = std::max(p.shelfH, h);
            return true;
        }
        mPages.emplace_back();
    }
    return false;
}

const AtlasGlyph& FontLibrary::Glyph(int face, char32_t cp, int pixelSize, bool bold) {
    static const AtlasGlyph EMPTY;
    if (face < 0 || face >= static_cast<int>(mImpl->faces.size())) return EMPTY;
    int px = std::clamp(pixelSize, 1, 512);
    auto& slot = mImpl->faces[face];
    // A face that is bold already gets no thickening, so its bold and regular requests share one
    // cached glyph.
    bool embolden = bold && !slot.info.hasBold;
    // Bit layout: face from 44, pixel size from 32, embolden at 31, character below. The clamp to
    // 512 keeps the size inside its 12 bits, and Unicode code points need only 21.
    uint64_t key = (static_cast<uint64_t>(face) << 44) | (static_cast<uint64_t>(px) << 32) |
                   (static_cast<uint64_t>(embolden) << 31) | static_cast<uint64_t>(cp);
    if (auto it = mImpl->glyphs.find(key); it != mImpl->glyphs.end()) return it->second;

    AtlasGlyph g;
    SetPixelSize(slot.face, slot.pixelSize, px);
    FT_UInt index = FT_Get_Char_Index(slot.face, cp);
    if (FT_Load_Glyph(slot.face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
        FT_GlyphSlot gs = slot.face->glyph;
        if (embolden) FT_GlyphSlot_Embolden(gs);  // the CJK face has no bold of its own
        if (FT_Render_Glyph(gs, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = gs->bitmap;
            g.advance = static_cast<float>(gs->advance.x) / 64.0f;
            g.bearing = {static_cast<float>(gs->bitmap_left), static_cast<float>(gs->bitmap_top)};
            int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
            // A space or an oversized bitmap keeps page -1 but still has its advance, so the pen
            // can move on.
            if (w > 0 && h > 0 && Pack(w, h, g.page, g.pos)) {
                g.size = {w, h};
                AtlasPage& page = mPages[g.page];
                for (int y = 0; y < h; ++y)
                    std::memcpy(&page.pixels[(g.pos.y + y) * AtlasPage::SIZE + g.pos.x],
                                bm.buffer + y * bm.pitch, w);
                ++page.version;
            }
        }
    } else {
        Log::Warn("Font: glyph U+{:04X} of {} failed to load", static_cast<uint32_t>(cp),
                  slot.info.file);
    }
    // A glyph that failed to load is stored as an empty one, so the warning appears once per key.
    return mImpl->glyphs.emplace(key, g).first->second;
}

}  // namespace eng
