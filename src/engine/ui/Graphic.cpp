/*
 * Turns UI elements into mesh geometry: Populate() takes the element's rect and colour and adds
 * quads or triangles to the mesh it is given. Image chooses by type between one quad, a nine-slice
 * and a fill, and a bar fill of a bordered sprite goes back through the nine-slice with a
 * rectangle to cut to. RawImage stretches its texture over the rect through uvRect. Both get their
 * UiRect from Graphic::OnCreate() and draw nothing without one. Rect y grows upwards while texture
 * v grows downwards, so every cut has to flip v.
 */
#include "engine/ui/Graphic.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/data/JsonText.h"
#include "engine/data/Resources.h"

namespace eng {

ENG_REGISTER_COMPONENT(Image);
// A sprite by its own file, or "atlas:name" from an atlas (as LoadSpriteRef reads it).
ENG_REGISTER_PRELOAD(Image, [](const nlohmann::json& fields, std::vector<ResourceRequest>& out) {
    std::string ref = JsonStringField(fields, "sprite");
    if (ref.empty()) return;
    // Splits at the last colon, so "ui/icons:star" preloads the atlas "ui/icons", and a reference
    // without a colon preloads the sprite itself.
    auto colon = ref.rfind(':');
    out.push_back(colon == std::string::npos
                      ? Resources::Request<Sprite>(ref)
                      : Resources::Request<SpriteAtlas>(ref.substr(0, colon)));
});
ENG_REGISTER_COMPONENT(RawImage);

// ---- Graphic -------------------------------------------------------------------------------

void Graphic::Reflect(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("raycastTarget", raycastTarget);
}

void Graphic::OnCreate() {
    if (!Owner()->GetComponent<UiRect>()) Owner()->AddComponent<UiRect>();
}

UiRect* Graphic::Rect() const {
    return Owner()->GetComponent<UiRect>();
}

// ---- Image ---------------------------------------------------------------------------------

void Image::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    // Only the path string is bound here; the sprite itself is loaded by OnCreate() or
    // SetSpritePath().
    v.Field("sprite", mSpritePath);
    v.Enum("type", type, {"Simple", "Sliced", "Filled"});
    v.Enum("fillMethod", fillMethod, {"Horizontal", "Vertical", "Radial360"});
    v.Field("fillOrigin", fillOrigin);
    v.Field("fillAmount", mFillAmount);
    v.Field("fillClockwise", fillClockwise);
    v.Field("preserveAspect", preserveAspect);
}

void Image::OnCreate() {
    Graphic::OnCreate();
    // Reflect() binds the field directly, bypassing the clamp in SetFillAmount(), so the range is
    // restored here.
    mFillAmount = std::clamp(mFillAmount, 0.0f, 1.0f);
    // A sprite already set through SetSprite() has equal paths and is not loaded again.
    if (!mSpritePath.empty() && mLoadedPath != mSpritePath) SetSpritePath(mSpritePath);
}

void Image::DumpState(nlohmann::json& out) const {
    out["sprite"] = mSpritePath;
    out["fillAmount"] = mFillAmount;
    out["color"] = {color.r, color.g, color.b, color.a};
}

void Image::SetSpritePath(const std::string& path) {
    SetSprite(path.empty() ? nullptr : LoadSpriteRef(path), path);
}

void Image::SetSprite(std::shared_ptr<Sprite> sprite, std::string path) {
    mSprite = std::move(sprite);
    // A sprite passed without a path is recorded under its own name, so DumpState() and Reflect()
    // still report it.
    if (path.empty() && mSprite) path = mSprite->name;
    mSpritePath = path;
    mLoadedPath = path;
}

void Image::SetFillAmount(float v) {
    mFillAmount = std::clamp(v, 0.0f, 1.0f);
}

void Image::SetNativeSize() {
    if (!mSprite) return;
    if (auto* r = Rect()) r->SetSize(mSprite->Size());
}

void Image::Populate(UiMesh& mesh) {
    UiRect* rt = Rect();
    if (!rt) return;
    ScreenRect r = rt->Rect();
    glm::vec4 c = DrawColor();
    UiTextureRef tex;
    if (mSprite) tex.image = mSprite->image;
    // Shrinks the longer side to the sprite's width/height ratio and shares out the freed space by
    // the pivot. A square sprite in a 200 x 100 rect with pivot 0.5 becomes 100 wide and moves
    // right by 50. The height test guards the division.
    if (preserveAspect && mSprite && type != ImageType::Sliced && mSprite->rect.w > 0) {
        float aspect = mSprite->rect.z / mSprite->rect.w;
        if (r.w / std::max(r.h, 1e-6f) > aspect) {
            float w = r.h * aspect;
            r.x += (r.w - w) * rt->pivot.x;
            r.w = w;
        } else {
            float h = r.w / aspect;
            r.y += (r.h - h) * rt->pivot.y;
            r.h = h;
        }
    }
    switch (type) {
        case ImageType::Simple:
            mesh.AddQuad(tex, r.Min(), r.Max(), mSprite ? mSprite->Uv() : glm::vec4(0, 0, 1, 1), c);
            break;
        case ImageType::Sliced:
            AddSliced(mesh, r, tex, c);
            break;
        case ImageType::Filled:
            AddFilled(mesh, r, tex, c);
            break;
    }
}

