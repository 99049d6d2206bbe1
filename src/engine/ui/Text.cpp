/*
 * Lays out a label's text and turns it into textured quads. The string is decoded to code points,
 * cut into tokens and packed into lines in whole-pixel font sizes, then aligned in the rect and
 * converted to canvas units. Best fit repeats that layout at different sizes and keeps the largest
 * that fits. Drawing lays out afresh, then adds shadow, outline and fill in that order. Glyphs and
 * metrics come from the shared FontLibrary, and each quad keeps the key needed to look its glyph
 * up again for the outline.
 */
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"

namespace eng {

ENG_REGISTER_COMPONENT(Text);

namespace {

// A glyph put on a line, still in pixels. The pointer refers to the library's own glyph, so it has
// to stay valid until LayoutText has built the quads.
struct Placed {
    char32_t cp;
    int face;
    float x;  // pen position in pixels from the line start
    const AtlasGlyph* glyph;
};

struct Line {
    std::vector<Placed> items;
    float width = 0;
};

// Characters that may be wrapped on either side without a space: the East Asian blocks from
// radicals through kana to the main ideographs, Hangul syllables, compatibility ideographs,
// full-width forms and the supplementary ideographs.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

// Lays out lines in pixels at size `px`; maxWidth < 0: no wrapping.
std::vector<Line> BuildLines(const std::u32string& cps, const TextStyle& style, int px,
                             float maxWidth) {
    FontLibrary& lib = FontLibrary::Get();
    // Tokens: a word, one space, one CJK character, or a line break.
    struct Token {
        size_t begin, end;
        bool space, newline;
    };
    // Tokens cover the text in order without gaps. Cutting at this stage lets the packing loop
    // decide on a line break one token at a time.
    std::vector<Token> tokens;
    for (size_t i = 0; i < cps.size();) {
        char32_t c = cps[i];
        if (c == '\n') {
            tokens.push_back({i, i + 1, false, true});
            ++i;
        } else if (c == ' ' || c == '\t') {
            tokens.push_back({i, i + 1, true, false});
            ++i;
        } else if (IsCjk(c)) {
            tokens.push_back({i, i + 1, false, false});
            ++i;
        } else {
            size_t j = i;
            while (j < cps.size() && cps[j] != '\n' && cps[j] != ' ' && cps[j] != '\t' &&
                   !IsCjk(cps[j]))
                ++j;
            tokens.push_back({i, j, false, false});
            i = j;
        }
    }

    // Starts with one line, so empty text still counts as a line and has a height.
    std::vector<Line> lines(1);
    // Places code points b to e from startX and returns the pen position after them. prev and
    // prevFace carry the last glyph over from the previous token, so kerning also works across
    // token borders; it applies just between glyphs of the same face. A character no face can show
    // is skipped and takes no width.
    auto measure = [&](size_t b, size_t e, std::vector<Placed>& out, float startX, char32_t prev,
                       int prevFace) {
        float x = startX;
        for (size_t k = b; k < e; ++k) {
            char32_t c = cps[k] == '\t' ? U' ' : cps[k];
            int face = lib.FaceFor(style.font, style.bold, c);
            if (face < 0) continue;
            if (prevFace == face && prev) x += lib.Kerning(face, prev, c, px);
            const AtlasGlyph& g = lib.Glyph(face, c, px, style.bold);
            out.push_back({c, face, x, &g});
            x += g.advance;
            prev = c;
            prevFace = face;
        }
        return x;
    };
    for (const Token& t : tokens) {
        Line* line = &lines.back();
        if (t.newline) {
            lines.emplace_back();
            continue;
        }
        // Drops spaces at the start of every line but the first, so a wrapped line begins at its
        // word while an indent at the start of the text survives.
        if (t.space && line->items.empty() && lines.size() > 1) continue;  // no leading space
        std::vector<Placed> word;
        char32_t prev = line->items.empty() ? 0 : line->items.back().cp;
        int prevFace = line->items.empty() ? -1 : line->items.back().face;
        float endX = measure(t.begin, t.end, word, line->width, prev, prevFace);
        // The token was measured as if it followed the current line; if it sticks out, it moves to
        // a new line and is measured again from 0 without kerning. Spaces do not wrap: they may
        // hang past the edge and are trimmed at the end. The 0.01 absorbs float rounding.
        if (maxWidth >= 0 && endX > maxWidth + 0.01f && !line->items.empty() && !t.space) {
            lines.emplace_back();
            line = &lines.back();
            word.clear();
            endX = measure(t.begin, t.end, word, 0, 0, -1);
        }
        if (maxWidth >= 0 && endX > maxWidth + 0.01f && !t.space && word.size() > 1) {
            // A word wider than the line: break it between characters.
            float shift = 0;
            for (auto& p : word) {
                float right = p.x - shift + p.glyph->advance;
                // With a width of 100 and glyphs 40 wide at 0, 40 and 80, the third would end at
                // 120, so it opens a new line and shift becomes 80, placing it at 0. Requiring a
                // non-empty line gives every line at least one glyph, even one wider than the
                // limit.
                if (right > maxWidth + 0.01f && !line->items.empty()) {
                    lines.emplace_back();
                    line = &lines.back();
                    shift = p.x;
                }
                p.x -= shift;
                line->items.push_back(p);
                line->width = p.x + p.glyph->advance;
            }
            continue;
        }
        for (auto& p : word) line->items.push_back(p);
        line->width = endX;
    }
    // Trailing spaces do not count for alignment.
    for (auto& l : lines) {
        while (!l.items.empty() && l.items.back().cp == U' ') l.items.pop_back();
        // Recomputed from the last glyph left, because the stored width still includes the trimmed
        // spaces. Tabs were placed as spaces, so they are trimmed too.
        l.width = l.items.empty() ? 0 : l.items.back().x + l.items.back().glyph->advance;
    }
    return lines;
}

}  // namespace

TextLayoutResult LayoutText(const std::string& text, const TextStyle& style, const ScreenRect& rect,
                            float pixelsPerUnit) {
    TextLayoutResult out;
    FontLibrary& lib = FontLibrary::Get();
    float ppu = pixelsPerUnit > 1e-4f ? pixelsPerUnit : 1.0f;
    // Glyphs are rasterised at whole pixel sizes: size 40 at scale 1.5 gives 60 pixels, and u
    // brings results back to canvas units. The lower bound of 1 keeps tiny scales from asking for
    // size 0.
    int px = std::max(1, static_cast<int>(std::lround(style.fontSize * ppu)));
    float u = 1.0f / ppu;  // canvas units per pixel
    std::u32string cps = DecodeUtf8(text);
    auto lines = BuildLines(cps, style, px, style.wrap ? rect.w * ppu : -1.0f);

    // One face, the one that shows 'A', sets the metrics for all lines, so line distance stays
    // even when some characters come from another face.
    int primary = lib.FaceFor(style.font, style.bold, U'A');
    auto m = lib.Metrics(primary, px);
    if (m.lineHeight <= 0) m = {px * 0.8f, -px * 0.2f, px * 1.2f};
    float lineH = m.lineHeight * style.lineSpacing * u;
    float asc = m.ascender * u, desc = -m.descender * u;
    out.lineCount = static_cast<int>(lines.size());
    // Line spacing counts between baselines, not above the first or below the last: three lines
    // with lineH 48, asc 32 and desc 8 make 136.
    float blockH = (out.lineCount - 1) * lineH + asc + desc;
    float blockW = 0;
    for (auto& l : lines) blockW = std::max(blockW, l.width * u);
    out.size = {blockW, blockH};
    out.pixelsPerUnit = ppu;
    out.overflows = blockW > rect.w + 0.01f || blockH > rect.h + 0.01f;

    // Relies on TextAnchor listing three columns per row, top row first: MiddleRight is 5, so col
    // 2 and row 1. Reordering the enum would break this.
    int a = static_cast<int>(style.alignment);
    int col = a % 3, row = a / 3;
    // y grows upwards here, so rect.y is the bottom edge and top is the upper edge of the whole
    // text block.
    float top = row == 0   ? rect.y + rect.h
                : row == 1 ? rect.y + rect.h * 0.5f + blockH * 0.5f
                           : rect.y + blockH;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        float w = l.width * u;
        float x0 = col == 0   ? rect.x
                   : col == 1 ? rect.x + (rect.w - w) * 0.5f
                              : rect.x + rect.w - w;
        float baseline = top - asc - static_cast<float>(li) * lineH;
        for (const Placed& p : l.items) {
            const AtlasGlyph& g = *p.glyph;
            // A glyph without an atlas page has nothing to draw; its advance has already moved the
            // glyphs after it.
            if (g.page < 0) continue;
            GlyphQuad q;
            q.min = {x0 + (p.x + g.bearing.x) * u, baseline + (g.bearing.y - g.size.y) * u};
            q.max = q.min + glm::vec2(g.size) * u;
            float s = static_cast<float>(AtlasPage::SIZE);
            q.uv = {g.pos.x / s, g.pos.y / s, (g.pos.x + g.size.x) / s, (g.pos.y + g.size.y) / s};
            q.page = g.page;
            // Face, code point, pixel size and bold together are the key with which Populate finds
            // this glyph and its outline again.
            q.face = p.face;
            q.codepoint = p.cp;
            q.pixelSize = px;
            q.bold = style.bold;
            out.glyphs.push_back(q);
        }
    }
    return out;
}

