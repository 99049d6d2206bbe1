/*
 * Turns image files and their JSON descriptions into sprites that share decoded RGBA pictures. A
 * single picture is decoded, wrapped as a sprite covering all of it, then given a border and scale
 * from a description if one exists. An atlas decodes its picture once and hands the same pointer
 * to its sprites, which differ in rect, border and pivot. Pixels of a picture that came from a
 * file can be dropped and decoded again later, so width, height and file have to outlive them. A
 * broken description costs the border or a single sprite, while an unreadable picture fails the
 * load.
 */
#include "engine/ui/Sprite.h"

#include <stb_image.h>

#include <nlohmann/json.hpp>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/data/JsonText.h"
#include "engine/data/Resources.h"
#include "engine/render/Texture.h"

namespace eng {
namespace {

// One element that is not a number discards the whole array, so a caller gets four values from the
// file or its own fallback, never a mixture.
glm::vec4 ReadVec4(const nlohmann::json& j, const char* key, glm::vec4 fallback) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != 4) return fallback;
    for (const auto& x : *it)
        if (!x.is_number()) return fallback;
    return {it->at(0).get<float>(), it->at(1).get<float>(), it->at(2).get<float>(),
            it->at(3).get<float>()};
}

// Gives one false for both an unreadable file and invalid JSON; out is left untouched in either
// case.
bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out) {
    auto text = Resources::ReadFile(file);
    if (!text) return false;
    auto j = ParseJson(*text);
    if (!j) return false;
    out = std::move(*j);
    return true;
}

}  // namespace

glm::vec4 Sprite::Uv() const {
    // Avoids dividing by zero when there is no picture or it is empty; the result then spans the
    // full texture.
    if (!image || image->width == 0 || image->height == 0) return {0, 0, 1, 1};
    float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
    // In a 256 x 128 picture the rect (64, 32, 64, 32) gives (0.25, 0.25, 0.5, 0.5): the last two
    // are the far corner, not a size.
    return {rect.x / w, rect.y / h, (rect.x + rect.z) / w, (rect.y + rect.w) / h};
}

// The image must not be null, since its size is read here. The rect is filled before the pointer
// is moved into the sprite; after the move the parameter is empty.
std::shared_ptr<Sprite> Sprite::FromImage(std::shared_ptr<UiImageData> image, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->rect = {0, 0, static_cast<float>(image->width), static_cast<float>(image->height)};
    s->image = std::move(image);
    return s;
}

std::shared_ptr<UiImageData> Sprite::LoadImage(const std::filesystem::path& file) {
    auto bytes = Resources::ReadFile(file);
    if (!bytes) {
        Log::Error("Sprite: cannot read image {}", file.string());
        return nullptr;
    }
    // Checked before decoding, so a rejected file is reported with the reason the check gives.
    std::string why;
    if (!Texture2D::IsReadableImage(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(),
                                    &why)) {
        Log::Error("Sprite: cannot read image {}: {}", file.string(), why);
        return nullptr;
    }
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb return four channels whatever the file holds. The copy below relies on
    // that, and n (the file's own channel count) is not used for the size.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                            int(bytes->size()), &w, &h, &n, 4);
    if (!pixels) {
        Log::Error("Sprite: cannot read image {}: {}", file.string(), stbi_failure_reason());
        return nullptr;
    }
    auto img = std::make_shared<UiImageData>();
    img->width = w;
    img->height = h;
    // Widening w first makes the whole product size_t rather than int. A 64 x 32 picture copies
    // 8192 bytes, after which stb's buffer can be freed.
    img->rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    img->name = file.stem().string();
    img->file = file;
    stbi_image_free(pixels);
    return img;
}

// Presence is judged by size: the buffer must hold exactly width x height x 4 bytes. After
// ReleasePixels it is empty, so the picture is decoded again from its file; one without a file
// cannot be restored.
bool UiImageData::EnsurePixels() {
    size_t bytes = size_t(width) * size_t(height) * 4;
    if (rgba.size() == bytes) return true;
    if (file.empty()) return false;
    auto again = Sprite::LoadImage(file);  // logs a file it cannot read
    // Sprite rects and texture coordinates were worked out for the old size, so a picture with
    // other dimensions is refused.
    if (again && again->width == width && again->height == height) {
        rgba = std::move(again->rgba);
        return true;
    }
    if (again) Log::Error("Sprite: image {} changed size since it was first read", file.string());
    rgba.assign(bytes, 0);  // blank rather than a wrong picture
    return false;
}

void UiImageData::ReleasePixels() {
    // Without a file the pixels could not be read back, so they are kept.
    if (file.empty()) return;
    rgba.clear();
    // clear() alone keeps the capacity; this asks the vector to give the memory back.
    rgba.shrink_to_fit();
}

