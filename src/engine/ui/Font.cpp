/*
 * Picks a face for each character, rasterises glyphs and their outlines, and packs them into atlas
 * pages. Text first asks FaceFor for a face id, then passes that id to Glyph, OutlineGlyph,
 * Metrics or Kerning. Faces are read when first tried, and results are cached, failures included,
 * so repeated calls are lookups. Glyph and OutlineGlyph both place their pixels through Pack and
 * raise the page's version after writing. Metrics, Kerning and Glyph share one current pixel size
 * per face, which SetPixelSize tracks.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"

namespace eng {
namespace {

// The shipped faces, in the order characters fall back through them.
struct ShippedFace {
    const char* file;
    const char* family;
    bool bold;
};
// Positions matter here: PrimaryIndex takes 0 and 1 as the regular and bold defaults, and FaceFor
// names all three by number in its fallback order, so a new order means changing both.
constexpr ShippedFace SHIPPED[] = {
    {"DejaVuSans.ttf", "DejaVu Sans", false},
    {"DejaVuSans-Bold.ttf", "DejaVu Sans", true},
    {"WenQuanYiMicroHei.ttf", "WenQuanYi Micro Hei", false},
};
constexpr int SHIPPED_COUNT = int(std::size(SHIPPED));

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// Holds the FreeType state and the caches. Two kinds of number occur: a shipped index is a
// position in SHIPPED, a face id a position in `faces`, which fills in the order of reading. If
// the Chinese face is the first one read, its index is 2 but its id is 0.
struct FontLibrary::Impl {
    struct FaceSlot {
        FontFaceInfo info;
        FT_Face face = nullptr;
        // The size last set through SetPixelSize; 0 until then, which no clamped request equals.
        int pixelSize = 0;
        std::unique_ptr<std::string> bytes;  // FreeType reads the face from here while it lives
    };
    FT_Library ft = nullptr;
    std::vector<FaceSlot> faces;
    int byShipped[SHIPPED_COUNT];  // face id of each shipped face, -1 when unreadable, -2 unread
    std::map<std::string, int> primaryByFamily;  // "family|b" -> shipped index
    // Family with weight, and character -> face id. A result of -1 is stored too.
    std::map<std::pair<std::string, char32_t>, int> byCodepoint;
    // Glyph returns references into this map; its elements stay in place when it grows, so they
    // remain valid as long as nothing is erased.
    std::unordered_map<uint64_t, AtlasGlyph> glyphs;
    // Keyed by the glyph's key, the radius in 1/64 pixel and the alpha in 1/255.
    std::map<std::tuple<uint64_t, int, int>, AtlasGlyph> outlines;

    Impl() { std::fill(std::begin(byShipped), std::end(byShipped), -2); }

    // Reads a face from the assets root, else from the assets the build ships (a test or a
    // run with its own assets root still shows text).
    int Shipped(int which) {
        int& id = byShipped[which];
        if (id != -2) return id;
        // Set before any attempt, so each early return below leaves -1 behind and the file is
        // neither tried nor logged again.
        id = -1;
        if (!ft) return id;
        const ShippedFace& sf = SHIPPED[which];
        std::filesystem::path file = Resources::AssetsRoot() / FontLibrary::FONTS_DIR / sf.file;
        std::optional<std::string> bytes = Resources::ReadFile(file);
        if (!bytes && Resources::AssetsRoot() != Resources::DefaultAssetsRoot()) {
            file = Resources::DefaultAssetsRoot() / FontLibrary::FONTS_DIR / sf.file;
            bytes = Resources::ReadFile(file);
        }
        if (!bytes) {
            Log::Error("Font: cannot read {}", file.string());
            return id;
        }
        // FreeType does not copy the memory it is given. Keeping the string on the heap fixes its
        // address while the slot is moved and `faces` grows.
        auto owned = std::make_unique<std::string>(std::move(*bytes));
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(ft, reinterpret_cast<const FT_Byte*>(owned->data()),
                               static_cast<FT_Long>(owned->size()), 0, &face) != 0) {
            Log::Error("Font: {} is not a font FreeType can read", file.string());
            return id;
        }
        FaceSlot slot;
        slot.info.file = file.string();
        slot.info.family = face->family_name ? face->family_name : sf.family;
        slot.info.hasBold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        slot.face = face;
        slot.bytes = std::move(owned);
        faces.push_back(std::move(slot));
        id = static_cast<int>(faces.size()) - 1;
        return id;
    }

    // The shipped face a family asks for.
    int PrimaryIndex(const std::string& family, bool bold) {
        std::string key = family + (bold ? "|b" : "|r");
        if (auto it = primaryByFamily.find(key); it != primaryByFamily.end()) return it->second;
        std::string want = Lower(family);
        // The first loop matches the name in any weight, the second prefers the exact weight.
        // "DejaVu Sans" in bold finds 0, then 1; "WenQuanYi Micro Hei" in bold finds 2 and keeps
        // it.
        int found = -1;
        if (want != "sans-serif" && want != "sans") {
            for (int i = 0; i < SHIPPED_COUNT && found < 0; ++i)
                if (Lower(SHIPPED[i].family) == want) found = i;
            // A family with no bold face of its own takes its regular one (bold is synthesised).
            for (int i = 0; i < SHIPPED_COUNT; ++i)
                if (Lower(SHIPPED[i].family) == want && SHIPPED[i].bold == bold) found = i;
            if (found < 0)
                Log::Warn("Font: no shipped face of family '{}', using sans-serif", family);
        }
        if (found < 0) found = bold ? 1 : 0;
        // Stored for unknown families as well, so their warning appears once per family and
        // weight.
        primaryByFamily[key] = found;
        return found;
    }

    // Character index 0 means the face lacks the character. A face that could not be read has id
    // -1 and covers nothing; other ids must be below faces.size().
    bool Covers(int face, char32_t cp) const {
        return face >= 0 && FT_Get_Char_Index(faces[face].face, cp) != 0;
    }
};

FontLibrary& FontLibrary::Get() {
    static FontLibrary library;
    return library;
}

FontLibrary::FontLibrary() : mImpl(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&mImpl->ft) != 0) Log::Error("Font: FreeType failed to start");
}

// Faces are released before the library they belong to. mImpl is destroyed only after this body,
// so the font bytes still exist while FreeType closes the faces.
FontLibrary::~FontLibrary() {
    for (auto& f : mImpl->faces)
        if (f.face) FT_Done_Face(f.face);
    if (mImpl->ft) FT_Done_FreeType(mImpl->ft);
}

// at() throws for an id out of range, -1 included, whereas Metrics, Kerning and the glyph calls
// answer such an id with empty values.
const FontFaceInfo& FontLibrary::Face(int face) const {
    return mImpl->faces.at(face).info;
}
size_t FontLibrary::FaceCount() const {
    return mImpl->faces.size();
}

bool FontLibrary::Covers(int face, char32_t cp) const {
    return face < static_cast<int>(mImpl->faces.size()) && mImpl->Covers(face, cp);
}

int FontLibrary::FaceFor(std::string_view familyView, bool bold, char32_t cp) {
    std::string family(familyView.empty() ? "sans-serif" : familyView);
    std::string fkey = family + (bold ? "|b" : "|r");
    auto key = std::make_pair(fkey, cp);
    if (auto it = mImpl->byCodepoint.find(key); it != mImpl->byCodepoint.end()) return it->second;

    // The family's own face wins for every character it has, so digits inside Chinese text
    // keep the Latin look; then the Chinese face, then the other Latin weight.
    int primary = mImpl->PrimaryIndex(family, bold);
    // Only the requested face is read at first; the others are read when it lacks the character,
    // so plain Latin text never loads the Chinese face.
    int id = mImpl->Shipped(primary);
    if (!mImpl->Covers(id, cp)) {
        int found = -1;
        for (int i : {2, bold ? 0 : 1, bold ? 1 : 0}) {
            if (i == primary) continue;
            int other = mImpl->Shipped(i);
            if (mImpl->Covers(other, cp)) {
                found = other;
                break;
            }
        }
        // Nothing has it: the requested face draws the replacement glyph.
        if (found >= 0)
            id = found;
        else if (id < 0)
            id = mImpl->Shipped(0);
    }
    mImpl->byCodepoint[key] = id;
    return id;
}

// `current` must be the slot's own pixelSize. Setting a size on the face by any other path would
// leave it stale, and a later call could skip a change that is needed.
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
    // FreeType gives these values in 1/64 pixel: 1216 is 19 pixels.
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

namespace {
// The character takes the low 31 bits, emboldening bit 31, the size starts at bit 32 and the face
// at bit 44. Callers clamp the size to 512, well within its 12 bits; a size of 4096 would run into
// the face.
uint64_t GlyphKey(int face, char32_t cp, int px, bool embolden) {
    return (static_cast<uint64_t>(face) << 44) | (static_cast<uint64_t>(px) << 32) |
           (static_cast<uint64_t>(embolden) << 31) | static_cast<uint64_t>(cp);
}
}  // namespace

// Fills shelves from left to right and top to bottom. On a new page a 10 x 12 glyph lands at (1,
// 1) and moves shelfX to 12; when the row is full, the next shelf starts at 1 + 12 + 1 = 14. On
// failure `page` and `pos` are left untouched.
bool FontLibrary::Pack(int w, int h, int& page, glm::ivec2& pos) {
    constexpr int GAP = 1;  // keeps bilinear sampling from bleeding between glyphs
    // Whatever passes this test fits on an empty page, so the second attempt below is enough.
    if (w + 2 * GAP > AtlasPage::SIZE || h + 2 * GAP > AtlasPage::SIZE) return false;
    if (mPages.empty()) mPages.emplace_back();
    for (int attempt = 0; attempt < 2; ++attempt) {
        AtlasPage& p = mPages.back();
        if (p.shelfX + w + GAP > AtlasPage::SIZE) {  // next shelf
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
        // Only the last page is ever filled, so space left on the earlier ones stays unused.
        mPages.emplace_back();
    }
    return false;
}

const AtlasGlyph& FontLibrary::Glyph(int face, char32_t cp, int pixelSize, bool bold) {
    static const AtlasGlyph EMPTY;
    if (face < 0 || face >= static_cast<int>(mImpl->faces.size())) return EMPTY;
    int px = std::clamp(pixelSize, 1, 512);
    auto& slot = mImpl->faces[face];
    // A face that is bold itself is not thickened again, and its glyphs share one cache entry
    // whether or not bold is asked for.
    bool embolden = bold && !slot.info.hasBold;
    uint64_t key = GlyphKey(face, cp, px, embolden);
    if (auto it = mImpl->glyphs.find(key); it != mImpl->glyphs.end()) return it->second;

    AtlasGlyph g;
    SetPixelSize(slot.face, slot.pixelSize, px);
    FT_UInt index = FT_Get_Char_Index(slot.face, cp);
    if (index == 0) index = FT_Get_Char_Index(slot.face, REPLACEMENT);  // else .notdef's box
    if (FT_Load_Glyph(slot.face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
        FT_GlyphSlot gs = slot.face->glyph;
        if (embolden) FT_GlyphSlot_Embolden(gs);  // the CJK face has no bold of its own
        if (FT_Render_Glyph(gs, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = gs->bitmap;
            // Read after emboldening, which also widens the advance.
            g.advance = static_cast<float>(gs->advance.x) / 64.0f;
            g.bearing = {static_cast<float>(gs->bitmap_left), static_cast<float>(gs->bitmap_top)};
            int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
            // A space has an empty bitmap: it keeps page -1 and size 0, but its advance is already
            // set, so the pen still moves.
            if (w > 0 && h > 0 && Pack(w, h, g.page, g.pos)) {
                g.size = {w, h};
                AtlasPage& page = mPages[g.page];
                // Copied row by row because the bitmap's rows are `pitch` bytes apart and the
                // page's are SIZE bytes apart.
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
    // A glyph that failed to load is stored as well, so it is not loaded or logged again.
    return mImpl->glyphs.emplace(key, g).first->second;
}

const AtlasGlyph& FontLibrary::OutlineGlyph(int face, char32_t cp, int pixelSize, bool bold,
                                            float radius, float alpha) {
    static const AtlasGlyph EMPTY;
    if (face < 0 || face >= static_cast<int>(mImpl->faces.size())) return EMPTY;
    int px = std::clamp(pixelSize, 1, 512);
    bool embolden = bold && !mImpl->faces[face].info.hasBold;
    radius = std::clamp(radius, 0.0f, 64.0f);
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    // Radius 1.5 becomes 96 and alpha 0.5 becomes 128. Values that round to the same numbers share
    // the outline made for the first of them.
    auto key = std::make_tuple(GlyphKey(face, cp, px, embolden),
                               static_cast<int>(std::lround(radius * 64)),
                               static_cast<int>(std::lround(alpha * 255)));
    if (auto it = mImpl->outlines.find(key); it != mImpl->outlines.end()) return it->second;

    AtlasGlyph src = Glyph(face, cp, px, bold);
    // Starting from the plain glyph keeps its advance, so a space or an outline that cannot be
    // packed still moves the pen. The page is reset so that the plain glyph is not drawn as its
    // own outline.
    AtlasGlyph g = src;
    g.page = -1;
    if (src.page >= 0 && src.size.x > 0 && src.size.y > 0) {
        int w = src.size.x, h = src.size.y;
        // The glyph's coverage, read before packing can add a page.
        std::vector<float> cov(static_cast<size_t>(w) * h);
        const AtlasPage& sp = mPages[src.page];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                cov[y * w + x] =
                    sp.pixels[(src.pos.y + y) * AtlasPage::SIZE + src.pos.x + x] / 255.0f;
        // A copy is drawn as a quad over the glyph's box, sampled bilinearly with zero around
        // it; nothing of it falls outside its box.
        auto sample = [&](float fx, float fy) {
            if (fx < 0 || fy < 0 || fx > w || fy > h) return 0.0f;
            // Pixel centres lie at halves. Along one axis, 0.5 reads the first pixel exactly,
            // while 0 reads half of it, since the neighbour outside the box counts as zero.
            float tx = fx - 0.5f, ty = fy - 0.5f;
            int x0 = static_cast<int>(std::floor(tx)), y0 = static_cast<int>(std::floor(ty));
            float ax = tx - x0, ay = ty - y0;
            auto at = [&](int x, int y) {
                return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : cov[y * w + x];
            };
            return (at(x0, y0) * (1 - ax) + at(x0 + 1, y0) * ax) * (1 - ay) +
                   (at(x0, y0 + 1) * (1 - ax) + at(x0 + 1, y0 + 1) * ax) * ay;
        };
        // A diagonal step of 0.7071 on both axes is as long as a straight step of `radius`.
        float d = radius, e = radius * 0.7071f;
        const glm::vec2 offsets[8] = {{d, 0}, {-d, 0}, {0, d},  {0, -d},
                                      {e, e}, {-e, e}, {e, -e}, {-e, -e}};
        // One pixel more than the rounded-up radius leaves room for the soft edge of bilinear
        // sampling. Radius 1.5 gives a margin of 3, so a 10 x 12 glyph gets a 16 x 18 outline.
        int m = static_cast<int>(std::ceil(radius)) + 1;
        int ow = w + 2 * m, oh = h + 2 * m;
        if (Pack(ow, oh, g.page, g.pos)) {
            g.size = {ow, oh};
            // The margin moves the top-left corner left and up, and up is positive in a bearing.
            // The outline therefore lines up with the glyph when both are drawn from the same pen
            // position.
            g.bearing = src.bearing + glm::vec2(-m, m);
            AtlasPage& page = mPages[g.page];
            for (int y = 0; y < oh; ++y)
                for (int x = 0; x < ow; ++x) {
                    // (cx, cy) is the centre of this pixel measured in the glyph's own box,
                    // negative inside the left and top margins. `clear` is the share still showing
                    // through: two fully covering copies at alpha 0.5 leave 0.25, which is written
                    // as 191.
                    float cx = x - m + 0.5f, cy = y - m + 0.5f, clear = 1;
                    for (const glm::vec2& o : offsets)
                        clear *= 1 - alpha * sample(cx - o.x, cy - o.y);
                    page.pixels[(g.pos.y + y) * AtlasPage::SIZE + g.pos.x + x] =
                        static_cast<uint8_t>(std::lround((1 - clear) * 255));
                }
            ++page.version;
        } else {
            g.page = -1;
        }
    }
    return mImpl->outlines.emplace(key, g).first->second;
}

}  // namespace eng