// Does not lay out: results returned by an earlier Layout() still describe the old text until it
// is called again.
void Text::SetText(std::string text) {
    mText = std::move(text);
}

const TextLayoutResult& Text::Layout() {
    UiRect* rt = Rect();
    ScreenRect r = rt ? rt->Rect() : ScreenRect{};
    Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    float ppu = canvas ? canvas->RootCanvas()->ScaleFactor() : 1.0f;
    if (!bestFit) {
        mUsedSize = style.fontSize;
        mLayout = LayoutText(mText, style, r, ppu);
        return mLayout;
    }
    // The largest size in [minSize, maxSize] that fits, by bisection.
    TextStyle s = style;
    // Keeps the range valid: sizes start at 1 or more, and a maxSize below minSize gives just
    // minSize.
    int lo = std::max(1, minSize), hi = std::max(lo, maxSize);
    s.fontSize = lo;
    // The smallest size is laid out first, so there is a result even when nothing fits; that one
    // may overflow.
    TextLayoutResult best = LayoutText(mText, s, r, ppu);
    int bestSize = lo;
    while (lo < hi) {
        // Rounds up so that lo = mid makes progress: with lo 10 and hi 11, rounding down would try
        // 10 forever. For 10 to 80 the first try is 45, then 63 if it fits or 27 if not.
        int mid = (lo + hi + 1) / 2;
        s.fontSize = mid;
        TextLayoutResult t = LayoutText(mText, s, r, ppu);
        if (!t.overflows) {
            best = std::move(t);
            bestSize = mid;
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    mUsedSize = bestSize;
    mLayout = std::move(best);
    return mLayout;
}

void Text::Populate(UiMesh& mesh) {
    const TextLayoutResult& layout = Layout();
    const auto& pages = FontLibrary::Get().Pages();
    auto emit = [&](glm::vec2 offset, const glm::vec4& c) {
        for (const GlyphQuad& q : layout.glyphs) {
            UiTextureRef tex;
            tex.glyphs = &pages[q.page];
            mesh.AddQuad(tex, q.min + offset, q.max + offset, q.uv, c);
        }
    };
    glm::vec4 c = DrawColor();
    // The label's alpha scales the shadow's, so both fade together: 0.5 on a shadow of 0.5 gives
    // 0.25.
    if (shadowOffset != glm::vec2(0)) emit(shadowOffset, shadowColor * glm::vec4(1, 1, 1, c.a));
    if (outlineWidth > 0) {
        // The outline is the glyph at eight offsets around, made once into the atlas: one
        // quad a glyph instead of eight blended copies.
        auto& lib = FontLibrary::Get();
        glm::vec4 oc = outlineColor;
        // The outline width is in canvas units but the raster needs pixels: 2 units at scale 1.5
        // are 3 pixels.
        float radius = outlineWidth * layout.pixelsPerUnit, u = 1.0f / layout.pixelsPerUnit;
        for (const GlyphQuad& q : layout.glyphs) {
            const AtlasGlyph& g = lib.Glyph(q.face, q.codepoint, q.pixelSize, q.bold);
            // The outline's own alpha goes into the raster here, so the quad below carries just
            // the label's alpha; using oc.a there as well would apply it twice.
            const AtlasGlyph& o =
                lib.OutlineGlyph(q.face, q.codepoint, q.pixelSize, q.bold, radius, oc.a);
            if (o.page < 0) continue;
            // Half the size difference is added on each side to keep the glyph centred: 26 against
            // 20 pixels grows the quad by 3 pixels, which is 2 units at scale 1.5.
            glm::vec2 grow = glm::vec2(static_cast<float>(o.size.x - g.size.x),
                                       static_cast<float>(o.size.y - g.size.y)) *
                             (0.5f * u);
            float s = static_cast<float>(AtlasPage::SIZE);
            glm::vec4 uv{o.pos.x / s, o.pos.y / s, (o.pos.x + o.size.x) / s,
                         (o.pos.y + o.size.y) / s};
            UiTextureRef tex;
            tex.glyphs = &pages[o.page];
            mesh.AddQuad(tex, q.min - grow, q.max + grow, uv, glm::vec4(glm::vec3(oc), c.a));
        }
    }
    emit(glm::vec2(0), c);
}

void Text::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v.Field("text", mText);
    v.Field("font", style.font);
    v.Field("fontSize", style.fontSize);
    v.Field("bold", style.bold);
    // The names follow TextAnchor's order, one for each enumerator; both lists have to change
    // together.
    v.Enum("alignment", style.alignment,
           {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
            "LowerLeft", "LowerCenter", "LowerRight"});
    v.Field("wrap", style.wrap);
    v.Field("lineSpacing", style.lineSpacing);
    v.Field("bestFit", bestFit);
    v.Field("minSize", minSize);
    v.Field("maxSize", maxSize);
    v.Field("outlineWidth", outlineWidth);
    v.Field("outlineColor", outlineColor);
    v.Field("shadowOffset", shadowOffset);
    v.Field("shadowColor", shadowColor);
}

void Text::DumpState(nlohmann::json& out) const {
    out["text"] = mText;
}

}  // namespace eng