std::shared_ptr<Sprite> Sprite::LoadFile(const std::filesystem::path& file,
                                         const std::string& path) {
    auto img = LoadImage(file);
    if (!img) return nullptr;
    auto sprite = FromImage(std::move(img), path);
    auto side = file;
    // Replaces the picture's extension, so button.png looks for button.sprite.json.
    side.replace_extension(".sprite.json");
    auto folder = file.parent_path() / "sprites.json";
    nlohmann::json meta;
    try {
        // A sidecar takes precedence: when it exists, the folder's list is not consulted, even for
        // a field the sidecar lacks.
        if (AssetFileExists(side)) {
            if (!ReadJsonFile(side, meta)) {
                Log::Error("Sprite: {} is not valid JSON; border ignored", side.string());
                return sprite;
            }
            sprite->border = ReadVec4(meta, "border", sprite->border);
            sprite->pixelsPerUnit = meta.value("pixelsPerUnit", 1.0f);
        } else if (AssetFileExists(folder)) {
            if (!ReadJsonFile(folder, meta)) {
                Log::Error("Sprite: {} is not valid JSON; borders ignored", folder.string());
                return sprite;
            }
            auto list = meta.find("sprites");
            if (list != meta.end() && list->is_array())
                for (const auto& e : *list)
                    if (e.is_object() && e.value("path", "") == path) {
                        // The loop does not stop at a match, so with duplicate paths the later
                        // entry wins; if it has no valid border, the earlier one's stays.
                        sprite->border = ReadVec4(e, "border", sprite->border);
                        // The entry's own value comes first, then the list's common value, then 1.
                        sprite->pixelsPerUnit =
                            e.value("pixelsPerUnit", meta.value("pixelsPerUnit", 1.0f));
                    }
        }
    } catch (const nlohmann::json::exception& e) {
        // value() throws when a key holds the wrong type. The sprite is still returned with
        // whatever was set before the throw.
        Log::Error("Sprite: bad description of {}: {}", path, e.what());
    }
    // Size() and BorderUnits() divide by this value, so zero or less must not get through.
    if (sprite->pixelsPerUnit <= 0) {
        Log::Error("Sprite: {} has pixelsPerUnit <= 0; using 1", path);
        sprite->pixelsPerUnit = 1;
    }
    return sprite;
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& name) const {
    auto it = mSprites.find(name);
    return it == mSprites.end() ? nullptr : it->second;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::LoadFile(const std::filesystem::path& file,
                                                   const std::string& path) {
    nlohmann::json j;
    if (!ReadJsonFile(file, j) || !j.is_object()) {
        Log::Error("Sprite atlas {}: not a JSON object", file.string());
        return nullptr;
    }
    std::string imageName = j.value("image", "");
    if (imageName.empty()) {
        Log::Error("Sprite atlas {}: missing \"image\"", file.string());
        return nullptr;
    }
    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->path = path;
    atlas->image = Sprite::LoadImage(file.parent_path() / imageName);
    if (!atlas->image) return nullptr;
    auto sprites = j.find("sprites");
    if (sprites == j.end() || !sprites->is_object()) {
        Log::Error("Sprite atlas {}: missing \"sprites\" object", file.string());
        // The picture did load, so the caller gets an atlas with no sprites instead of nullptr.
        return atlas;
    }
    auto ppuIt = j.find("pixelsPerUnit");
    float ppu = ppuIt != j.end() && ppuIt->is_number() ? ppuIt->get<float>() : 1.0f;
    for (auto& [name, def] : sprites->items()) {
        if (!def.is_object()) {
            Log::Error("Sprite atlas {}: sprite '{}' is not an object", file.string(), name);
            continue;
        }
        auto s = std::make_shared<Sprite>();
        s->pixelsPerUnit = ppu > 0 ? ppu : 1.0f;
        s->name = name;
        s->image = atlas->image;
        // A missing or malformed rect becomes all -1, which the check below rejects, so one
        // message covers both cases. In a picture 64 pixels wide, x 10 with width 60 ends at 70
        // and is rejected; x 4 ends at 64 and passes.
        s->rect = ReadVec4(def, "rect", {-1, -1, -1, -1});
        if (s->rect.z <= 0 || s->rect.x < 0 || s->rect.x + s->rect.z > atlas->image->width ||
            s->rect.y < 0 || s->rect.y + s->rect.w > atlas->image->height) {
            Log::Error("Sprite atlas {}: sprite '{}' has no valid \"rect\" inside the image",
                       file.string(), name);
            continue;
        }
        s->border = ReadVec4(def, "border", {0, 0, 0, 0});
        if (auto p = def.find("pivot"); p != def.end() && p->is_array() && p->size() == 2 &&
                                        p->at(0).is_number() && p->at(1).is_number())
            s->pivot = {p->at(0).get<float>(), p->at(1).get<float>()};
        atlas->mSprites[name] = s;
    }
    return atlas;
}

std::shared_ptr<Sprite> LoadSpriteRef(const std::string& ref) {
    if (ref.empty()) return nullptr;
    // Splits at the last colon: "UI/Game:star" loads the atlas "UI/Game" and asks it for "star".
    // An atlas path may thus contain a colon, a sprite name may not.
    auto colon = ref.rfind(':');
    if (colon == std::string::npos) return Resources::Load<Sprite>(ref);
    auto atlas = Resources::Load<SpriteAtlas>(ref.substr(0, colon));
    if (!atlas) return nullptr;
    auto s = atlas->GetSprite(ref.substr(colon + 1));
    if (!s) Log::Warn("Sprite atlas {}: no sprite named '{}'", atlas->path, ref.substr(colon + 1));
    return s;
}

}  // namespace eng
