#pragma once
// Drawn UI elements. A Graphic has a colour (with alpha) and can be a raycast target (the
// pointer hits it). Image draws a sprite (simple, nine-sliced or filled by an amount);
// RawImage draws a whole texture (a GIF preview, a capture). Elements draw in hierarchy
// order: later siblings and children over earlier ones.
//
// Graphic fields: "color" (RGBA 0..1), "raycastTarget".
// Image fields: "sprite" (a PNG resource path, or "Atlas/Path:name"), "type" (Simple,
// Sliced, Filled), "fillMethod" (Horizontal, Vertical, Radial360), "fillOrigin" (int: 0 =
// left/bottom, 1 = right/top for bars; 0 bottom, 1 right, 2 top, 3 left for radial),
// "fillAmount" (0..1), "fillClockwise", "preserveAspect".

#include <glm/glm.hpp>

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiMesh.h"
#include "engine/ui/UiRect.h"

namespace eng {

class Graphic : public Component {
public:
    glm::vec4 color{1};
    bool raycastTarget = true;

    const glm::vec4& Color() const { return color; }
    void SetColor(const glm::vec4& c) { color = c; }
    void SetAlpha(float a) { color.a = a; }
    // Colour multiplier of a button's state (normal, pressed, disabled).
    glm::vec4 tint{1};

    UiRect* Rect() const;
    // Adds this element's geometry in its local rect space (colour not yet multiplied by
    // canvas groups).
    virtual void Populate(UiMesh& mesh) = 0;

    void Reflect(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    glm::vec4 DrawColor() const { return color * tint; }
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
    ENG_COMPONENT(Image)
public:
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    // The sprite by data reference (see LoadSpriteRef); empty clears it.
    void SetSpritePath(const std::string& path);
    void SetSprite(std::shared_ptr<Sprite> sprite, std::string path = {});
    const std::shared_ptr<Sprite>& GetSprite() const { return mSprite; }
    const std::string& SpritePath() const { return mSpritePath; }
    float FillAmount() const { return mFillAmount; }
    void SetFillAmount(float v);
    // Sizes the rect to the sprite's pixel size.
    void SetNativeSize();

    void Populate(UiMesh& mesh) override;
    void Reflect(FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;

private:
    // Nine-slice quads, cut to the part of the rect inside `keep` (the filled part of a bar).
    void AddSliced(UiMesh& mesh, const ScreenRect& r, const UiTextureRef& tex, glm::vec4 c,
                   const ScreenRect* keep = nullptr);
    void AddFilled(UiMesh& mesh, const ScreenRect& r, const UiTextureRef& tex, glm::vec4 c);
    std::string mSpritePath;
    std::shared_ptr<Sprite> mSprite;
    std::string mLoadedPath;
    float mFillAmount = 1;
};

class RawImage : public Graphic {
    ENG_COMPONENT(RawImage)
public:
    std::shared_ptr<Texture2D> texture;
    glm::vec4 uvRect{0, 0, 1, 1};  // u0, v0, u1, v1 (v0 the top)
    void Populate(UiMesh& mesh) override;
    void Reflect(FieldVisitor& v) override;
};

}  // namespace eng
