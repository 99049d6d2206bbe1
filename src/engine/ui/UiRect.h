#pragma once
// Placement of a UI element inside its parent's rectangle: anchors (fractions of the parent
// rectangle), a pivot (fraction of its own), the anchored position (pivot relative to the
// anchor reference point) and the size delta (size beyond the anchor span). Local rotation
// and scale are the scene object's own; the local position follows the anchored position
// (and moving the object directly moves the anchored position too, so position tweens on
// UI objects work).
//
// Units are canvas units: pixels of the canvas's reference resolution. Space: x right,
// y up, origin at the parent's pivot.
//
// Fields: "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta" (2-vectors).

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace eng {

class Canvas;

// x, y (bottom-left corner), width, height.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + w, y + h}; }
    glm::vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool Contains(glm::vec2 p) const {
        return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
};

class UiRect : public Component {
    ENG_COMPONENT(UiRect)
public:
    glm::vec2 anchorMin{0.5f}, anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 sizeDelta{100, 100};

    glm::vec2 AnchoredPosition();
    void SetAnchoredPosition(glm::vec2 p);
    // Size of the rectangle (anchor span of the parent plus sizeDelta).
    glm::vec2 Size() const;
    // The rectangle in its own local space (pivot at the origin).
    ScreenRect Rect() const;
    // Sets the size, keeping the anchors (changes sizeDelta).
    void SetSize(glm::vec2 size);
    // Edge offsets from the anchor corners: offsetMin is the bottom-left corner relative to
    // anchorMin's point, offsetMax the top-right relative to anchorMax's point.
    glm::vec2 OffsetMin();
    glm::vec2 OffsetMax();
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);
    // Anchors, pivot and size in one go: stretch over the whole parent (a backdrop).
    void StretchToParent();

    // The parent's rect transform, or nullptr.
    UiRect* ParentRect() const;
    // The canvas this element belongs to (the nearest one up the hierarchy), or nullptr.
    Canvas* GetCanvas() const;
    // Local space -> canvas space (the canvas object's local space: origin at the screen
    // centre, canvas units).
    glm::mat4 LocalToCanvas() const;
    // The four corners in canvas space: bottom-left, top-left, top-right, bottom-right.
    void CanvasCorners(glm::vec2 out[4]) const;
    // Screen point (pixels, origin top-left as eng::Input reports) -> local point of this
    // rect; false when the canvas is missing or the plane is edge-on.
    bool ScreenToLocal(glm::vec2 screen, glm::vec2& local) const;
    bool ContainsScreenPoint(glm::vec2 screen) const;

    // Moves the object's local position to follow the anchors (layout pass).
    void Sync();

    void Reflect(FieldVisitor& v) override;
    // Dumps show the anchored position and size (the object's position is in its parent's
    // space, which a scaled parent stretches).
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override { Sync(); }

private:
    glm::vec2 AnchorReference() const;
    glm::vec2 mAnchoredPosition{0};
    glm::vec2 mAppliedLocal{0};
    bool mSynced = false;
};

}  // namespace eng
