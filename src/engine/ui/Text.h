#pragma once
// Text label: a UTF-8 string laid out in its rect with a font size, colour, alignment and
// word wrapping (Chinese wraps between any two characters), optionally shrunk to fit
// (best fit), with an outline or a drop shadow for the bold white-on-anything look.
// Glyphs are rasterised at the size they appear on screen (font size x canvas scale).
//
// Fields: "text", "font" (a shipped face's family, default "sans-serif"), "fontSize" (canvas
// units), "bold", "color", "alignment" (UpperLeft ... LowerRight), "wrap", "bestFit",
// "minSize", "maxSize", "lineSpacing", "outlineWidth", "outlineColor", "shadowOffset",
// "shadowColor", "raycastTarget" (default false for labels).

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace eng {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// One laid-out glyph: its quad in the label's local space and where it sits in the atlas.
struct GlyphQuad {
    glm::vec2 min{0}, max{0};
    glm::vec4 uv{0};
    int page = -1;
    int face = -1;
    char32_t codepoint = 0;
    int pixelSize = 0;  // the raster size it was laid out at
    bool bold = false;
};

struct TextStyle {
    std::string font = "sans-serif";
    int fontSize = 40;
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1;
};

struct TextLayoutResult {
    std::vector<GlyphQuad> glyphs;
    glm::vec2 size{0};  // extent of the laid-out lines, canvas units
    int lineCount = 0;
    bool overflows = false;  // wider or taller than the rect
    float pixelsPerUnit = 1;
};

// Lays `text` out in `rect` (local space); `pixelsPerUnit` is the canvas scale at which the
// glyphs will be shown.
TextLayoutResult LayoutText(const std::string& text, const TextStyle& style, const ScreenRect& rect,
                            float pixelsPerUnit);

class Text : public Graphic {
    ENG_COMPONENT(Text)
public:
    Text() { raycastTarget = false; }

    TextStyle style;
    bool bestFit = false;
    int minSize = 10, maxSize = 80;
    float outlineWidth = 0;
    glm::vec4 outlineColor{0, 0, 0, 0.85f};
    glm::vec2 shadowOffset{0};
    glm::vec4 shadowColor{0, 0, 0, 0.5f};

    const std::string& GetText() const { return mText; }
    void SetText(std::string text);
    // Lays out now (the UI system does this before drawing) and returns the glyphs.
    const TextLayoutResult& Layout();
    // The font size the last layout used (best fit may shrink it).
    int UsedFontSize() const { return mUsedSize; }

    void Populate(UiMesh& mesh) override;
    void Reflect(FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

private:
    std::string mText;
    TextLayoutResult mLayout;
    int mUsedSize = 0;
};

}  // namespace eng
