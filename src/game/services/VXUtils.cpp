/*
 * Static helpers over the engine for finding, creating and placing scene objects, limiting clicks,
 * drawing cameras into textures and reading device and package data. Most are stateless; the click
 * throttle keeps its times in one static map until ResetStatics clears it. The creation helpers
 * build on each other: templates load through TemplateAt, and explicit placement ends in the
 * five-argument AddChild. Both snapshot forms draw through RenderToTexture, and the longer one
 * then crops and may resample with Bilinear.
 */
#include "game/services/VXUtils.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/input/Input.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "game/audio/Sound2D.h"
#include "game/config/DeviceLanguage.h"
#include "game/config/LocalizedLabels.h"

namespace crumble::VX {

// Time of the last accepted click for each key, in seconds of real time since startup.
std::unordered_map<std::string, double> VXUtils::s_canClickLastTimeMap;

// ---- language ---------------------------------------------------------------------------

std::string VXUtils::GetLanguage() {
    return DeviceLanguage();
}

std::string VXUtils::LanguageLabel(std::string_view systemLanguageName) {
    // The namespace is needed: an unqualified call would find this member and recurse without end.
    return crumble::LanguageLabel(systemLanguageName);
}

// ---- click throttle ---------------------------------------------------------------------

bool VXUtils::CanClick(const std::string& key, float t) {
    double now = eng::Time::RealtimeSinceStartup();
    auto it = s_canClickLastTimeMap.find(key);
    if (it == s_canClickLastTimeMap.end()) {
        s_canClickLastTimeMap.emplace(key, now);
        return true;
    }
    // A refused click leaves the stored time alone, so repeated tapping does not extend the wait.
    // With t = 0.5 and a click accepted at 10.0, those at 10.3 and 10.5 are refused and one at
    // 10.6 passes.
    if (now - it->second <= double(t)) return false;
    it->second = now;
    return true;
}

bool VXUtils::CanClick(float t) {
    // Callers without a key share this one entry, so a click accepted for one of them also holds
    // back the others.
    return CanClick("_default_", t);
}

ENG_REGISTER_RESET("VXUtils", &VXUtils::ResetStatics);

void VXUtils::ResetStatics() {
    s_canClickLastTimeMap.clear();
}

// ---- lookups ----------------------------------------------------------------------------
// Direct children first, then depth first; TolvaUtils' lookups forward here.

eng::SceneObject* VXUtils::FindSceneObjectByName(eng::SceneObject* parent,
                                                 const std::string& name) {
    if (!parent) return nullptr;
    // Among children with the same name the first in child order wins.
    for (size_t i = 0; i < parent->ChildCount(); ++i) {
        eng::SceneObject* c = parent->Child(i);
        if (c->Name() == name) return c;
    }
    return nullptr;
}

eng::SceneObject* VXUtils::FindSceneObjectByNameInAllChildren(eng::SceneObject* parent,
                                                              const std::string& name) {
    if (!parent) return nullptr;
    // Checking this level first lets a direct child beat a deeper match under an earlier sibling.
    // Below that the search goes branch by branch, not level by level: with A/B/X and C/X under
    // the parent, X is found inside A although C's is nearer. The parent itself is never matched.
    if (eng::SceneObject* direct = FindSceneObjectByName(parent, name)) return direct;
    for (size_t i = 0; i < parent->ChildCount(); ++i)
        if (eng::SceneObject* deep = FindSceneObjectByNameInAllChildren(parent->Child(i), name))
            return deep;
    return nullptr;
}

eng::SceneObject* VXUtils::FindSceneObject(eng::SceneObject* parentGo, const std::string& go) {
    return parentGo ? FindSceneObjectByNameInAllChildren(parentGo, go) : nullptr;
}

eng::SceneObject* VXUtils::FindSceneObject(const std::string& parent, const std::string& go) {
    // An unknown parent name yields nullptr, which the pointer overload passes on as "not found".
    return FindSceneObject(eng::Engine::Current().FindObject(parent), go);
}

// ---- instantiation ----------------------------------------------------------------------

namespace {
// Logs the failure here, so the Instantiate overloads only have to pass nullptr on.
std::shared_ptr<const eng::Template> TemplateAt(const std::string& path) {
    auto t = eng::Resources::Load<eng::Template>(path);
    if (!t)
        eng::Log::Error("VXUtils: cannot instantiate '{}': no object template at that path", path);
    return t;
}
}  // namespace

eng::SceneObject* VXUtils::Instantiate(const std::string& path) {
    auto t = TemplateAt(path);
    return t ? t->InstantiateRoot(nullptr) : nullptr;
}

eng::SceneObject* VXUtils::Instantiate(const std::string& path, eng::SceneObject* parent) {
    auto t = TemplateAt(path);
    return t ? t->InstantiateRoot(parent) : nullptr;
}

eng::SceneObject* VXUtils::Instantiate(const std::string& path, eng::SceneObject* parent,
                                       const glm::vec3& localPos, const glm::quat& localRotation,
                                       const glm::vec3& localScale) {
    // Created at the scene root first; AddChild then moves it under the parent and overwrites the
    // template's own placement.
    eng::SceneObject* go = Instantiate(path);
    return go ? AddChild(go, parent, localPos, localRotation, localScale) : nullptr;
}

eng::SceneObject* VXUtils::AddChild(eng::SceneObject* child, eng::SceneObject* parent,
                                    const glm::vec3& localPos, const glm::quat& localRotation,
                                    const glm::vec3& localScale) {
    if (!child) return nullptr;
    // Parenting comes first because the three values below are relative to the new parent. All
    // three are set, so nothing of the child's earlier local placement remains.
    child->SetParent(parent, false);
    child->SetLocalPosition(localPos);
    child->SetLocalRotation(localRotation);
    child->SetLocalScale(localScale);
    return child;
}

eng::SceneObject* VXUtils::AddChild(eng::SceneObject* child, eng::SceneObject* parent) {
    // glm's quaternion constructor takes w first, so (1, 0, 0, 0) is the identity rotation.
    return AddChild(child, parent, glm::vec3(0), glm::quat(1, 0, 0, 0), glm::vec3(1));
}

eng::SceneObject* VXUtils::CreateSceneObject(const std::string& name, eng::SceneObject* parent) {
    return AddChild(eng::SceneObject::Create(name), parent);
}

eng::SceneObject* VXUtils::CreateSceneObject(const std::string& name, eng::SceneObject* parent,
                                             const glm::vec3& localPos,
                                             const glm::quat& localRotation,
                                             const glm::vec3& localScale) {
    return AddChild(eng::SceneObject::Create(name), parent, localPos, localRotation, localScale);
}

eng::SceneObject* VXUtils::InstantiateDump(const std::string& path, eng::SceneObject* parent) {
    // Without this check Instantiate would accept the null parent and leave the object at the
    // scene root.
    if (!parent) {
        eng::Log::Error("VXUtils: InstantiateDump('{}') needs a parent", path);
        return nullptr;
    }
    eng::SceneObject* go = Instantiate(path, parent);
    if (!go) return nullptr;
    FillLocalizedLabels(go, {.warnMissing = false, .expandNewlines = false});
    return go;
}

std::vector<glm::vec2> VXUtils::V3sToV2s(const std::vector<glm::vec3>& v3s) {
    std::vector<glm::vec2> out;
    out.reserve(v3s.size());
    // z is dropped, so a round trip through V2sToV3s brings it back as 0.
    for (auto& v : v3s) out.emplace_back(v.x, v.y);
    return out;
}

std::vector<glm::vec3> VXUtils::V2sToV3s(const std::vector<glm::vec2>& v2s) {
    std::vector<glm::vec3> out;
    out.reserve(v2s.size());
    for (auto& v : v2s) out.emplace_back(v.x, v.y, 0.f);
    return out;
}

eng::Canvas* VXUtils::RootCanvas() {
    eng::SceneObject* go = eng::Engine::Current().FindObject("Canvas");
    return go ? go->GetComponent<eng::Canvas>() : nullptr;
}

// ---- snapshots --------------------------------------------------------------------------

namespace {

// `camera` drawn into a fresh target of w x h, read into an RGBA texture of that size.
std::shared_ptr<eng::Texture2D> RenderToTexture(eng::Camera& camera, int w, int h) {
    auto tex = std::make_shared<eng::Texture2D>(w, h, eng::TextureFormat::RGBA8);
    eng::RenderTexture target(w, h, 1);
    eng::Renderer* r = eng::Renderer::Get();
    // The order matters: drawing needs a renderer, and reading back needs a finished draw. A
    // failure at any of the three steps ends in the flat fill, so callers always get a texture of
    // the asked size.
    if (!r || !r->RenderCamera(camera, target) || !r->ReadPixels(target, *tex)) {
        // No GL (tests, null renderer): the camera's flat background, as captures are there.
        eng::Color c = camera.clearFlags == eng::CameraClear::Sky ? camera.skyHorizonColor
                                                                  : camera.backgroundColor;
        tex->Fill(c);
    }
    return tex;
}

glm::vec4 Bilinear(const eng::Texture2D& src, float u, float v) {
    // Pixel centres lie at half positions, hence the 0.5. In a 4-pixel row u = 0.125 gives x = 0,
    // exactly pixel 0, and u = 0.5 gives x = 1.5, an even mix of pixels 1 and 2.
    float x = u * float(src.Width()) - 0.5f, y = v * float(src.Height()) - 0.5f;
    // floor, not a plain cast: for x = -0.5 a cast gives 0 and a weight of -0.5, while floor gives
    // -1 and a weight of 0.5. The clamp in `at` then repeats the edge pixel.
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int px, int py) {
        return src.GetPixel(std::clamp(px, 0, src.Width() - 1),
                            std::clamp(py, 0, src.Height() - 1));
    };
    glm::vec4 top = glm::mix(at(x0, y0), at(x0 + 1, y0), fx);
    glm::vec4 bottom = glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx);
    return glm::mix(top, bottom, fy);
}

}  // namespace

