#pragma once
// Scroll view: dragging moves its content rect inside the viewport, clamped to the
// content's edges. The normalised position is 0 with the content's left (bottom) edge at
// the viewport's and 1 with its right (top) edge at the viewport's. Disabled, it ignores
// drags (a one-page view).
//
// Fields: "content" (ref to the content's UiRect), "viewport" (ref; default the
// scroll view's own rect), "horizontal", "vertical".

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiEvents.h"
#include "engine/ui/UiRect.h"

namespace eng {

class ScrollRect : public Component,
                   public InitializePotentialDragReceiver,
                   public BeginDragReceiver,
                   public DragReceiver,
                   public EndDragReceiver {
    ENG_COMPONENT(ScrollRect)
public:
    Ref<UiRect> content;
    Ref<UiRect> viewport;
    bool horizontal = true;
    bool vertical = false;

    float HorizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float v);
    float VerticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float v);
    bool IsDragging() const { return mDragging; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void Reflect(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDisable() override { mDragging = false; }

private:
    UiRect* View() const;
    // Content edge offsets (min corner) in the viewport's space and the scrollable range.
    bool Range(int axis, float& contentMin, float& range);
    float Normalized(int axis);
    void SetNormalized(int axis, float v);
    bool mDragging = false;
    glm::vec2 mPointerStart{0};
    glm::vec2 mContentStart{0};
};

}  // namespace eng
