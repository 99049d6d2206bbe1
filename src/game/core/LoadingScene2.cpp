/*
 * Runs the two halves of an animated scene change and reports the end of each through the caller's
 * callback. Enter and Exit share the relay's single callback slot, so each overwrites what the
 * other stored there. When a reference they check is unset, they run the callback at once, so the
 * scene change is not held up.
 */
#include "game/core/LoadingScene2.h"
#include "engine/core/Reflect.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"

namespace crumble {

ENG_REGISTER_COMPONENT(LoadingScene2);

void LoadingScene2::Reflect(eng::FieldVisitor& v) {
    v.Field("animator", animator);
    v.Field("eventCallback", eventCallback);
    v.Field("mainCamera", mainCamera);
}

void LoadingScene2::Enter(Action callback) {
    if (!eventCallback) {
        // Without the event relay the screen would never report itself covered.
        eng::Log::Error("LoadingScene2 on '{}': no eventCallback set; moving on at once",
                        Owner()->Name());
        if (callback) callback();
        return;
    }
    eng::Handle<LoadingScene2> self(this);
    eventCallback->onAnimationEventCallback = [self, callback = std::move(callback)] {
        // The relay may still fire after this component is destroyed; the callback is then dropped
        // too.
        if (!self) return;
        if (self->mainCamera) self->mainCamera->SetEnabled(true);
        if (callback) callback();
    };
}

void LoadingScene2::Exit(Action callback) {
    if (mainCamera) mainCamera->SetEnabled(false);
    if (!eventCallback || !animator) {
        eng::Log::Error("LoadingScene2 on '{}': no animator or eventCallback; leaving at once",
                        Owner()->Name());
        if (callback) callback();
        return;
    }
    animator->Play("LoadingOut");
    eventCallback->onAnimationEventCallback = std::move(callback);
}

}  // namespace crumble
