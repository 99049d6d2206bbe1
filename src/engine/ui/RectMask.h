#pragma once
// Clips the drawing and the pointer hits of everything below it to its own rectangle (the
// viewport of a scroll view). Nested masks intersect. Axis-aligned on screen: a rotated mask
// clips to its bounding box.

#include "engine/core/Component.h"

namespace eng {

class RectMask : public Component {
    ENG_COMPONENT(RectMask)
};

}  // namespace eng
