/*
 * Lets animation events act on their own object by method name. The constructor binds each name to
 * a member function, and the handlers then work on the owner or pass the event to the installed
 * hook.
 */
#include "game/core/AnimationEventCallback.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"

#include "engine/anim/Animator.h"

namespace crumble {

ENG_REGISTER_COMPONENT(AnimationEventCallback);

// The strings must match the names used in the clips, so renaming a member function must leave
// them unchanged.
AnimationEventCallback::AnimationEventCallback() {
    RegisterMethod("AminationEventCallback", [this] { AminationEventCallback(); });
    RegisterMethod("DisableSelf", [this] { DisableSelf(); });
    RegisterMethod("DisableAnimator", [this] { DisableAnimator(); });
    RegisterMethod("DestroySelf", [this] { DestroySelf(); });
}

void AnimationEventCallback::AminationEventCallback() {
    // A copy: the hook may install the next hook while it runs.
    if (auto hook = onAnimationEventCallback) hook();
}

void AnimationEventCallback::DisableSelf() {
    Owner()->SetActive(false);
}

void AnimationEventCallback::DisableAnimator() {
    if (auto* animator = Owner()->GetComponent<eng::Animator>()) animator->SetEnabled(false);
}

void AnimationEventCallback::DestroySelf() {
    eng::Destroy(Owner());
}

}  // namespace crumble
