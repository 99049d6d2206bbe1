#pragma once
// How animations report their events to code: clips call these operations by name from
// their events, and code installs a hook to hear "AminationEventCallback" (spelled as the
// clips spell it).

#include <functional>

#include "engine/core/Component.h"

namespace crumble {

class AnimationEventCallback : public eng::Component {
    ENG_COMPONENT(AnimationEventCallback)
public:
    using OnAnimationEventCallback = std::function<void()>;

    AnimationEventCallback();

    // The installed hook; none until installed.
    OnAnimationEventCallback onAnimationEventCallback;

    // Invokes the hook when one is installed.
    void AminationEventCallback();
    // Deactivates this object.
    void DisableSelf();
    // Disables the animator on this object.
    void DisableAnimator();
    // Destroys this object.
    void DestroySelf();
};

}  // namespace crumble
