#pragma once
// Frames the orbit camera of a level (either mode) on the layout that was built: every
// layout gets its own look-at point and distance, so a low table fills the portrait screen as
// well as a tall tower or a sculpture. The fit keeps the layout inside the screen at every
// heading of the orbit, between the panels' controls.

#include <vector>

#include <glm/glm.hpp>

namespace eng {
class FreeLookCamera;
class SceneObject;
}  // namespace eng

namespace crumble {

struct OrbitFraming {
    float lookHeight = 0;  // look-at point above the rig's target
    float height = 0;      // middle orbit: camera height above the target
    float radius = 0;      // middle orbit: distance from the target's vertical axis
};

struct FramingView {
    float fovY = 44.f;          // degrees
    float aspect = 9.f / 16.f;  // width / height
    float pitch = 20.f;         // degrees the camera looks down
    // Where the layout may go, in normalised device coordinates (-1..1, y up): the badges
    // of the in-game panel cover the top fifth of the screen.
    float halfWidth = 0.92f;
    float top = 0.52f;
    float bottom = -0.92f;
};

// What the layout shows: the world box of each active renderer. The box of the whole layout
// would frame a lone decoy block far out as if the tower reached that corner.
struct FramingPiece {
    glm::vec3 center;
    glm::vec3 extents;  // half sizes
};
std::vector<FramingPiece> LayoutPieces(eng::SceneObject& layout);

// The band of the screen that the panels' controls leave free, in `view`'s terms (top and
// bottom, normalised device coordinates): every label, image and button of `panels` counts
// where it shows when its panel is up (a hidden panel is shown for the measurement and
// hidden again; the canvas is laid out), backdrops aside; a
// control in the upper half covers the screen down to its lower edge, one in the lower half
// up to its upper edge. `margin` is a share of the screen height kept clear beside them.
// Leaves `view` as it is when the panels leave less than a third of the screen free.
void FitBandToPanels(const std::vector<eng::SceneObject*>& panels, float margin, FramingView& view);

// The closest orbit at which every piece fits the view at every heading around `pivot`
// (pieces must not be empty).
OrbitFraming FitOrbit(const std::vector<FramingPiece>& pieces, const glm::vec3& pivot,
                      const FramingView& view);

// Sets the rig's look-at offset and its three orbits (the middle one from `f`, the bottom and
// top ones a little lower and higher at the same distance), and its start on the middle orbit.
void ApplyFraming(eng::FreeLookCamera& rig, const OrbitFraming& f, float pitchDeg);

}  // namespace crumble