std::shared_ptr<eng::Texture2D> VXUtils::Snapshoot(eng::Camera* camera, int w, int h) {
    if (!camera || w <= 0 || h <= 0) {
        eng::Log::Error("VXUtils: Snapshoot needs a camera and a size ({} x {})", w, h);
        return nullptr;
    }
    return RenderToTexture(*camera, w, h);
}

std::shared_ptr<eng::Texture2D> VXUtils::Snapshoot(eng::Camera* camera, int w, int h, int targetW,
                                                   int targetH) {
    eng::Canvas* canvas = RootCanvas();
    if (!camera || !canvas || w <= 0 || h <= 0) {
        eng::Log::Error("VXUtils: Snapshoot needs a camera, a \"Canvas\" and a size ({} x {})", w,
                        h);
        return nullptr;
    }
    glm::vec2 size = canvas->Rect() ? canvas->Rect()->Size() : canvas->Size();
    // A canvas smaller than one unit still gets a 1-pixel target.
    int cw = std::max(1, int(size.x)), ch = std::max(1, int(size.y));
    auto full = RenderToTexture(*camera, cw, ch);
    // Offset of the centred rectangle, negative when it is larger than the canvas. With cw = 1080,
    // w = 300 gives 540 - 150 = 390, and w = 1200 gives 540 - 600 = -60.
    int ox = int(float(cw) * 0.5f - float(w / 2)), oy = int(float(ch) * 0.5f - float(h / 2));
    auto cut = std::make_shared<eng::Texture2D>(w, h, eng::TextureFormat::RGBA8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = ox + x, sy = oy + y;
            // Pixels beyond the canvas become transparent black; in the 1200-wide case that is 60
            // columns on each side.
            bool inside = sx >= 0 && sy >= 0 && sx < cw && sy < ch;
            cut->SetPixel(x, y, inside ? full->GetPixel(sx, sy) : glm::vec4(0));
        }
    // One zero is enough to skip resampling and return the cut at w x h.
    if (targetW == 0 || targetH == 0) return cut;
    auto scaled = std::make_shared<eng::Texture2D>(targetW, targetH, eng::TextureFormat::RGBA8);
    for (int y = 0; y < targetH; ++y)
        for (int x = 0; x < targetW; ++x)
            scaled->SetPixel(x, y,
                             Bilinear(*cut, (float(x) + 0.5f) / float(targetW),
                                      (float(y) + 0.5f) / float(targetH)));
    return scaled;
}

