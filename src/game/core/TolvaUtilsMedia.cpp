// The media half of TolvaUtils: screen capture, image files in the persistent-data
// directory, haptic patterns, localized labels and small angle and UI-point conversions.
#include <cmath>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/FileRead.h"
#include "engine/data/Template.h"
#include "engine/input/Input.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Sprite.h"
#include "game/config/LocalizedLabels.h"
#include "game/core/GameApplication.h"
#include "game/core/TolvaUtils.h"
#include "game/services/VXUtils.h"

namespace crumble {

// TakePhoto destroys the old texture before it stores the new one here, so a copy of this pointer
// kept elsewhere refers to a destroyed texture once the next photo is taken.
std::shared_ptr<eng::Texture2D> TolvaUtils::lastTakePhotoTexture;

// ---- screen capture ------------------------------------------------------------------

std::shared_ptr<eng::Texture2D> TolvaUtils::CaptureScreen(eng::Camera* camera, bool isTransparent,
                                                          int cullingMask) {
    eng::Renderer* r = eng::Renderer::Get();
    if (!r) {
        eng::Log::Error("TolvaUtils: CaptureScreen without a renderer");
        return nullptr;
    }
    // The renderer keeps the shared target and texture, sized to the screen.
    return r->CaptureScreen(camera, isTransparent, cullingMask);
}

std::shared_ptr<eng::Texture2D> TolvaUtils::DoSnapshot() {
    return CaptureScreen(eng::Camera::Main(), false, -1);
}

void TolvaUtils::TakePhoto() {
    eng::Camera* cam = eng::Camera::Main();
    if (!cam) {
        eng::Log::Error("TolvaUtils: TakePhoto without a main camera");
        return;
    }
    // The mask belongs to the live main camera, not to a copy, so it has to be put back after the
    // shot. An early return added before the restore would leave the UI layer masked out on that
    // camera.
    eng::LayerMask saved = cam->cullingMask;
    int ui = eng::LayerFromName("UI");
    // Clears only the UI layer's bit: with index 5 the mask loses 1 << 5 = 32 and keeps the rest.
    // A negative index is skipped, because shifting by a negative count is undefined.
    if (ui >= 0) cam->cullingMask.bits &= ~(1u << ui);
    if (lastTakePhotoTexture) lastTakePhotoTexture->Destroy();
    lastTakePhotoTexture = VX::VXUtils::Snapshoot(cam, eng::Screen::Width(), eng::Screen::Height());
    cam->cullingMask = saved;
    // Photos share one file name, screenShot.png. A null snapshot is tolerated:
    // SaveTextureToPersistent answers false for it, and that answer is dropped here.
    SaveTextureToPersistent(lastTakePhotoTexture.get(), "screenShot");
}

// ---- image files ---------------------------------------------------------------------

std::filesystem::path TolvaUtils::PersistentFile(const std::string& name, const char* extension) {
    // Names come from callers; keep them inside the data directory.
    std::filesystem::path rel = std::filesystem::path(name + extension).lexically_normal();
    // Looking at the first component is enough only because the path was normalised before:
    // "a/../../b" has become "../b.png" and is refused, while "a/../b" has become "b.png" and
    // passes. An empty name needs its own test, since the extension alone would make a path.
    if (name.empty() || rel.is_absolute() || *rel.begin() == "..") {
        eng::Log::Error("TolvaUtils: '{}' is not a file name inside the data directory", name);
        // The empty path stands for a refused name. SaveTexture, GetTexture, RemoveTexture and
        // RenameTexture test for it and fail, so the wrappers that take names pass the result
        // straight on.
        return {};
    }
    return eng::Paths::PersistentDataDir() / rel;
}

bool TolvaUtils::SaveTexture(const eng::Texture2D* texture,
                             const std::filesystem::path& toFileNameFullPath) {
    if (!texture || texture->IsDestroyed() || toFileNameFullPath.empty()) return false;
    return texture->SavePng(toFileNameFullPath);
}

std::shared_ptr<eng::Texture2D> TolvaUtils::GetTexture(
    const std::filesystem::path& toFileNameFullPath) {
    std::error_code ec;
    // A missing file is an ordinary answer, null without a log line; a file that is there but
    // cannot be read or decoded is logged. The error_code overload reports file-system trouble
    // without throwing.
    if (toFileNameFullPath.empty() || !std::filesystem::is_regular_file(toFileNameFullPath, ec))
        return nullptr;
    auto read = eng::ReadRegularFile(toFileNameFullPath, eng::FileKind::Asset);
    if (!read) {
        eng::Log::Error("TolvaUtils: {} {}", toFileNameFullPath.string(), read.why);
        return nullptr;
    }
    std::vector<uint8_t> bytes(read.bytes.begin(), read.bytes.end());
    auto tex = std::make_shared<eng::Texture2D>(2, 2, eng::TextureFormat::RGBA8);
    // GetSprite hands these pixels on as RGBA, so the forced four-channel decode must stay, even
    // for images without alpha.
    if (!tex->LoadImage(bytes.data(), bytes.size(), /*forceRgba=*/true)) {
        eng::Log::Error("TolvaUtils: {} is no PNG or JPEG image", toFileNameFullPath.string());
        return nullptr;
    }
    tex->name = toFileNameFullPath.stem().string();
    return tex;
}

bool TolvaUtils::RemoveTexture(const std::filesystem::path& toFileNameFullPath) {
    std::error_code ec;
    if (toFileNameFullPath.empty() || !std::filesystem::exists(toFileNameFullPath, ec))
        return false;
    // remove() also returns false, with ec clear, when the file vanished after the check above;
    // that counts as a failure here too.
    if (!std::filesystem::remove(toFileNameFullPath, ec)) {
        eng::Log::Error("TolvaUtils: cannot delete {}: {}", toFileNameFullPath.string(),
                        ec.message());
        return false;
    }
    return true;
}

// Returns true only once the file has moved. Renaming a file to its own name fails, because the
// destination then exists.
bool TolvaUtils::RenameTexture(const std::filesystem::path& fromFileNameFullPath,
                               const std::filesystem::path& toFileNameFullPath) {
    std::error_code ec;
    if (fromFileNameFullPath.empty() || !std::filesystem::exists(fromFileNameFullPath, ec))
        return false;
    if (toFileNameFullPath.empty()) return false;
    // A move never replaces another picture: that one would be lost.
    if (std::filesystem::exists(toFileNameFullPath, ec)) {
        eng::Log::Error("TolvaUtils: cannot move {} to {}: the destination exists",
                        fromFileNameFullPath.string(), toFileNameFullPath.string());
        return false;
    }
    std::filesystem::rename(fromFileNameFullPath, toFileNameFullPath, ec);
    if (ec) {
        eng::Log::Error("TolvaUtils: cannot move {} to {}: {}", fromFileNameFullPath.string(),
                        toFileNameFullPath.string(), ec.message());
        return false;
    }
    return true;
}

bool TolvaUtils::SaveTextureToPersistent(const eng::Texture2D* texture, const std::string& name) {
    if (!texture) return false;
    return SaveTexture(texture, PersistentFile(name, ".png"));
}

std::shared_ptr<eng::Texture2D> TolvaUtils::GetTextureFrom(const std::string& name) {
    return GetTexture(PersistentFile(name, ".png"));
}

bool TolvaUtils::RemoveTextureToPersistent(const std::string& name) {
    return RemoveTexture(PersistentFile(name, ".png"));
}

bool TolvaUtils::RenameTexturePersistent(const std::string& fromName, const std::string& toName) {
    return RenameTexture(PersistentFile(fromName, ".png"), PersistentFile(toName, ".png"));
}

std::shared_ptr<eng::Sprite> TolvaUtils::GetSprite(const std::string& name) {
    auto tex = GetTextureFrom(name);
    if (!tex) return nullptr;
    auto image = std::make_shared<eng::UiImageData>();
    image->width = tex->Width();
    image->height = tex->Height();
    image->rgba = tex->Pixels();  // RGBA: GetTexture decodes into four channels
    image->name = name;
    // The image's fields must be filled in before this line, since the pointer is given up by the
    // move.
    auto sprite = eng::Sprite::FromImage(std::move(image), name);
    sprite->pivot = {0.5f, 0.5f};
    return sprite;
}

// ---- haptics -------------------------------------------------------------------------

namespace {
using Impact = VX::VXApplication::TapticImpactType;

// The threshold goes to CanClick when the pulse is due, so one pattern can mix values: FailTaptic
// uses 0.2 for its first pulse and 0.1 for the other two.
struct Pulse {
    Impact type;
    float threshold;
};

void PlayPattern(const Pulse (&pulses)[3]) {
    // The returned callback holds its own copy of the pulse, so it does not depend on the lambda's
    // parameter, which is gone by the time the sequence runs it.
    auto fire = [](Pulse p) {
        return [p] {
            // Asked when the pulse is due, not when the pattern is queued, so a refusal drops this
            // pulse and the later ones still get their turn.
            if (TolvaUtils::CanClick("Taptic", p.threshold))
                GameApplication::Instance()->TapticImpact(p.type);
        };
    };
    // With the two intervals the pulses fall at 0, 0.2 and 0.4 from the start of the sequence.
    eng::Tween::NewSequence()
        .AppendCallback(fire(pulses[0]))
        .AppendInterval(0.2f)
        .AppendCallback(fire(pulses[1]))
        .AppendInterval(0.2f)
        .AppendCallback(fire(pulses[2]));
}
}  // namespace

void TolvaUtils::SuccessTaptic() {
    static const Pulse pattern[3] = {
        {Impact::Medium, 0.2f}, {Impact::Medium, 0.2f}, {Impact::Heavy, 0.2f}};
    PlayPattern(pattern);
}

void TolvaUtils::FailTaptic() {
    static const Pulse pattern[3] = {
        {Impact::Heavy, 0.2f}, {Impact::Light, 0.1f}, {Impact::Light, 0.1f}};
    PlayPattern(pattern);
}

// ---- labels and language -------------------------------------------------------------

void TolvaUtils::AutoSetLabel(eng::SceneObject* go) {
    FillLocalizedLabels(go);
}

std::string TolvaUtils::GetLanguage() {
    return VX::VXUtils::GetLanguage();
}

// ---- angles and UI points ------------------------------------------------------------

glm::vec2 TolvaUtils::AngleToVector2(float angle) {
    // Converts degrees to radians: 90 becomes about 1.5708, which gives a vector of about (0, 1).
    float a = angle * 0.017453292f;
    return glm::normalize(glm::vec2(std::cos(a), std::sin(a)));
}

// The sign runs opposite to AngleToVector2, so the two are not inverses: (0, 1) gives -90 and (0,
// -1) gives 90. Results lie between -180 and 180, and (-1, 0) gives 180.
float TolvaUtils::Vector2ToAngle(const glm::vec2& direction) {
    float len = glm::length(direction);
    if (len < 1e-15f) return 0;
    // Rounding can push the ratio just past 1 or -1, where acos would return NaN.
    float cosA = std::clamp(direction.x / len, -1.f, 1.f);
    float angle = glm::degrees(std::acos(cosA));
    // From `direction` to +x: the cross product's sign (zero counts as positive).
    return -direction.y >= 0 ? angle : -angle;
}

float TolvaUtils::AngleTo180Angle(float angle) {
    // NO_ANGLE is a marker and has to come out unchanged. Infinity would turn into NaN in the
    // subtraction below.
    if (angle == NO_ANGLE || !std::isfinite(angle)) return angle;  // loops below would never end
    // Takes off as many whole turns as needed in one step: 190 needs ceil(10 / 360) = 1 turn and
    // becomes -170, 900 needs 2 and becomes 180. Both -180 and 180 are left as they are.
    if (angle > 180) angle -= 360.f * std::ceil((angle - 180.f) / 360.f);
    if (angle < -180) angle += 360.f * std::ceil((-180.f - angle) / 360.f);
    return angle;
}

glm::vec3 TolvaUtils::WorldToUIPoint(eng::Canvas* canvas, eng::SceneObject* worldGo) {
    if (!worldGo) {
        eng::Log::Error("TolvaUtils: WorldToUIPoint without an object");
        return glm::vec3(0);
    }
    return WorldToUIPoint(canvas, worldGo->Position());
}

glm::vec3 TolvaUtils::WorldToUIPoint(eng::Canvas* canvas, const glm::vec3& worldPosition) {
    eng::Camera* cam = eng::Camera::Main();
    if (!cam) {
        eng::Log::Error("TolvaUtils: WorldToUIPoint without a main camera");
        return glm::vec3(0);
    }
    return ScreenPointToUIPoint(canvas, cam->WorldToScreenPoint(worldPosition));
}

glm::vec3 TolvaUtils::ScreenPointToUIPoint(eng::Canvas* canvas, const glm::vec3& screenPoint) {
    if (!canvas) {
        eng::Log::Error("TolvaUtils: ScreenPointToUIPoint without a canvas");
        return glm::vec3(0);
    }
    glm::vec2 p = canvas->ScreenToCanvas(glm::vec2(screenPoint));
    // The screen point's depth is dropped; z comes from the canvas object, so the result lies in
    // the canvas's own plane.
    return glm::vec3(p, canvas->Owner()->LocalPosition().z);
}

// On false, out is left untouched. The depth is passed on as the z of the screen point, so the
// caller chooses how far from the camera the world point lies.
bool TolvaUtils::UIToWorldPoint(const eng::SceneObject* ui, float depth, glm::vec3& out) {
    eng::Camera* cam = eng::Camera::Main();
    auto* rt = ui ? ui->GetComponent<eng::UiRect>() : nullptr;
    eng::Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    if (!cam || !canvas) return false;
    glm::vec2 c[4];
    rt->CanvasCorners(c);
    // Averaging two opposite corners gives the middle of the rect, wherever its pivot is. The
    // corners are in canvas units and must become screen pixels before the camera can use them.
    glm::vec2 screen = canvas->RootCanvas()->CanvasToScreen((c[0] + c[2]) * 0.5f);
    out = cam->ScreenToWorldPoint({screen.x, screen.y, depth});
    return true;
}

}  // namespace crumble
