/*
 * Snaps a horizontal scroll rect to whole pages and keeps the page toggles in step. Pages map to
 * evenly spaced normalised scroll positions, set by SetPageCount, which must run before ChangePage
 * because that clamps to the count. ChangePage either jumps or stores a target that OnUpdate
 * glides to; dragging cancels the glide, and releasing picks a page and starts a new one.
 */
#include "game/ui/toolkit/PageView.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"

namespace crumble {

ENG_REGISTER_COMPONENT(PageView);

// Moves `current` towards `target` like a critically damped spring, with a polynomial in place of
// the exponential decay. `velocity` is both input and output, so the caller must keep it between
// frames and reset it for a new move.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps the division below finite for a zero or negative time.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // No overshoot past the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

void PageView::Reflect(eng::FieldVisitor& v) {
    v.Field("itemConnect", itemConnect);
    v.Field("toggleGroup", toggleGroup);
    v.Field("scrollRect", scrollRect);
    v.Field("m_dragNum", m_dragNum);
}

void PageView::DumpState(nlohmann::json& out) const {
    out["page"] = m_nowPage;
    out["pageCount"] = m_pageCount;
    out["moving"] = scrollNeedMove;
}

void PageView::SetPageCount(int count) {
    m_pageCount = count;
    // One page has no scroll distance; keep the factor finite so positions stay 0.
    m_pageAreaSize = count > 1 ? 1.0f / float(count - 1) : 0.0f;
}

void PageView::OnCreate() {
    SetPageCount(itemConnect ? int(itemConnect->Owner()->ChildCount()) : 0);
    mToggleList.clear();
    // Children without a Toggle are skipped, so a toggle's place in this list, not among the
    // children, decides its page.
    if (eng::SceneObject* g = toggleGroup.Get())
        for (size_t i = 0; i < g->ChildCount(); ++i)
            if (auto* t = g->Child(i)->GetComponent<eng::Toggle>()) mToggleList.emplace_back(t);
    if (!mToggleList.empty() && mToggleList[0]) mToggleList[0]->SetIsOn(true);
    scrollMoveSpeed = SCROLL_MOVE_SPEED;
    // Comes last because it needs the page count and the toggle list; it also raises OnPageChange
    // for page 0.
    ChangePage(0, false);
}

float PageView::ScrollPosition() {
    return scrollRect ? scrollRect->HorizontalNormalizedPosition() : 0.0f;
}

void PageView::SetScrollPosition(float v) {
    if (scrollRect) scrollRect->SetHorizontalNormalizedPosition(v);
}

void PageView::InitManager(int pageNum, int targetPage, bool isShowAnim) {
    SetPageCount(pageNum);
    ChangePage(targetPage, isShowAnim);
}

void PageView::InitManager(int _allItemNum, glm::vec2 pageItemSize, bool isNeedChangeSize,
                           int pageNum, bool isShowAnim) {
    // Columns times rows. A product below 1 is refused before anything changes, as it is the
    // divisor below.
    int perPage = int(pageItemSize.x * pageItemSize.y);
    if (perPage <= 0) {
        eng::Log::Warn("PageView on {}: {} x {} items per page", Owner()->Path(), pageItemSize.x,
                       pageItemSize.y);
        return;
    }
    // Rounds up so a part-filled page counts: 17 items at 4 x 2 give (17 + 7) / 8 = 3 pages.
    int pages = (_allItemNum + perPage - 1) / perPage;
    SetPageCount(pages);
    ChangePage(pageNum, isShowAnim);
    eng::GridLayoutGroup* grid = itemConnect.Get();
    if (!isNeedChangeSize || !grid) return;
    auto* rt = grid->Owner()->GetComponent<eng::UiRect>();
    if (!rt) return;
    // Every column carries its spacing, the last included, so pages are equally wide: cells of 100
    // with spacing 10, 4 columns and 3 pages give 1320.
    float w = (grid->cellSize.x + grid->spacing.x) * pageItemSize.x * float(pages);
    float h = grid->padding[2] + grid->padding[3] + grid->cellSize.y * pageItemSize.y +
              (pageItemSize.y - 1) * grid->spacing.y;
    rt->SetSize({w, h});
}

void PageView::ChangePage(int pageNum, bool isShowAnim) {
    // With no pages the upper bound is held at 0, keeping the clamp range valid.
    m_nowPage = std::clamp(pageNum, 0, std::max(0, m_pageCount - 1));
    float target = m_pageAreaSize * float(m_nowPage);
    if (isShowAnim) {
        scrollNeedMove = true;
        // The glide starts from rest, without speed left over from an earlier one.
        scrollMoveSpeed = 0;
        scrollTargetValue = target;
    } else {
        SetScrollPosition(target);
    }
    // There may be fewer toggles than pages; pages beyond the list just have none to switch on.
    if (m_nowPage < int(mToggleList.size()) && mToggleList[size_t(m_nowPage)])
        mToggleList[size_t(m_nowPage)]->SetIsOn(true);
    ChangePageText(m_nowPage);
    if (OnPageChange) OnPageChange(m_nowPage);
}

void PageView::ChangePageText(int num) {
    m_nowPage = std::clamp(num, 0, std::max(0, m_pageCount - 1));
    // A single page has nowhere to scroll to, so dragging is switched off.
    if (scrollRect) scrollRect->SetEnabled(m_pageCount != 1);
}

void PageView::Paging(int num) {
    // Moves one page whatever the size of `num`; zero counts as forward. At either end the page
    // stays the same and no change is raised.
    int target = std::clamp(m_nowPage + (num < 0 ? -1 : 1), 0, std::max(0, m_pageCount - 1));
    if (target != m_nowPage) ChangePage(target, true);
}

void PageView::OnUpdate() {
    if (!scrollNeedMove) return;
    float pos = ScrollPosition();
    // Damping only creeps up on the target, so the last 0.001 is closed in one step to end the
    // glide.
    if (std::fabs(pos - scrollTargetValue) < 0.001f) {
        SetScrollPosition(scrollTargetValue);
        scrollNeedMove = false;
        return;
    }
    SetScrollPosition(SmoothDamp(pos, scrollTargetValue, scrollMoveSpeed, SCROLL_SMOOTH_TIME,
                                 eng::Time::DeltaTime()));
}

void PageView::OnBeginDrag(eng::PointerEventData&) {
    // Otherwise OnUpdate would keep pulling the content away from the finger.
    scrollNeedMove = false;
    scrollTargetValue = 0;
    StartDragTime = eng::Time::RealtimeSinceStartup();
}

void PageView::OnEndDrag(eng::PointerEventData&) {
    float d = ScrollPosition() - m_pageAreaSize * float(m_nowPage);
    int dir = d >= 0 ? 1 : -1;
    // m_dragNum counts tenths of a page: with 5 pages and m_dragNum 3 the threshold is 0.075, so
    // leaving page 1 (0.25) for 0.34 turns to page 2.
    bool far = std::fabs(d) >= m_pageAreaSize / 10.0f * float(m_dragNum);
    // A drag shorter than half a second turns the page however small the distance.
    bool flick = eng::Time::RealtimeSinceStartup() - StartDragTime < 0.5;
    // ChangePage clamps the result, so pulling past the first or last page glides back to it.
    ChangePage(far || flick ? m_nowPage + dir : m_nowPage, true);
}

}  // namespace crumble