namespace {
// Adds the part of a quad inside `keep`, cutting its texture coordinates to match.
void AddCutQuad(UiMesh& mesh, const UiTextureRef& tex, glm::vec2 lo, glm::vec2 hi, glm::vec4 uv,
                const glm::vec4& c, const ScreenRect* keep) {
    if (keep) {
        glm::vec2 klo = glm::max(lo, keep->Min()), khi = glm::min(hi, keep->Max());
        // Nothing of the quad is inside. Past this point hi is greater than lo on both axes, so
        // the division by size is sound.
        if (khi.x <= klo.x || khi.y <= klo.y) return;
        glm::vec2 size = hi - lo;
        // The kept corners as fractions of the quad: for x from 0 to 100 kept up to 25, f1.x is
        // 0.25, and u from 0 to 1 is cut to 0 to 0.25.
        glm::vec2 f0 = (klo - lo) / size, f1 = (khi - lo) / size;
        // u runs with x; v runs against y (v0 is the top).
        uv = {uv.x + (uv.z - uv.x) * f0.x, uv.w + (uv.y - uv.w) * f1.y, uv.x + (uv.z - uv.x) * f1.x,
              uv.w + (uv.y - uv.w) * f0.y};
        lo = klo;
        hi = khi;
    }
    mesh.AddQuad(tex, lo, hi, uv, c);
}
}  // namespace

void Image::AddSliced(UiMesh& mesh, const ScreenRect& r, const UiTextureRef& tex, glm::vec4 c,
                      const ScreenRect* keep) {
    glm::vec4 uv = mSprite ? mSprite->Uv() : glm::vec4(0, 0, 1, 1);
    glm::vec4 b = mSprite ? mSprite->BorderUnits() : glm::vec4(0);  // l, b, r, t
    // Without borders there is nothing to slice, and one stretched quad is enough.
    if (!mSprite || b == glm::vec4(0)) {
        AddCutQuad(mesh, tex, r.Min(), r.Max(), uv, c, keep);
        return;
    }
    // Borders keep their pixel size; a rect too small for them shrinks them evenly.
    float sx = std::min(1.0f, r.w / std::max(b.x + b.z, 1e-6f));
    float sy = std::min(1.0f, r.h / std::max(b.y + b.w, 1e-6f));
    // The four cut lines on each axis. Borders of 20 and 20 in a rect 30 wide give sx = 0.75, so
    // each takes 15 and the middle column has no width.
    float xs[4] = {r.x, r.x + b.x * sx, r.x + r.w - b.z * sx, r.x + r.w};
    float ys[4] = {r.y, r.y + b.y * sy, r.y + r.h - b.w * sy, r.y + r.h};
    // Texture coordinates per canvas unit of border.
    float du = (uv.z - uv.x) / mSprite->Size().x, dv = (uv.w - uv.y) / mSprite->Size().y;
    // Not scaled by sx or sy: a shrunken border still shows its whole strip of the texture,
    // squashed rather than cropped.
    float us[4] = {uv.x, uv.x + b.x * du, uv.z - b.z * du, uv.z};
    // v grows downwards: bottom row of the rect is the bottom of the picture (v = uv.w).
    float vs[4] = {uv.w, uv.w - b.y * dv, uv.y + b.w * dv, uv.y};
    for (int iy = 0; iy < 3; ++iy)
        for (int ix = 0; ix < 3; ++ix) {
            // Skips cells with no area, such as those of a missing border or a collapsed middle.
            if (xs[ix + 1] <= xs[ix] || ys[iy + 1] <= ys[iy]) continue;
            // Rows run from the bottom up, so vs[iy + 1] is the cell's top edge and goes in the v0
            // place.
            AddCutQuad(mesh, tex, {xs[ix], ys[iy]}, {xs[ix + 1], ys[iy + 1]},
                       {us[ix], vs[iy + 1], us[ix + 1], vs[iy]}, c, keep);
        }
}

