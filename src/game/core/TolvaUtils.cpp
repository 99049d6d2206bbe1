/*
 * Implements static helpers whose shared state is the template cache, the click times and the last
 * photo, all dropped by ResetStatics. The random helpers build on RandomInt, with IntSet recording
 * which values are used up. Instantiation without a parent goes through the cache in List, while
 * the overloads with a parent ask Resources each time. Lookups are passed on to VXUtils, so both
 * classes find the same objects.
 */
#include "game/core/TolvaUtils.h"

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/platform/RemoteSettings.h"
#include "engine/tween/Tween.h"
#include "game/services/VXUtils.h"

namespace crumble {

std::unordered_map<std::string, std::shared_ptr<const eng::Template>> TolvaUtils::List;
std::unordered_map<std::string, double> TolvaUtils::s_canClickLastTimeMap;

// ---- click throttle ------------------------------------------------------------------

bool TolvaUtils::CanClick(const std::string& key, float t) {
    double now = eng::Time::RealtimeSinceStartup();
    auto it = s_canClickLastTimeMap.find(key);
    if (it == s_canClickLastTimeMap.end()) {
        s_canClickLastTimeMap.emplace(key, now);
        return true;
    }
    // A refused click leaves the stored time alone, so steady clicking cannot block a key for
    // good. With t = 0.5 and clicks at 0, 0.3 and 0.6, the first and third are accepted.
    if (now - it->second > double(t)) {
        it->second = now;
        return true;
    }
    return false;
}

bool TolvaUtils::CanClick(float t) {
    return CanClick("_default_", t);
}

// ---- random numbers ------------------------------------------------------------------

int TolvaUtils::GetRandomSeed() {
    return eng::Random::CryptoSeed();
}

int TolvaUtils::RandomInt(int min, int max) {
    std::mt19937 gen(static_cast<uint32_t>(GetRandomSeed()));
    // min must not be greater than max: the standard distribution has undefined behaviour
    // otherwise.
    std::uniform_int_distribution<int> dist(min, max);
    return dist(gen);
}

int TolvaUtils::RandomIntOPP(int min, int max) {
    // The sign is drawn separately from the size, so 1 to 3 gives -3 to -1 or 1 to 3, and never 0.
    if (RandomInt(0, 1) == 0) return -RandomInt(min, max);
    return RandomInt(min, max);
}

bool TolvaUtils::Hit() {
    return RandomInt(0, 1) == 1;
}

bool TolvaUtils::IsExit(IntSet& set, int value) {
    // Asking also records: a value that was absent is in the set afterwards, which
    // RandomIntNotRepeat relies on to mark its draw as used.
    return !set.Add(value);
}

int TolvaUtils::RandomIntNotRepeat(int min, int max, IntSet& set) {
    // Computed in 64 bits, because max - min + 1 can overflow an int; 0 to 4 gives 5.
    size_t range = size_t(int64_t(std::max(min, max)) - std::min(min, max) + 1);
    if (set.Count() == range) set.Clear();
    // Guard against a set that holds values outside the range: it could never fill up.
    size_t inRange = 0;
    // RandomListNotRepeat may put -1 in the set. For 0 to 2, a set of {-1, 0, 1, 2} has 4 entries,
    // so the equality test above misses it, but 3 of them are in range and the set is cleared.
    // Without this the loop below would never end.
    for (int v : set) inRange += (v >= min && v <= max) ? 1 : 0;
    if (inRange >= range) set.Clear();
    // Redraws until an unused value comes up, so the last values of a cycle take the most draws.
    for (;;) {
        int r = RandomInt(min, max);
        if (!IsExit(set, r)) return r;
    }
}

IntSet TolvaUtils::RandomIntNotRepeat(int min, int max) {
    IntSet set;
    int64_t range = int64_t(std::max(min, max)) - std::min(min, max) + 1;
    // Starting empty and drawing exactly range times, the set becomes full only on the last draw
    // and is never cleared midway. For 3 to 5, the third draw still sees two entries.
    for (int64_t i = 0; i < range; ++i) RandomIntNotRepeat(min, max, set);
    return set;
}

// ---- templates -----------------------------------------------------------------------

namespace {
std::shared_ptr<const eng::Template> LoadTemplate(const std::string& path) {
    return eng::Resources::Load<eng::Template>(path);
}

eng::SceneObject* NoTemplate(const std::string& path) {
    eng::Log::Error("TolvaUtils: cannot instantiate '{}': no object template at that path", path);
    return nullptr;
}
}  // namespace

eng::SceneObject* TolvaUtils::InstantiateTemplate(const std::string& path) {
    std::shared_ptr<const eng::Template> t;
    auto it = List.find(path);
    if (it != List.end()) {
        // A path whose earlier load failed is tried again, but the entry in List stays empty.
        t = it->second ? it->second : LoadTemplate(path);
    } else {
        t = LoadTemplate(path);
        List.emplace(path, t);
    }
    if (!t) return NoTemplate(path);
    return t->InstantiateRoot(nullptr);
}

eng::SceneObject* TolvaUtils::InstantiateTemplate(const std::string& path,
                                                  eng::SceneObject* parent) {
    // A missing parent is refused rather than quietly placing the object at the scene root.
    if (!parent) {
        eng::Log::Error("TolvaUtils: InstantiateTemplate('{}') needs a parent", path);
        return nullptr;
    }
    auto t = LoadTemplate(path);
    if (!t) return NoTemplate(path);
    return t->InstantiateRoot(parent);
}

eng::SceneObject* TolvaUtils::InstantiateTemplate(const std::string& path, const glm::vec3& pos,
                                                  const glm::quat& rotation,
                                                  eng::SceneObject* parent) {
    if (!parent) {
        eng::Log::Error("TolvaUtils: InstantiateTemplate('{}') needs a parent", path);
        return nullptr;
    }
    auto t = LoadTemplate(path);
    if (!t) return NoTemplate(path);
    return t->InstantiateRootAt(parent, pos, rotation);
}

// ---- lookups and children ------------------------------------------------------------

// The same rules as the services' lookups (VXUtils): one implementation serves both.

eng::SceneObject* TolvaUtils::FindSceneObjectByName(eng::SceneObject* parent,
                                                    const std::string& name) {
    return VX::VXUtils::FindSceneObjectByName(parent, name);
}

eng::SceneObject* TolvaUtils::FindSceneObjectByNameInAllChildren(eng::SceneObject* parent,
                                                                 const std::string& name) {
    return VX::VXUtils::FindSceneObjectByNameInAllChildren(parent, name);
}

eng::SceneObject* TolvaUtils::FindSceneObject(eng::SceneObject* parentGo, const std::string& go) {
    return VX::VXUtils::FindSceneObject(parentGo, go);
}

eng::SceneObject* TolvaUtils::FindSceneObject(const std::string& parent, const std::string& go) {
    return VX::VXUtils::FindSceneObject(parent, go);
}

eng::SceneObject* TolvaUtils::AddChild(eng::SceneObject* parent, eng::SceneObject* child,
                                       bool layerFollowParent) {
    ENG_ASSERT(parent && child, "TolvaUtils::AddChild needs a parent and a child");
    if (layerFollowParent) child->SetLayer(parent->Layer());
    child->SetParent(parent, false);
    // Done after the reparenting, so the values written are relative to the new parent.
    ResetTransform(child);
    return child;
}

void TolvaUtils::ResetTransform(eng::SceneObject* go) {
    go->SetLocalScale(glm::vec3(1));
    // glm::quat takes w first, so this is the identity rotation.
    go->SetLocalRotation(glm::quat(1, 0, 0, 0));
    go->SetLocalPosition(glm::vec3(0));
}

void TolvaUtils::DestoryAllChildren(eng::SceneObject* parentGo) {
    if (!parentGo) return;
    // Counting upwards relies on eng::Destroy leaving the child list unchanged during the loop. If
    // children were removed at once, every second one would be skipped.
    for (size_t i = 0; i < parentGo->ChildCount(); ++i) eng::Destroy(parentGo->Child(i));
}

void TolvaUtils::DisableAllChildren(eng::SceneObject* parentGo) {
    if (!parentGo) return;
    for (size_t i = 0; i < parentGo->ChildCount(); ++i) parentGo->Child(i)->SetActive(false);
}

void TolvaUtils::SetActive(eng::SceneObject* obj, bool isActive) {
    if (!obj) return;
    if (obj->ActiveSelf() != isActive) obj->SetActive(isActive);
}

// ---- deferred work -------------------------------------------------------------------

void TolvaUtils::DelayAction(std::function<void()> action, float DelayTime) {
    eng::Tween::NewSequence().AppendInterval(DelayTime).AppendCallback(
        [action = std::move(action)] {
            // An empty action still waits out the delay and then does nothing.
            if (action) action();
        });
}

bool TolvaUtils::IsDebugAds() {
    return eng::RemoteSettings::GetBool("isDebugAds", true);
}

ENG_REGISTER_RESET("TolvaUtils", &TolvaUtils::ResetStatics);

void TolvaUtils::ResetStatics() {
    List.clear();
    s_canClickLastTimeMap.clear();
    // Lets go of the last photo too, so it does not carry over into a fresh run.
    lastTakePhotoTexture.reset();
}

}  // namespace crumble
