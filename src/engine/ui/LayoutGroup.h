#pragma once
// Layout groups place their children's rects every layout pass (before the children are
// drawn or hit). Inactive children take no place.
//
// Common fields: "padding" ([left, right, top, bottom]), "spacing", "childAlignment"
// (UpperLeft ... LowerRight).
// GridLayoutGroup: "cellSize", "spacing" (2-vector), "startAxis" (Horizontal, Vertical),
// "constraint" (Flexible, FixedColumnCount, FixedRowCount), "constraintCount".
// HorizontalLayoutGroup / VerticalLayoutGroup: "spacing" (float); children keep their sizes.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace eng {

class LayoutGroup : public Component {
public:
    glm::vec4 padding{0};  // left, right, top, bottom
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    // Places the children now (the UI system calls it each layout pass).
    virtual void ApplyLayout() = 0;
    void Reflect(FieldVisitor& v) override;

protected:
    std::vector<UiRect*> LayoutChildren() const;
};

class GridLayoutGroup : public LayoutGroup {
    ENG_COMPONENT(GridLayoutGroup)
public:
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    glm::vec2 cellSize{100, 100};
    glm::vec2 spacing{0};
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    // Columns and rows the current children take.
    glm::ivec2 GridSize() const;
    void ApplyLayout() override;
    void Reflect(FieldVisitor& v) override;
};

class HorizontalLayoutGroup : public LayoutGroup {
    ENG_COMPONENT(HorizontalLayoutGroup)
public:
    float spacing = 0;
    void ApplyLayout() override;
    void Reflect(FieldVisitor& v) override;
};

class VerticalLayoutGroup : public LayoutGroup {
    ENG_COMPONENT(VerticalLayoutGroup)
public:
    float spacing = 0;
    void ApplyLayout() override;
    void Reflect(FieldVisitor& v) override;
};

}  // namespace eng
