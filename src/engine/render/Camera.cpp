/*
 * Turns a camera's fields and its object's transform into view and projection matrices, and
 * converts points between world, viewport and screen space. World to screen goes through the
 * viewport step, and the way back mirrors it, so both directions depend on the same two matrices.
 * Pixel size comes from the target texture if set, otherwise the screen, and feeds both the aspect
 * ratio and the pixel conversions. Matrices are rebuilt on every call, so field or transform
 * changes need no invalidation.
 */
#include "engine/render/Camera.h"
#include "engine/core/Reflect.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace eng {

ENG_REGISTER_COMPONENT(Camera);

void Camera::Reflect(FieldVisitor& v) {
    v.Field("fieldOfView", fieldOfView);
    v.Field("nearClip", nearClip);
    v.Field("farClip", farClip);
    v.Field("orthographic", orthographic);
    v.Field("orthographicSize", orthographicSize);
    v.Enum("clearFlags", clearFlags, {"Sky", "SolidColor", "DepthOnly", "Nothing"});
    v.Field("backgroundColor", backgroundColor);
    v.Field("skyTopColor", skyTopColor);
    v.Field("skyHorizonColor", skyHorizonColor);
    v.Field("skyBottomColor", skyBottomColor);
    v.Field("fogDensity", fogDensity);
    v.Field("cullingMask", cullingMask);
    v.Field("depth", depth);
}

std::vector<Camera*> Camera::AllCameras() {
    if (!Engine::HasCurrent()) return {};
    auto cams = Engine::Current().FindComponentsOfType<Camera>(false);
    // The stable sort keeps cameras of equal depth in the order the engine returned them.
    std::stable_sort(cams.begin(), cams.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return cams;
}

Camera* Camera::Main() {
    if (!Engine::HasCurrent()) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : Engine::Current().FindComponentsOfType<Camera>(false)) {
        if (c->Owner()->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

int Camera::PixelWidth() const {
    // At least 1, so a zero-sized screen cannot cause a division by zero in Aspect or
    // ScreenToWorldPoint.
    return std::max(1, mTarget ? mTarget->Width() : Screen::Width());
}
int Camera::PixelHeight() const {
    return std::max(1, mTarget ? mTarget->Height() : Screen::Height());
}
float Camera::Aspect() const {
    return float(PixelWidth()) / float(PixelHeight());
}

glm::mat4 Camera::ViewMatrix() const {
    // The object's frame looks along +Z; GL eye space looks along -Z.
    glm::mat4 world = Owner()->LocalToWorld();
    glm::vec3 pos(world[3]);
    // Normalizing the axes drops the object's scale; for perpendicular axes the transpose below is
    // then the inverse rotation.
    glm::mat3 rot(glm::normalize(glm::vec3(world[0])), glm::normalize(glm::vec3(world[1])),
                  glm::normalize(glm::vec3(world[2])));
    glm::mat4 inv(glm::transpose(rot));
    inv[3] = glm::vec4(-(glm::transpose(rot) * pos), 1);
    // Negating Z puts a point 5 units ahead of the object at eye z = -5. It also mirrors triangle
    // winding.
    glm::mat4 flip(1);
    flip[2][2] = -1;
    return flip * inv;
}

glm::mat4 Camera::ProjectionMatrix() const {
    return ProjectionMatrix(Aspect());
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    // Keeps 0 < n < f, so neither projection divides by zero: nearClip 0 becomes 0.0001.
    float n = std::max(1e-4f, nearClip), f = std::max(n + 1e-3f, farClip);
    if (orthographic) {
        float h = orthographicSize, w = h * aspect;
        return glm::ortho(-w, w, -h, h, n, f);
    }
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.f, 179.f)), aspect, n, f);
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
    glm::vec3 a = ScreenToWorldPoint({screen, nearClip});
    // The second point lies at most 100 units past the near plane, which is enough to fix the
    // direction.
    glm::vec3 b = ScreenToWorldPoint({screen, std::min(farClip, nearClip + 100.f)});
    if (orthographic) return {a, glm::normalize(b - a)};
    glm::vec3 eye = Owner()->Position();
    return {a, glm::normalize(b - eye)};
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec4 eye = ViewMatrix() * glm::vec4(world, 1);
    glm::vec4 clip = ProjectionMatrix() * eye;
    // A point in the eye plane has w = 0 under perspective; it maps to the viewport centre.
    glm::vec3 ndc = std::abs(clip.w) > 1e-12f ? glm::vec3(clip) / clip.w : glm::vec3(0);
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, -eye.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 v = WorldToViewportPoint(world);
    return {v.x * float(PixelWidth()), (1.f - v.y) * float(PixelHeight()), v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    glm::mat4 proj = ProjectionMatrix();
    float d = viewport.z;
    // Eye-space point at depth d along -Z through the viewport point.
    glm::vec2 ndc(viewport.x * 2.f - 1.f, viewport.y * 2.f - 1.f);
    glm::vec3 eye;
    if (orthographic) {
        // Solves ndc = scale * eye + offset; with orthographicSize 5, viewport y 0.75 gives ndc
        // 0.5 and eye y 2.5.
        eye = {ndc.x / proj[0][0] - proj[3][0] / proj[0][0],
               ndc.y / proj[1][1] - proj[3][1] / proj[1][1], -d};
    } else {
        // Undoes the perspective divide, where w equals d: at 90 degrees and d = 10, ndc y 0.5
        // gives eye y 5.
        eye = {ndc.x * d / proj[0][0], ndc.y * d / proj[1][1], -d};
    }
    return glm::vec3(glm::inverse(ViewMatrix()) * glm::vec4(eye, 1));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(
        {screen.x / float(PixelWidth()), 1.f - screen.y / float(PixelHeight()), screen.z});
}

}  // namespace eng