void Image::AddFilled(UiMesh& mesh, const ScreenRect& r, const UiTextureRef& tex, glm::vec4 c) {
    float amount = mFillAmount;
    if (amount <= 0) return;
    glm::vec4 uv = mSprite ? mSprite->Uv() : glm::vec4(0, 0, 1, 1);
    // A bar sprite with borders keeps its rounded ends: nine-slice it and cut at the amount.
    if (mSprite && mSprite->border != glm::vec4(0) && fillMethod != FillMethod::Radial360) {
        // The slices are laid out over the full rect and only then cut, so the borders do not move
        // as the amount changes.
        ScreenRect keep = r;
        bool horizontal = fillMethod == FillMethod::Horizontal;
        float& start = horizontal ? keep.x : keep.y;
        float& extent = horizontal ? keep.w : keep.h;
        // Must run before extent is scaled, as it needs the full length: 200 wide at 0.25 from the
        // right starts at 150 and keeps 50.
        if (fillOrigin == 1) start += extent * (1 - amount);
        extent *= amount;
        AddSliced(mesh, r, tex, c, &keep);
        return;
    }
    if (fillMethod == FillMethod::Horizontal) {
        glm::vec2 lo = r.Min(), hi = r.Max();
        glm::vec4 u = uv;
        if (fillOrigin == 1) {
            lo.x = r.x + r.w * (1 - amount);
            // The texture is cut by the same share as the rect, so the picture is uncovered
            // instead of squeezed: at 0.25 from the right, u runs from 0.75 to 1.
            u.x = uv.z - (uv.z - uv.x) * amount;
        } else {
            hi.x = r.x + r.w * amount;
            u.z = uv.x + (uv.z - uv.x) * amount;
        }
        mesh.AddQuad(tex, lo, hi, u, c);
        return;
    }
    if (fillMethod == FillMethod::Vertical) {
        glm::vec2 lo = r.Min(), hi = r.Max();
        glm::vec4 u = uv;
        if (fillOrigin == 1) {
            lo.y = r.y + r.h * (1 - amount);
            // Filling from the top keeps v0 and moves the lower edge: at 0.25, v runs from 0 to
            // 0.25. From the bottom, v1 stays and v0 moves to 0.75.
            u.w = uv.y + (uv.w - uv.y) * amount;
        } else {
            hi.y = r.y + r.h * amount;
            u.y = uv.w - (uv.w - uv.y) * amount;
        }
        mesh.AddQuad(tex, lo, hi, u, c);
        return;
    }
    // Radial: a fan from the centre over the swept part of the rect's outline, with the
    // corners inside the sweep as exact vertices.
    constexpr float PI = 3.14159265358979f;
    // Start angles for bottom, right, top and left, measured counterclockwise from the x axis.
    const float starts[4] = {-PI / 2, 0, PI / 2, PI};
    float start = starts[std::clamp(fillOrigin, 0, 3)];
    float dir = fillClockwise ? -1.0f : 1.0f;
    float sweep = amount * 2 * PI;
    glm::vec2 ctr = r.Center();
    float hw = r.w * 0.5f, hh = r.h * 0.5f;
    auto boundary = [&](float a) {
        glm::vec2 d(std::cos(a), std::sin(a));
        // The distance along the ray to whichever side it meets first. A ray parallel to a pair of
        // sides gets a huge distance, so the other pair decides.
        float k = std::min(std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e30f,
                           std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e30f);
        return ctr + d * k;
    };
    // Angles are kept as distances from the start in the sweep direction, so one ascending sort
    // serves both clockwise and counterclockwise fills.
    std::vector<float> rel = {0, sweep};
    for (float ca :
         {std::atan2(hh, hw), std::atan2(hh, -hw), std::atan2(-hh, -hw), std::atan2(-hh, hw)}) {
        // The added turns keep the fmod operand positive, since fmod keeps the sign of its input.
        // For a square filled clockwise from the bottom, the lower-left corner comes out at PI /
        // 4, the first one reached.
        float d = std::fmod(dir * (ca - start) + 8 * PI, 2 * PI);
        // A corner that falls on either end of the sweep is left out, as it would only add a
        // sliver triangle.
        if (d > 1e-5f && d < sweep - 1e-5f) rel.push_back(d);
    }
    std::sort(rel.begin(), rel.end());
    auto vertex = [&](glm::vec2 p) {
        // The position in the rect gives the texture coordinate, so the picture stays still while
        // the sweep grows.
        glm::vec2 f((p.x - r.x) / std::max(r.w, 1e-6f), (p.y - r.y) / std::max(r.h, 1e-6f));
        return UiVertex{p, {uv.x + (uv.z - uv.x) * f.x, uv.w - (uv.w - uv.y) * f.y}, c};
    };
    UiVertex centre = vertex(ctr);
    // One triangle per pair of neighbouring angles: a full sweep from a side's middle has both
    // ends and four corners, six angles and five triangles.
    for (size_t i = 0; i + 1 < rel.size(); ++i) {
        UiVertex a = vertex(boundary(start + dir * rel[i]));
        UiVertex b = vertex(boundary(start + dir * rel[i + 1]));
        mesh.AddTriangle(tex, centre, a, b);
    }
}

// ---- RawImage ------------------------------------------------------------------------------

void RawImage::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v.Field("uvRect", uvRect);
}

void RawImage::Populate(UiMesh& mesh) {
    UiRect* rt = Rect();
    if (!rt) return;
    ScreenRect r = rt->Rect();
    UiTextureRef tex;
    tex.texture = texture;
    mesh.AddQuad(tex, r.Min(), r.Max(), uvRect, DrawColor());
}

}  // namespace eng
