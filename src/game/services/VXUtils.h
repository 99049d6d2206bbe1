#pragma once
// The platform layer's utility class: device language, its own click throttle, scene-object
// lookups and placement, instantiation by resource path (with localized labels), camera
// snapshots, safe-area fractions and packaged text files. Main thread only.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/SceneObject.h"

namespace eng {
class Camera;
class Canvas;
class Texture2D;
}  // namespace eng

namespace crumble::VX {

class VXUtils {
public:
    // ---- language ------------------------------------------------------------------
    // The device's system language as a lower-case label ("english", "german", ...), with
    // "chinese" for both Chinese and Simplified Chinese; Traditional Chinese stays
    // "chinesetraditional". `--language NAME` overrides the system language.
    static std::string GetLanguage();
    // The label for a system language name as the engine spells it ("ChineseSimplified"):
    // lower-cased, and "chinese" for "chinese" or "chinesesimplified".
    static std::string LanguageLabel(std::string_view systemLanguageName);

    // ---- click throttle (real time; a map of its own, apart from TolvaUtils') ---------
    // True for the first click of `key`, and for one more than `t` seconds after the last
    // accepted one; a click exactly `t` later is refused.
    static bool CanClick(const std::string& key, float t = 0.5f);
    static bool CanClick(float t = 0.5f);  // key "_default_"

    // ---- lookups (as TolvaUtils'; nullptr for an absent parent) -------------------------
    static eng::SceneObject* FindSceneObjectByName(eng::SceneObject* parent,
                                                   const std::string& name);
    static eng::SceneObject* FindSceneObjectByNameInAllChildren(eng::SceneObject* parent,
                                                                const std::string& name);
    static eng::SceneObject* FindSceneObject(eng::SceneObject* parentGo, const std::string& go);
    // `parent` by the engine's global lookup (active objects only), then as above.
    static eng::SceneObject* FindSceneObject(const std::string& parent, const std::string& go);
    // The T on the descendant named `name`; nullptr when there is none or it has no T.
    template <class T>
    static T* FindComponent(eng::SceneObject* go, const std::string& name) {
        eng::SceneObject* found = FindSceneObjectByNameInAllChildren(go, name);
        return found ? found->GetComponent<T>() : nullptr;
    }

    // ---- instantiation and placement ----------------------------------------------------
    // The template at resource `path` at the scene root (no cache); nullptr (logged) when
    // the path names no template.
    static eng::SceneObject* Instantiate(const std::string& path);
    // As a child of `parent`, the template's own placement taken as local values.
    static eng::SceneObject* Instantiate(const std::string& path, eng::SceneObject* parent);
    // Instantiate(path), then AddChild with the given placement.
    static eng::SceneObject* Instantiate(const std::string& path, eng::SceneObject* parent,
                                         const glm::vec3& localPos, const glm::quat& localRotation,
                                         const glm::vec3& localScale);
    // Parent, then local position, rotation and scale, in that order; returns `child`.
    static eng::SceneObject* AddChild(eng::SceneObject* child, eng::SceneObject* parent,
                                      const glm::vec3& localPos, const glm::quat& localRotation,
                                      const glm::vec3& localScale);
    static eng::SceneObject* AddChild(eng::SceneObject* child, eng::SceneObject* parent);
    static eng::SceneObject* CreateSceneObject(const std::string& name, eng::SceneObject* parent);
    static eng::SceneObject* CreateSceneObject(const std::string& name, eng::SceneObject* parent,
                                               const glm::vec3& localPos,
                                               const glm::quat& localRotation,
                                               const glm::vec3& localScale);
    // Instantiate(path, parent), then every text label whose object is named "@<key>" takes
    // the string table's text for the whole name (inactive ones too); others keep theirs.
    // `parent` must be present (nullptr, logged, otherwise).
    static eng::SceneObject* InstantiateDump(const std::string& path, eng::SceneObject* parent);

    static std::vector<glm::vec2> V3sToV2s(const std::vector<glm::vec3>& v3s);
    static std::vector<glm::vec3> V2sToV3s(const std::vector<glm::vec2>& v2s);

    // The canvas on the object named "Canvas"; nullptr when there is none.
    static eng::Canvas* RootCanvas();

    // ---- snapshots ------------------------------------------------------------------
    // `camera` drawn into a temporary w x h target and copied into a new RGBA texture (the
    // camera's own target is kept). Without GL the texture is the camera's flat background.
    static std::shared_ptr<eng::Texture2D> Snapshoot(eng::Camera* camera, int w, int h);
    // The camera drawn at the size of "Canvas", the centred w x h rectangle cut out and,
    // when targetW and targetH are both non-zero, resampled (bilinear) to that size.
    static std::shared_ptr<eng::Texture2D> Snapshoot(eng::Camera* camera, int w, int h, int targetW,
                                                     int targetH);

    // ---- screen ---------------------------------------------------------------------
    // Fractions of the screen outside the safe area on each side.
    static float safeAreaLeft();
    static float safeAreaTop();
    static float safeAreaRight();
    static float safeAreaBottom();

    // The text of a file in the packaged data directory; nullopt when it cannot be read, is
    // empty, or the path would leave that directory.
    static std::optional<std::string> ReadPackagedFile(const std::string& path);

    // ---- switches, reported as "off" (muted / vibration disabled) ---------------------
    // The music and sound setters flip the player's mute switch whatever is written; the
    // vibration setter stores "is_vibrate_on" = 0 for true and 1 for false.
    static bool IsOpenMusicEffect();
    static void SetIsOpenMusicEffect(bool value);
    static bool IsOpenSoundEffect();
    static void SetIsOpenSoundEffect(bool value);
    static bool IsOpenVibrateEffect();
    static void SetIsOpenVibrateEffect(bool value);

    // A fresh run (a new engine in tests): forgets the throttle times.
    static void ResetStatics();

    static std::unordered_map<std::string, double> s_canClickLastTimeMap;
};

}  // namespace crumble::VX
