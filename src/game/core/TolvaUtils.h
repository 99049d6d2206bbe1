#pragma once
// The game's static helpers: a per-key click throttle, random draws, template instantiation
// by resource path, lookups and child operations on scene objects, and the delayed action.
// Main thread only.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"

namespace eng {
class Camera;
class Canvas;
class Sprite;
class Template;
class Texture2D;
}  // namespace eng

namespace crumble {

// A set of ints that remembers insertion order, so that iterating the set returned by
// RandomIntNotRepeat(min, max) walks the values in the random order they were drawn.
class IntSet {
public:
    bool Contains(int v) const {
        return std::find(mValues.begin(), mValues.end(), v) != mValues.end();
    }
    // False when the value was already present.
    bool Add(int v) {
        if (Contains(v)) return false;
        mValues.push_back(v);
        return true;
    }
    void Clear() { mValues.clear(); }
    size_t Count() const { return mValues.size(); }
    auto begin() const { return mValues.begin(); }
    auto end() const { return mValues.end(); }

private:
    std::vector<int> mValues;
};

class TolvaUtils {
public:
    // ---- click throttle (real time, shared map of keys) --------------------------------
    // True when a click for `key` is accepted: the first one, or one more than `t` seconds
    // after the last accepted one.
    static bool CanClick(const std::string& key, float t = 0.5f);
    // The same with the key "_default_".
    static bool CanClick(float t = 0.5f);

    // ---- random numbers ----------------------------------------------------------------
    // Uniform in [min, max]; a fresh generator with a cryptographic seed per call.
    static int RandomInt(int min, int max);
    // RandomInt(min, max) with a random sign.
    static int RandomIntOPP(int min, int max);
    // True with probability one half.
    static bool Hit();
    // A value of [min, max] not yet in `set`, added to it; a full set starts a new cycle.
    static int RandomIntNotRepeat(int min, int max, IntSet& set);
    // Every value of [min, max], added in random order.
    static IntSet RandomIntNotRepeat(int min, int max);

    // A uniformly chosen element, or T{} for an empty list.
    template <class T>
    static T RandomList(const std::vector<T>& list) {
        if (list.empty()) return T{};
        return list[size_t(RandomInt(0, int(list.size()) - 1))];
    }
    template <class T>
    static T RandomListNotRepeat(const std::vector<T>& list, IntSet& set) {
        if (list.empty()) return T{};
        return list[size_t(RandomIntNotRepeat(0, int(list.size()) - 1, set))];
    }
    // An element other than `repeatT` where the list has one.
    template <class T>
    static T RandomListNotRepeat(const std::vector<T>& list, const T& repeatT) {
        if (list.empty()) return T{};
        auto it = std::find(list.begin(), list.end(), repeatT);
        IntSet set;
        set.Add(it == list.end() ? -1 : int(it - list.begin()));
        return RandomListNotRepeat(list, set);
    }
    // In-place Fisher-Yates shuffle from the back.
    template <class T>
    static void Reshuffle(std::vector<T>& listtemp) {
        std::mt19937 gen = eng::Random::MakeGenerator();
        size_t count = listtemp.size();
        for (size_t i = 0; i < count; ++i) {
            size_t k = count - 1 - i;
            std::uniform_int_distribution<size_t> pick(0, k);
            std::swap(listtemp[pick(gen)], listtemp[k]);
        }
    }

    // ---- templates and scene objects ---------------------------------------------------
    // Instantiates the template at the scene root at its own placement; the template is
    // cached by path for the whole run. nullptr (logged) when the path names no template.
    static eng::SceneObject* InstantiateTemplate(const std::string& path);
    // As a child of `parent`, the template's placement taken as local values.
    static eng::SceneObject* InstantiateTemplate(const std::string& path, eng::SceneObject* parent);
    // As a child of `parent` at a world position and rotation.
    static eng::SceneObject* InstantiateTemplate(const std::string& path, const glm::vec3& pos,
                                                 const glm::quat& rotation,
                                                 eng::SceneObject* parent);

    // First direct child named `name` (exact match); nullptr when parent is absent.
    static eng::SceneObject* FindSceneObjectByName(eng::SceneObject* parent,
                                                   const std::string& name);
    // First descendant named `name`: direct children first, then each child's subtree in
    // sibling order. The parent itself never matches; inactive objects are searched too.
    static eng::SceneObject* FindSceneObjectByNameInAllChildren(eng::SceneObject* parent,
                                                                const std::string& name);
    static eng::SceneObject* FindSceneObject(eng::SceneObject* parentGo, const std::string& go);
    // `parent` by the engine's global lookup (active objects only), then as above.
    static eng::SceneObject* FindSceneObject(const std::string& parent, const std::string& go);

    template <class T>
    static T* FindComponent(eng::SceneObject* go, const std::string& name) {
        eng::SceneObject* found = FindSceneObjectByNameInAllChildren(go, name);
        return found ? found->GetComponent<T>() : nullptr;
    }
    template <class T>
    static T* AddMissingComponent(eng::SceneObject* go) {
        T* c = go->GetComponent<T>();
        return c ? c : go->AddComponent<T>();
    }
    // Makes `child` a child of `parent` with a reset local placement.
    static eng::SceneObject* AddChild(eng::SceneObject* parent, eng::SceneObject* child,
                                      bool layerFollowParent = true);
    static void ResetTransform(eng::SceneObject* go);
    static void DestoryAllChildren(eng::SceneObject* parentGo);
    static void DisableAllChildren(eng::SceneObject* parentGo);
    // Sets the own active flag only when it differs, so a no-op notifies nobody.
    static void SetActive(eng::SceneObject* obj, bool isActive);

