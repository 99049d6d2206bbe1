#pragma once
// What an animation curve can drive, by name. Built in: "localPosition", "localScale"
// (3 numbers), "localEulerAngles" (3, degrees), "localRotation" (4, quaternion x y z w) and
// "active" (1: the object's own active flag, on at 0.5 and above). Other modules register
// their own ("CanvasGroup.alpha", "UiRect.anchoredPosition") at start-up with
// AnimPropertyRegistry::Register. A name "Type.field" that nobody registered drives the
// reflected field of that name on the target's first component of that type (bool, int,
// float and vectors), so a component's declared fields are animatable without extra code.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class SceneObject;

struct AnimProperty {
    std::string name;
    int dimension = 1;        // numbers per value (1-4)
    bool quaternion = false;  // blended and interpolated along the sphere
    bool discrete = false;    // steps between keys (flags), never blended
    // Writes a value to the target object (the object the curve's path names).
    std::function<void(SceneObject&, const float*)> apply;
};

class AnimPropertyRegistry {
public:
    // Adds or replaces a property; returns true so it can run from a static initialiser.
    static bool Register(AnimProperty property);
    // The property for `name` with values of `dimension` numbers, or nullptr when there is
    // none (a "Type.field" name yields a reflected binding).
    static const AnimProperty* Find(std::string_view name, int dimension);
};

}  // namespace eng
