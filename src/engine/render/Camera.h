#pragma once
// Camera: a perspective (or orthographic) view from its object, looking along the object's
// forward (+Z) with +Y up. Cameras draw in order of `depth` (lower first) into the screen or
// their target texture; each draws only objects whose layer is in `cullingMask`.
//
// Screen points are pixels with the origin at the top-left, as eng::Input reports the
// pointer; z of a screen point is the distance in front of the camera (world units).
// All conversions work under the null renderer too (they need only Screen's size).
//
// Fields (files): fieldOfView (vertical degrees), nearClip, farClip, orthographic,
// orthographicSize (half height), clearFlags ("Sky", "SolidColor", "DepthOnly", "Nothing"),
// backgroundColor, skyTopColor, skyHorizonColor, skyBottomColor (sRGB), fogDensity (0: off;
// fog fades to the horizon colour), cullingMask, depth.

#include <glm/glm.hpp>

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/render/Ray.h"
#include "engine/render/RenderTexture.h"

namespace eng {

enum class CameraClear { Sky, SolidColor, DepthOnly, Nothing };

class Camera : public Component {
    ENG_COMPONENT(Camera)
public:
    float fieldOfView = 50.f;
    float nearClip = 0.1f;
    float farClip = 500.f;
    bool orthographic = false;
    float orthographicSize = 5.f;
    CameraClear clearFlags = CameraClear::Sky;
    Color backgroundColor{0.80f, 0.88f, 0.96f, 1.f};
    Color skyTopColor{0.50f, 0.72f, 0.95f, 1.f};
    Color skyHorizonColor{0.98f, 0.90f, 0.84f, 1.f};
    Color skyBottomColor{0.93f, 0.86f, 0.82f, 1.f};
    float fogDensity = 0.012f;
    LayerMask cullingMask = LayerMask::All();
    float depth = 0.f;

    void Reflect(FieldVisitor& v) override;

    // The enabled, active camera on an object tagged "MainCamera", else the first enabled
    // active camera; nullptr when there is none.
    static Camera* Main();
    // Every enabled, active camera, by depth (then creation order).
    static std::vector<Camera*> AllCameras();

    // Draws into `target` instead of the screen (nullptr: the screen).
    void SetTargetTexture(std::shared_ptr<RenderTexture> target) { mTarget = std::move(target); }
    const std::shared_ptr<RenderTexture>& TargetTexture() const { return mTarget; }

    // Size of what it draws into: the target texture or the screen.
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    glm::mat4 ViewMatrix() const;        // world -> view (GL convention: looks down -Z)
    glm::mat4 ProjectionMatrix() const;  // view -> clip for the current pixel size
    glm::mat4 ProjectionMatrix(float aspect) const;
    glm::mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

    // Ray from the camera through a screen point (pixels, top-left origin).
    Ray ScreenPointToRay(glm::vec2 screen) const;
    // World point -> (x, y pixels top-left, z distance in front of the camera).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // (x, y pixels top-left, z distance in front) -> world point.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // World point -> (x, y in 0..1 with (0, 0) bottom-left, z distance in front).
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;

private:
    std::shared_ptr<RenderTexture> mTarget;
};

}  // namespace eng
