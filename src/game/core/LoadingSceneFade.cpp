/*
 * Covers and uncovers a scene change by tweening the alpha of a white colour. Init finds the
 * image, then each fade reads its colour through CoverColor and writes it through SetCoverColor.
 * The camera goes on only once the cover is opaque and off before it starts to clear.
 */
#include "game/core/LoadingSceneFade.h"
#include <nlohmann/json.hpp>
#include "engine/core/Reflect.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "game/core/TolvaUtils.h"

namespace crumble {

ENG_REGISTER_COMPONENT(LoadingSceneFade);

namespace {
constexpr glm::vec4 OPAQUE_WHITE{1, 1, 1, 1};
constexpr glm::vec4 CLEAR_WHITE{1, 1, 1, 0};
}  // namespace

void LoadingSceneFade::Reflect(eng::FieldVisitor& v) {
    v.Field("mainCamera", mainCamera);
}

void LoadingSceneFade::Init() {
    image = TolvaUtils::FindComponent<eng::Image>(Owner(), "Image");
    SetCoverColor(CLEAR_WHITE);
}

glm::vec4 LoadingSceneFade::CoverColor() const {
    if (image) return image->Color();
    return mCover;
}

void LoadingSceneFade::SetCoverColor(const glm::vec4& c) {
    // Kept even when there is an image, so CoverColor still has the latest colour if the image
    // goes away.
    mCover = c;
    if (image) image->SetColor(c);
}

void LoadingSceneFade::SetCameraEnabled(bool on) {
    if (mainCamera) mainCamera->SetEnabled(on);
}

void LoadingSceneFade::Enter(Action callback) {
    eng::Handle<LoadingSceneFade> self(this);
    // Once the screen is gone the getter answers the end colour, so the tween has no distance left
    // to cover.
    eng::Tween::To([self] { return self ? self->CoverColor() : OPAQUE_WHITE; },
                   [self](glm::vec4 c) {
                       if (self) self->SetCoverColor(c);
                   },
                   OPAQUE_WHITE, FADE_TIME)
        .SetRealTime()
        .SetTarget(this)
        .OnComplete([self, callback = std::move(callback)] {
            if (!self) return;
            self->SetCameraEnabled(true);
            if (callback) callback();
        });
}

void LoadingSceneFade::Exit(Action callback) {
    SetCameraEnabled(false);
    // Starts from full cover whatever Enter reached, so the fade runs from alpha 1 to 0.
    SetCoverColor(OPAQUE_WHITE);
    eng::Handle<LoadingSceneFade> self(this);
    eng::Tween::To([self] { return self ? self->CoverColor() : CLEAR_WHITE; },
                   [self](glm::vec4 c) {
                       if (self) self->SetCoverColor(c);
                   },
                   CLEAR_WHITE, FADE_TIME)
        .SetRealTime()
        .SetTarget(this)
        .OnComplete([callback = std::move(callback)] {
            // Unlike in Enter, no handle is checked here: the callback does not depend on the
            // screen still existing.
            if (callback) callback();
        });
}

void LoadingSceneFade::DumpState(nlohmann::json& out) const {
    glm::vec4 c = CoverColor();
    out["cover"] = {c.r, c.g, c.b, c.a};
    out["loading"] = Loading;
    out["nextScene"] = NextScene;
}

}  // namespace crumble