    // ---- deferred work and settings ----------------------------------------------------
    // Runs `action` once, DelayTime seconds of game time later, in a frame update (never
    // inside this call). Not tied to any object; cannot be cancelled.
    static void DelayAction(std::function<void()> action, float DelayTime);
    // Remote setting "isDebugAds" (default true).
    static bool IsDebugAds();

    // ---- screen capture (see TolvaUtilsMedia.cpp) ---------------------------------------
    // Renders `camera` off-screen at the screen size into one shared texture (RGBA when
    // `isTransparent`, else RGB; a texture of the right size is reused whatever its format).
    // cullingMask -1: the camera's own. Every capture overwrites the same texture: callers
    // neither free it nor keep its pixels past the next capture. nullptr (logged) without a
    // camera or renderer.
    static std::shared_ptr<eng::Texture2D> CaptureScreen(eng::Camera* camera,
                                                         bool isTransparent = false,
                                                         int cullingMask = -1);
    // An opaque capture of what the main camera sees.
    static std::shared_ptr<eng::Texture2D> DoSnapshot();
    // The main camera's view without the "UI" layer into a new texture, kept in
    // lastTakePhotoTexture (the previous one is destroyed) and saved as "screenShot".
    static void TakePhoto();
    static std::shared_ptr<eng::Texture2D> lastTakePhotoTexture;

    // ---- image files (PNG written; PNG or JPEG read) --------------------------------
    // False, and nothing written, without a texture. Other failures are logged, false.
    static bool SaveTexture(const eng::Texture2D* texture,
                            const std::filesystem::path& toFileNameFullPath);
    // A new RGBA texture sized by the image; nullptr when there is no such file (or it is
    // no image, logged).
    static std::shared_ptr<eng::Texture2D> GetTexture(
        const std::filesystem::path& toFileNameFullPath);
    // False when there is no such file.
    static bool RemoveTexture(const std::filesystem::path& toFileNameFullPath);
    // False when the source is missing; an existing destination is kept (logged, false).
    static bool RenameTexture(const std::filesystem::path& fromFileNameFullPath,
                              const std::filesystem::path& toFileNameFullPath);
    // The same on the persistent-data image "<name>.png".
    static bool SaveTextureToPersistent(const eng::Texture2D* texture, const std::string& name);
    static std::shared_ptr<eng::Texture2D> GetTextureFrom(const std::string& name);
    static bool RemoveTextureToPersistent(const std::string& name);
    static bool RenameTexturePersistent(const std::string& fromName, const std::string& toName);
    // GetTextureFrom(name) as a sprite over the whole picture, pivot in the centre.
    static std::shared_ptr<eng::Sprite> GetSprite(const std::string& name);
    // "<persistent data>/<name>.png"; a name that would leave the directory is refused
    // (logged, empty path).
    static std::filesystem::path PersistentFile(const std::string& name, const char* extension);

    // ---- XML files of objects (see game/core/XmlObject.h for what an object lists) ----
    // Writes `sourceObj` to "<persistent data>/<filePath>.xml" (logging the path); nothing
    // is written for nullptr. False (logged) when the file cannot be written.
    template <class T>
    static bool SaveToXml(const std::string& filePath, const T* sourceObj);
    // The object in "<persistent data>/<filePath>.xml"; nullopt when there is no such file
    // or it does not parse (logged).
    template <class T>
    static std::optional<T> LoadFromXml(const std::string& filePath);
    template <class T>
    static std::string Serializer(const T& obj);

    // ---- haptics: three pulses 0.2 s apart, each through CanClick("Taptic", ...) ---------
    static void SuccessTaptic();
    static void FailTaptic();

    // ---- localized labels and language ----------------------------------------------
    // Every label below `go` (inactive ones too) named "@<key>" takes the string table's
    // text ("/n" as a line break); a missing key is logged and the label kept.
    static void AutoSetLabel(eng::SceneObject* go);
    static std::string GetLanguage();

    // ---- angles (degrees) and UI points ---------------------------------------------
    static glm::vec2 AngleToVector2(float angle);
    // Signed angle from `direction` to +x, counter-clockwise positive: (0, 1) gives -90.
    static float Vector2ToAngle(const glm::vec2& direction);
    // Into [-180, 180]; NO_ANGLE (the lowest float) and non-finite values pass unchanged.
    static float AngleTo180Angle(float angle);
    static constexpr float NO_ANGLE = -3.4028235e38f;
    // A world position through the main camera to a point of `canvas` (canvas units, origin
    // at its centre); z is the canvas's own local z. Zero (logged) without camera/canvas.
    static glm::vec3 WorldToUIPoint(eng::Canvas* canvas, eng::SceneObject* worldGo);
    static glm::vec3 WorldToUIPoint(eng::Canvas* canvas, const glm::vec3& worldPosition);
    static glm::vec3 ScreenPointToUIPoint(eng::Canvas* canvas, const glm::vec3& screenPoint);
    // The other way: the centre of UI element `ui` as the world point `depth` in front of the
    // main camera (where world things fly to a control). False without camera or canvas.
    static bool UIToWorldPoint(const eng::SceneObject* ui, float depth, glm::vec3& out);

    // A fresh run (a new engine in tests): forgets the throttle times and the template cache.
    static void ResetStatics();

    static std::unordered_map<std::string, std::shared_ptr<const eng::Template>> List;
    static std::unordered_map<std::string, double> s_canClickLastTimeMap;

private:
    static bool IsExit(IntSet& set, int value);
    static int GetRandomSeed();
};

}  // namespace crumble

#include "game/core/TolvaUtilsXml.h"
