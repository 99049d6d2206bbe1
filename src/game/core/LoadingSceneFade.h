#pragma once
// The fading loading screen: a white cover image (the descendant named "Image") fades in
// over 0.3 s of real time, the screen's own camera shows it while the scenes change, and it
// fades out again. Real time, so that a paused game (time scale 0) still moves on.

#include <glm/glm.hpp>

#include "game/core/LoadingScene.h"

#include "engine/ui/Graphic.h"

namespace crumble {

class LoadingSceneFade : public LoadingScene {
    ENG_COMPONENT(LoadingSceneFade)
public:
    static constexpr float FADE_TIME = 0.3f;

    void Init() override;
    void Enter(Action callback) override;
    void Exit(Action callback) override;

    // The cover's colour now (the image's, or the screen's own when it has no image).
    glm::vec4 CoverColor() const;

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

    eng::Handle<eng::Image> image;
    eng::Ref<eng::Camera> mainCamera;

private:
    void SetCoverColor(const glm::vec4& c);
    void SetCameraEnabled(bool on);
    glm::vec4 mCover{1, 1, 1, 0};
};

}  // namespace crumble
