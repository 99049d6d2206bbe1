#pragma once
// Geometry that UI elements hand to the renderer: triangles with texture coordinates and
// colours, grouped by the picture they sample. Built in an element's local rect space, then
// moved to screen pixels (origin bottom-left, y up) by the UI system.

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Texture2D;
struct AtlasPage;

// Pixels of a sprite sheet held on the CPU (RGBA, rows top first) until the renderer takes
// a GPU copy; `version` changes when the pixels do. An image read from a file gives its
// pixels up once the renderer holds them (`rgba` empty) and reads the file again when they
// are wanted (EnsurePixels); one made in code keeps them.
struct UiImageData {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    uint64_t version = 1;
    std::string name;
    std::filesystem::path file;  // where the pixels came from; empty for an image made in code

    // Fills `rgba` again from `file` after it was given up; false (logged) when it cannot.
    bool EnsurePixels();
    // Frees `rgba` when `file` can bring it back.
    void ReleasePixels();
};

// What a batch samples: nothing (plain colour), a sprite sheet, a glyph page (coverage as
// alpha) or a texture made elsewhere (a GIF frame, a capture).
struct UiTextureRef {
    std::shared_ptr<UiImageData> image;
    const AtlasPage* glyphs = nullptr;
    std::shared_ptr<Texture2D> texture;
    bool operator==(const UiTextureRef& o) const {
        return image == o.image && glyphs == o.glyphs && texture == o.texture;
    }
};

struct UiVertex {
    glm::vec2 position{0};
    glm::vec2 uv{0};  // v = 0 is the top row of the picture
    glm::vec4 color{1};
};

struct UiBatch {
    UiTextureRef texture;
    std::vector<UiVertex> triangles;  // three vertices each
    // Screen rectangle (x, y, w, h; bottom-left origin) outside which nothing shows, or
    // w < 0 for none.
    glm::vec4 clip{0, 0, -1, -1};
};

class UiMesh {
public:
    std::vector<UiBatch> batches;

    // Starts (or continues) the batch that samples `tex` under `clip`.
    UiBatch& For(const UiTextureRef& tex, const glm::vec4& clip = {0, 0, -1, -1});
    // Quad from corner a (bottom-left) to c (top-right) with uv rectangle (u0, v0, u1, v1),
    // v0 being the top of the picture.
    void AddQuad(const UiTextureRef& tex, glm::vec2 min, glm::vec2 max, glm::vec4 uv,
                 const glm::vec4& color);
    void AddTriangle(const UiTextureRef& tex, const UiVertex& a, const UiVertex& b,
                     const UiVertex& c);
    bool Empty() const;
    size_t TriangleCount() const;
};

}  // namespace eng
