#pragma once
// A horizontal scroll view that pages: a drag that ends far enough (m_dragNum tenths of a
// page) or quickly (under half a second, a flick) goes to the neighbouring page, otherwise
// it returns; the view then glides to the page with critically damped smoothing. One toggle
// per page (children of toggleGroup) shows the current page. Ends are clamped.
//
// Fields: "itemConnect" (grid layout holding the pages' content), "toggleGroup" (object whose
// children are the page toggles), "scrollRect", "m_dragNum" (int).

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiEvents.h"
#include "game/EventDelegates.h"

namespace eng {
class GridLayoutGroup;
class ScrollRect;
class SceneObject;
class Toggle;
}  // namespace eng

namespace crumble {

class PageView : public eng::Component, public eng::BeginDragReceiver, public eng::EndDragReceiver {
    ENG_COMPONENT(PageView)
public:
    static constexpr float SCROLL_SMOOTH_TIME = 0.1f;
    static constexpr float SCROLL_MOVE_SPEED = 1;

    eng::Ref<eng::GridLayoutGroup> itemConnect;
    eng::Ref<eng::SceneObject> toggleGroup;
    std::vector<eng::Handle<eng::Toggle>> mToggleList;
    int m_nowPage = 0;
    int m_pageCount = 0;
    int m_dragNum = 1;
    float m_pageAreaSize = 1;
    float scrollMoveSpeed = 0;
    bool scrollNeedMove = false;
    float scrollTargetValue = 0;
    eng::Ref<eng::ScrollRect> scrollRect;
    ED_Void_I OnPageChange;
    double StartDragTime = 0;

    void InitManager(int pageNum, int targetPage = 0, bool isShowAnim = false);
    // Pages for `_allItemNum` items of pageItemSize.x by pageItemSize.y per page; optionally
    // sizes the content to hold them all.
    void InitManager(int _allItemNum, glm::vec2 pageItemSize, bool isNeedChangeSize = true,
                     int pageNum = 0, bool isShowAnim = false);
    void ChangePage(int pageNum, bool isShowAnim = true);
    // One page towards the sign of `num` (forward for 0), when there is one.
    void Paging(int num);
    int GetPageNum() const { return m_nowPage; }
    // Makes `num` (clamped) the current page and enables scrolling unless there is one page.
    void ChangePageText(int num);

    void OnBeginDrag(eng::PointerEventData& e) override;
    void OnEndDrag(eng::PointerEventData& e) override;

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    float ScrollPosition();
    void SetScrollPosition(float v);
    void SetPageCount(int count);
};

// Critically damped approach of `current` to `target` (velocity state in `velocity`).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

}  // namespace crumble
