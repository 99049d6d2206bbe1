/*
 * Places child rects in a grid or a single line inside the parent's padded area. Each
 * ApplyLayout() gathers the children, works out the size of the whole block, aligns that block
 * with AlignOffset() and passes every child's top-left corner to Place(). The arithmetic runs with
 * y down from the parent's top-left corner, and Place() converts it to the y-up anchored position.
 * Horizontal and vertical groups share StackChildren() and differ in the axis they pass. A layout
 * pass overwrites the children's anchors, size and position.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

namespace eng {

ENG_REGISTER_COMPONENT(GridLayoutGroup);
ENG_REGISTER_COMPONENT(HorizontalLayoutGroup);
ENG_REGISTER_COMPONENT(VerticalLayoutGroup);

namespace {

// Puts a child's top-left corner at `topLeft` (x right, y down from the parent's top-left
// inner corner) with `size`.
void Place(UiRect* c, glm::vec2 topLeft, glm::vec2 size) {
    // With both anchors on one point, the parent's top-left corner, sizeDelta is the child's full
    // size and does not depend on the parent's.
    c->anchorMin = c->anchorMax = glm::vec2(0, 1);
    c->sizeDelta = size;
    // The anchored position is that of the pivot: a 100 x 50 child at (10, 20) with a centred
    // pivot gets (60, -45).
    c->SetAnchoredPosition(
        {topLeft.x + size.x * c->pivot.x, -(topLeft.y + size.y * (1 - c->pivot.y))});
}

// Offset that aligns a block of `content` inside `avail` by the alignment's column and row.
glm::vec2 AlignOffset(TextAnchor a, glm::vec2 avail, glm::vec2 content) {
    // The anchors count row by row, so MiddleRight is 5: column 2, row 1, factors (1, 0.5).
    int i = static_cast<int>(a);
    glm::vec2 f((i % 3) * 0.5f, (i / 3) * 0.5f);
    // Content larger than the area gets no offset: it starts at the top-left and overflows to the
    // right and down.
    return glm::max(avail - content, glm::vec2(0)) * f;
}

}  // namespace

void LayoutGroup::Reflect(FieldVisitor& v) {
    v.Field("padding", padding);
    v.Enum("childAlignment", childAlignment,
           {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
            "LowerLeft", "LowerCenter", "LowerRight"});
}

std::vector<UiRect*> LayoutGroup::LayoutChildren() const {
    std::vector<UiRect*> out;
    for (size_t i = 0; i < Owner()->ChildCount(); ++i) {
        SceneObject* c = Owner()->Child(i);
        // Only the child's own active flag counts. The children keep their hierarchy order, which
        // becomes the layout order.
        if (!c->ActiveSelf()) continue;
        if (auto* rt = c->GetComponent<UiRect>()) out.push_back(rt);
    }
    return out;
}

// ---- grid ----------------------------------------------------------------------------------

void GridLayoutGroup::Reflect(FieldVisitor& v) {
    LayoutGroup::Reflect(v);
    v.Field("cellSize", cellSize);
    v.Field("spacing", spacing);
    v.Enum("startAxis", startAxis, {"Horizontal", "Vertical"});
    v.Enum("constraint", constraint, {"Flexible", "FixedColumnCount", "FixedRowCount"});
    v.Field("constraintCount", constraintCount);
}

glm::ivec2 GridLayoutGroup::GridSize() const {
    int n = static_cast<int>(LayoutChildren().size());
    if (n == 0) return {0, 0};
    int cols = 1, rows = 1;
    // At least 1, because the count is used as a divisor below.
    int count = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        cols = count;
        // Rounds up: 7 children in 3 columns need 3 rows.
        rows = (n + cols - 1) / cols;
    } else if (constraint == Constraint::FixedRowCount) {
        rows = count;
        cols = (n + rows - 1) / rows;
    } else {
        auto* rt = Owner()->GetComponent<UiRect>();
        // padding.x and padding.y are left and right here. Without a rect, the width of one cell
        // gives one column.
        float width = rt ? rt->Size().x - padding.x - padding.y : cellSize.x;
        // The last column needs no spacing after it, so one spacing is added to the width: 320
        // with cells of 100 and spacing 10 gives 330 / 110 = 3 columns.
        cols = std::max(1, static_cast<int>(std::floor((width + spacing.x) /
                                                       std::max(cellSize.x + spacing.x, 1e-3f))));
        // Columns that would stay empty are dropped, so the block is aligned by the width it
        // really fills.
        cols = std::min(cols, n);
        rows = (n + cols - 1) / cols;
    }
    return {cols, rows};
}

void GridLayoutGroup::ApplyLayout() {
    auto children = LayoutChildren();
    auto* rt = Owner()->GetComponent<UiRect>();
    // Leaving on an empty list also keeps the zero grid size out of the divisions below.
    if (children.empty() || !rt) return;
    glm::ivec2 grid = GridSize();
    glm::vec2 content(grid.x * cellSize.x + (grid.x - 1) * spacing.x,
                      grid.y * cellSize.y + (grid.y - 1) * spacing.y);
    glm::vec2 avail = rt->Size() - glm::vec2(padding.x + padding.y, padding.z + padding.w);
    glm::vec2 origin =
        glm::vec2(padding.x, padding.z) + AlignOffset(childAlignment, avail, content);
    for (size_t i = 0; i < children.size(); ++i) {
        int k = static_cast<int>(i);
        // Horizontal fills row by row, Vertical column by column. In a grid of 3 columns and 2
        // rows, child 4 lands at column 1, row 1 in the first case and column 2, row 0 in the
        // second.
        int col = startAxis == Axis::Horizontal ? k % grid.x : k / grid.y;
        int row = startAxis == Axis::Horizontal ? k / grid.x : k % grid.y;
        Place(children[i], origin + glm::vec2(col, row) * (cellSize + spacing), cellSize);
    }
}

// ---- horizontal and vertical ---------------------------------------------------------------

void HorizontalLayoutGroup::Reflect(FieldVisitor& v) {
    LayoutGroup::Reflect(v);
    v.Field("spacing", spacing);
}

namespace {
// Stacks children along `axis` (0: left to right, 1: top to bottom) with `spacing` between
// them, the block aligned in the padded area and each child aligned on the other axis.
void StackChildren(const std::vector<UiRect*>& children, const UiRect* rt, glm::vec4 pad,
                   TextAnchor alignment, int axis, float spacing) {
    // An empty list must stop here, since size() - 1 below would wrap around.
    if (children.empty() || !rt) return;
    const int cross = 1 - axis;
    glm::vec2 content(0);
    for (auto* c : children) {
        glm::vec2 s = c->Size();
        // The block is as long as all children together and as thick as the thickest one.
        content[axis] += s[axis];
        content[cross] = std::max(content[cross], s[cross]);
    }
    content[axis] += spacing * static_cast<float>(children.size() - 1);
    glm::vec2 avail = rt->Size() - glm::vec2(pad.x + pad.y, pad.z + pad.w);
    glm::vec2 origin = glm::vec2(pad.x, pad.z) + AlignOffset(alignment, avail, content);
    // The alignment's column (x) or row (y) as 0, 1 or 2: start, middle, end.
    int anchor = static_cast<int>(alignment);
    float crossAlign = (cross == 0 ? anchor % 3 : anchor / 3) * 0.5f;
    float along = 0;
    for (auto* c : children) {
        glm::vec2 s = c->Size();
        glm::vec2 at;
        at[axis] = along;
        // Aligns the child within the block's thickness: heights of 40 and 100 with a middle
        // alignment put the smaller one 30 down.
        at[cross] = (content[cross] - s[cross]) * crossAlign;
        // Passes the child's measured size back, so moving its anchors does not resize it.
        Place(c, origin + at, s);
        along += s[axis] + spacing;
    }
}
}  // namespace

void HorizontalLayoutGroup::ApplyLayout() {
    StackChildren(LayoutChildren(), Owner()->GetComponent<UiRect>(), padding, childAlignment, 0,
                  spacing);
}

void VerticalLayoutGroup::Reflect(FieldVisitor& v) {
    LayoutGroup::Reflect(v);
    v.Field("spacing", spacing);
}

void VerticalLayoutGroup::ApplyLayout() {
    StackChildren(LayoutChildren(), Owner()->GetComponent<UiRect>(), padding, childAlignment, 1,
                  spacing);
}

}  // namespace eng
