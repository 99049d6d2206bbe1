#pragma once
// Small helpers for UI code: colours from HTML text, screen and world points in a rect's
// space, 2D vector turns, and outlines (a circle, the band around a drawn line) for 2D
// colliders of drawn shapes. Angles in degrees.

#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng {
class Canvas;
class UiRect;
class SceneObject;
}  // namespace eng

namespace crumble {

class GuiTools {
public:
    // "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour name ("red", "teal", ...); blue when the
    // text is none of these.
    static glm::vec4 colorHx16toRGB(const std::string& strHxColor);
    // The screen point (pixels, top-left origin) in the local space of `tran`'s parent rect,
    // seen through `theCanvas` (the parent's canvas when null).
    static glm::vec2 PositionConvert(eng::UiRect* tran, glm::vec2 pos, eng::Canvas* theCanvas);
    // Where a world object shows, in the local space of `uiObj`'s parent rect (the main
    // camera projects it).
    static glm::vec2 GetScreenPos(eng::SceneObject* worldObj, eng::UiRect* uiObj,
                                  eng::Canvas* theCanvas);
    // `source` turned by `angle` degrees about `axis`.
    static glm::vec3 V3RotateAround(const glm::vec3& source, float angle, const glm::vec3& axis);
    // The direction from b to a, normalised and turned by -90 degrees about z.
    static glm::vec3 GetVerticalDir(const glm::vec3& a, const glm::vec3& b);
    // pointCount + 3 points (radius sin t, radius cos t), t = i * 360 / pointCount; the last
    // three repeat the first three (a closed strip for a line renderer).
    static std::vector<glm::vec2> GetDrawCircleCollider(float radius = 50, int pointCount = 100);
    // The signed angle at corner `b` between the rays to `a` and `c`, in (-180, 180], and
    // the same measured the other way round (the reflex side): GetAngleMax = the one of the
    // two with the larger magnitude, GetAngleMin the smaller.
    static float GetAngleMin(glm::vec2 a, glm::vec2 b, glm::vec2 c);
    static float GetAngleMax(glm::vec2 a, glm::vec2 b, glm::vec2 c);
    // The outline of a band `line_width` wide around the polyline `points` (one side out,
    // the other back; a loop closes on itself), with `density` points per segment end;
    // what a 2D polygon collider of a drawn line takes.
    static std::vector<glm::vec2> TrajectoryCreatePolygonCollider(
        const std::vector<glm::vec2>& points, float line_width, int density = 1,
        bool isLoop = false);
};

}  // namespace crumble