// ---- screen -----------------------------------------------------------------------------

float VXUtils::safeAreaLeft() {
    // The lower bound of 1 avoids dividing by zero when the screen reports no width.
    return eng::Screen::SafeArea().x / float(std::max(1, eng::Screen::Width()));
}

float VXUtils::safeAreaTop() {
    return eng::Screen::SafeArea().y / float(std::max(1, eng::Screen::Height()));
}

float VXUtils::safeAreaRight() {
    auto r = eng::Screen::SafeArea();
    // What is left beyond the far edge: on a 1000-wide screen with x = 50 and w = 900 this is 1 -
    // 950 / 1000 = 0.05.
    return 1.f - (r.x + r.w) / float(std::max(1, eng::Screen::Width()));
}

float VXUtils::safeAreaBottom() {
    auto r = eng::Screen::SafeArea();
    return 1.f - (r.y + r.h) / float(std::max(1, eng::Screen::Height()));
}

std::optional<std::string> VXUtils::ReadPackagedFile(const std::string& path) {
    // The path comes from callers that may pass outside text: keep it inside the package.
    std::filesystem::path rel = std::filesystem::path(path).lexically_normal();
    // Normalizing folds inner ".." parts, so in a relative path any that still climb out stand at
    // the front and checking the first part is enough: "a/../b" becomes "b", while "a/../../b"
    // becomes "../b" and is refused. The empty test must come before begin() is dereferenced.
    if (path.empty() || rel.is_absolute() || rel.empty() || *rel.begin() == "..") {
        eng::Log::Error("VXUtils: packaged file '{}' is not a path inside the package", path);
        return std::nullopt;
    }
    auto text = eng::Resources::ReadFile(eng::Paths::PackagedDataDir() / rel);
    // An empty file counts as unreadable, so a returned text has at least one character.
    if (!text || text->empty()) return std::nullopt;
    return text;
}

// ---- switches ---------------------------------------------------------------------------

bool VXUtils::IsOpenMusicEffect() {
    return Sound2D::IsBackgroundMute();
}

void VXUtils::SetIsOpenMusicEffect(bool) {
    Sound2D::SetIsBackgroundMute(!Sound2D::IsBackgroundMute());
}

bool VXUtils::IsOpenSoundEffect() {
    return Sound2D::IsSoundEffectMute();
}

void VXUtils::SetIsOpenSoundEffect(bool) {
    Sound2D::SetIsSoundEffectMute(!Sound2D::IsSoundEffectMute());
}

bool VXUtils::IsOpenVibrateEffect() {
    // The stored number is the opposite of the result: 1, also assumed when nothing is stored,
    // means vibration is on and gives false.
    return eng::Prefs::GetInt("is_vibrate_on", 1) == 0;
}

void VXUtils::SetIsOpenVibrateEffect(bool value) {
    eng::Prefs::SetInt("is_vibrate_on", value ? 0 : 1);
    // Saves at once instead of leaving the change for a later save.
    eng::Prefs::Save();
}

}  // namespace crumble::VX
