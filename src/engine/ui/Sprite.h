#pragma once
// Sprites: a rectangle of a picture with a pivot and, for sliced images, a border. A sprite
// resource is a PNG by path ("GameTexture/ui/button"), optionally described by a sidecar
// "button.sprite.json" ({"border": [left, bottom, right, top], "pixelsPerUnit": 1}) or by
// an entry of the folder's "sprites.json" ({"pixelsPerUnit": 2, "sprites": [{"path":
// "GameTexture/ui/button", "border": [...]}]}); borders are in pixels. A sprite
// atlas is a JSON file naming its PNG and its sprites:
//   { "image": "Game.png",
//     "sprites": { "star": { "rect": [x, y, w, h], "border": [l, b, r, t], "pivot": [0.5, 0.5] } }
//     }
// (rect in pixels from the top-left of the PNG, which sits beside the JSON).

#include <glm/glm.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UiMesh.h"

namespace eng {

class Sprite {
public:
    std::string name;
    std::shared_ptr<UiImageData> image;
    glm::vec4 rect{0};    // x, y, w, h in pixels, from the top-left of the picture
    glm::vec4 border{0};  // left, bottom, right, top in pixels (sliced drawing)
    glm::vec2 pivot{0.5f};
    // Picture pixels per canvas unit: art drawn at twice the size has 2.
    float pixelsPerUnit = 1;

    // Size in canvas units (native size).
    glm::vec2 Size() const { return glm::vec2(rect.z, rect.w) / pixelsPerUnit; }
    // Border in canvas units.
    glm::vec4 BorderUnits() const { return border / pixelsPerUnit; }
    // Texture coordinates (u0, v0, u1, v1) of the sprite's rectangle, v0 at its top.
    glm::vec4 Uv() const;

    // A sprite of a whole picture (one picture in memory, several sprites can share it).
    static std::shared_ptr<Sprite> FromImage(std::shared_ptr<UiImageData> image, std::string name);
    // Loads a PNG (or another stb-readable image) into RGBA pixels; nullptr when unreadable.
    static std::shared_ptr<UiImageData> LoadImage(const std::filesystem::path& file);

    // Resource hooks: Resources::Load<Sprite>("GameTexture/ui/button").
    static std::vector<std::string> Extensions() { return {".png", ".jpg"}; }
    static constexpr bool LOADS_OFF_THREAD = true;
    static std::shared_ptr<Sprite> LoadFile(const std::filesystem::path& file,
                                            const std::string& path);
};

class SpriteAtlas {
public:
    std::string path;
    std::shared_ptr<UiImageData> image;
    // The sprite of that name, or nullptr.
    std::shared_ptr<Sprite> GetSprite(const std::string& name) const;
    size_t SpriteCount() const { return mSprites.size(); }

    // Resource hooks: Resources::Load<SpriteAtlas>("UI/Game") reads UI/Game.atlas.json.
    static std::vector<std::string> Extensions() { return {".atlas.json"}; }
    static constexpr bool LOADS_OFF_THREAD = true;
    static std::shared_ptr<SpriteAtlas> LoadFile(const std::filesystem::path& file,
                                                 const std::string& path);

private:
    std::map<std::string, std::shared_ptr<Sprite>> mSprites;
};

// A sprite by the reference used in data: "Path/To/Image" for a PNG resource, or
// "Path/To/Atlas:spriteName" for a sprite of an atlas. nullptr (logged) when missing.
std::shared_ptr<Sprite> LoadSpriteRef(const std::string& ref);

}  // namespace eng
