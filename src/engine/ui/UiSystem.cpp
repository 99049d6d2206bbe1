#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cstring>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"

namespace eng {

ENG_REGISTER_SYSTEM(UiSystem);

namespace {

constexpr const char* KIND_NAMES[] = {"PointerEnter", "PointerExit",  "PointerDown",
                                      "PointerUp",    "PointerClick", "InitializePotentialDrag",
                                      "BeginDrag",    "Drag",         "EndDrag",
                                      "Drop",         "Scroll"};

// Calls the receiver of `kind` on `c`; false when `c` does not receive it.
bool Deliver(UiEventKind kind, Component* c, PointerEventData* e) {
    switch (kind) {
#define ENG_UI_CASE(K, R, M)                 \
    case UiEventKind::K:                     \
        if (auto* r = dynamic_cast<R*>(c)) { \
            if (e) r->M(*e);                 \
            return true;                     \
        }                                    \
        return false;
        ENG_UI_CASE(PointerEnter, PointerEnterReceiver, OnPointerEnter)
        ENG_UI_CASE(PointerExit, PointerExitReceiver, OnPointerExit)
        ENG_UI_CASE(PointerDown, PointerDownReceiver, OnPointerDown)
        ENG_UI_CASE(PointerUp, PointerUpReceiver, OnPointerUp)
        ENG_UI_CASE(PointerClick, PointerClickReceiver, OnPointerClick)
        ENG_UI_CASE(InitializePotentialDrag, InitializePotentialDragReceiver,
                    OnInitializePotentialDrag)
        ENG_UI_CASE(BeginDrag, BeginDragReceiver, OnBeginDrag)
        ENG_UI_CASE(Drag, DragReceiver, OnDrag)
        ENG_UI_CASE(EndDrag, EndDragReceiver, OnEndDrag)
        ENG_UI_CASE(Drop, DropReceiver, OnDrop)
        ENG_UI_CASE(Scroll, ScrollReceiver, OnScroll)
#undef ENG_UI_CASE
    }
    return false;
}

bool HasReceiver(UiEventKind kind, SceneObject* o) {
    for (auto& c : o->Components())
        if (c->IsActiveAndEnabled() && !c->IsDestroyRequested() && Deliver(kind, c.get(), nullptr))
            return true;
    return false;
}

bool IsRootCanvas(Canvas* c) {
    return c->RootCanvas() == c;
}

void LayoutTree(SceneObject& o) {
    if (!o.ActiveInHierarchy()) return;
    if (auto* rt = o.GetComponent<RectTransform>()) rt->Sync();
    for (auto* g : o.GetComponents<LayoutGroup>())
        if (g->IsActiveAndEnabled()) g->ApplyLayout();
    for (size_t i = 0; i < o.ChildCount(); ++i) LayoutTree(*o.Child(i));
}

}  // namespace

const char* UiEventKindName(UiEventKind k) {
    return KIND_NAMES[static_cast<int>(k)];
}

bool ParseUiEventKind(const char* name, UiEventKind& out) {
    for (int i = 0; i < static_cast<int>(std::size(KIND_NAMES)); ++i)
        if (std::strcmp(name, KIND_NAMES[i]) == 0) {
            out = static_cast<UiEventKind>(i);
            return true;
        }
    return false;
}

UiSystem* UiSystem::Current() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<UiSystem>() : nullptr;
}

bool UiSystem::IsPointerOverUI() {
    UiSystem* s = Current();
    return s && s->mOverUI;
}

SceneObject* UiSystem::FindReceiver(UiEventKind kind, SceneObject* obj) {
    for (SceneObject* o = obj; o; o = o->Parent())
        if (HasReceiver(kind, o)) return o;
    return nullptr;
}

SceneObject* UiSystem::Send(UiEventKind kind, SceneObject* obj, PointerEventData& e, bool walkUp) {
    SceneObject* target =
        walkUp ? FindReceiver(kind, obj) : (obj && HasReceiver(kind, obj) ? obj : nullptr);
    if (!target) return nullptr;
    Handle<SceneObject> keep(target);
    // Copy the list: a receiver may add or remove components.
    std::vector<Handle<Component>> comps;
    for (auto& c : target->Components()) comps.emplace_back(c.get());
    for (auto& h : comps) {
        Component* c = h.Get();
        if (c && c->IsActiveAndEnabled() && !c->IsDestroyRequested()) Deliver(kind, c, &e);
    }
    return keep.Get();
}

void UiSystem::UpdateLayout() {
    for (Canvas* c : mEngine.FindComponentsOfType<Canvas>(false))
        if (IsRootCanvas(c)) LayoutTree(c->GameObject());
}

void UiSystem::CollectGraphics(std::vector<Entry>& out, bool raycastOnly) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : mEngine.FindComponentsOfType<Canvas>(false))
        if (IsRootCanvas(c)) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* c : canvases) {
        int order = c->sortOrder;
        c->GameObject().VisitHierarchy([&](SceneObject& o) {
            if (!o.ActiveInHierarchy()) return;
            for (auto* g : o.GetComponents<Graphic>()) {
                if (!g->IsActiveAndEnabled()) continue;
                if (raycastOnly && (!g->raycastTarget || !CanvasGroup::EffectiveBlocksRaycasts(&o)))
                    continue;
                out.push_back({g, order});
            }
        });
    }
}

std::vector<SceneObject*> UiSystem::RaycastAll(glm::vec2 screen) {
    std::vector<Entry> list;
    CollectGraphics(list, true);
    std::vector<SceneObject*> hits;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        RectTransform* rt = it->graphic->Rect();
        if (rt && rt->ContainsScreenPoint(screen)) hits.push_back(it->graphic->Owner());
    }
    return hits;
}

SceneObject* UiSystem::Raycast(glm::vec2 screen) {
    auto hits = RaycastAll(screen);
    return hits.empty() ? nullptr : hits.front();
}

// ---- pointer -------------------------------------------------------------------------------

void UiSystem::OnFrameBegin() {
    UpdateLayout();
    glm::vec2 pos = Input::PointerPosition();
    SceneObject* hover = Raycast(pos);
    mOverUI = hover != nullptr;
    mPointer.delta = pos - mLastPos;
    mPointer.position = pos;
    UpdateHover(hover);
    if (Input::PointerDown()) Press(hover);
    if (mPressed && (Input::PointerHeld() || Input::PointerUp())) Move();
    if (mPressed && Input::PointerUp()) Release(hover);
    mLastPos = pos;
}

void UiSystem::UpdateHover(SceneObject* hover) {
    SceneObject* old = mPointer.pointerEnter.Get();
    if (old == hover) return;
    auto chain = [](SceneObject* o) {
        std::vector<SceneObject*> v;
        for (; o; o = o->Parent()) v.push_back(o);
        return v;
    };
    auto oldChain = chain(old), newChain = chain(hover);
    mPointer.pointerEnter = hover;
    std::vector<Handle<SceneObject>> exits, enters;
    for (auto* o : oldChain)
        if (std::find(newChain.begin(), newChain.end(), o) == newChain.end()) exits.emplace_back(o);
    for (auto* o : newChain)
        if (std::find(oldChain.begin(), oldChain.end(), o) == oldChain.end())
            enters.emplace_back(o);
    for (auto& h : exits)
        if (h) Send(UiEventKind::PointerExit, h.Get(), mPointer, false);
    for (auto& h : enters)
        if (h) Send(UiEventKind::PointerEnter, h.Get(), mPointer, false);
}

void UiSystem::Press(SceneObject* hover) {
    mPressed = true;
    mPointer.pressPosition = mPointer.position;
    mPointer.delta = glm::vec2(0);
    mPointer.eligibleForClick = true;
    mPointer.dragging = false;
    mPointer.rawPointerPress = hover;
    mPointer.pointerPress = nullptr;
    mPointer.pointerDrag = nullptr;
    if (!hover) return;
    SceneObject* press = Send(UiEventKind::PointerDown, hover, mPointer);
    // An element that only takes clicks still owns the press.
    if (!press) press = FindReceiver(UiEventKind::PointerClick, hover);
    mPointer.pointerPress = press;
    SceneObject* drag = FindReceiver(UiEventKind::Drag, hover);
    mPointer.pointerDrag = drag;
    if (drag) Send(UiEventKind::InitializePotentialDrag, drag, mPointer, false);
}

void UiSystem::Move() {
    SceneObject* drag = mPointer.pointerDrag.Get();
    if (!drag) return;
    if (!mPointer.dragging &&
        glm::length(mPointer.position - mPointer.pressPosition) >= dragThreshold) {
        Send(UiEventKind::BeginDrag, drag, mPointer, false);
        mPointer.dragging = true;
        // A drag taken by another object (a scroll view) ends the press without a click.
        if (SceneObject* press = mPointer.pointerPress.Get(); press && press != drag) {
            Send(UiEventKind::PointerUp, press, mPointer, false);
            mPointer.eligibleForClick = false;
            mPointer.pointerPress = nullptr;
        }
    }
    if (mPointer.dragging && mPointer.delta != glm::vec2(0) && mPointer.pointerDrag)
        Send(UiEventKind::Drag, mPointer.pointerDrag.Get(), mPointer, false);
}

void UiSystem::Release(SceneObject* hover) {
    mPressed = false;
    SceneObject* press = mPointer.pointerPress.Get();
    if (press) Send(UiEventKind::PointerUp, press, mPointer, false);
    SceneObject* clickTarget = FindReceiver(UiEventKind::PointerClick, hover);
    if (press && clickTarget == press && mPointer.eligibleForClick) {
        double now = Time::RealtimeSinceStartup();
        mPointer.clickCount = now - mPointer.clickTime < 0.3 ? mPointer.clickCount + 1 : 1;
        mPointer.clickTime = now;
        Send(UiEventKind::PointerClick, press, mPointer, false);
    } else if (mPointer.dragging && hover) {
        Send(UiEventKind::Drop, hover, mPointer);
    }
    if (mPointer.dragging && mPointer.pointerDrag)
        Send(UiEventKind::EndDrag, mPointer.pointerDrag.Get(), mPointer, false);
    mPointer.dragging = false;
    mPointer.eligibleForClick = false;
    mPointer.pointerPress = nullptr;
    mPointer.rawPointerPress = nullptr;
    mPointer.pointerDrag = nullptr;
}

// ---- drawing -------------------------------------------------------------------------------

const UiMesh& UiSystem::BuildDrawList() {
    mDrawList.batches.clear();
    std::vector<Entry> list;
    CollectGraphics(list, false);
    float sw = static_cast<float>(Screen::Width()), sh = static_cast<float>(Screen::Height());
    UiMesh local;
    for (const Entry& e : list) {
        Graphic* g = e.graphic;
        SceneObject* o = g->Owner();
        float alpha = CanvasGroup::EffectiveAlpha(o);
        if (alpha <= 0.001f) continue;
        RectTransform* rt = g->Rect();
        Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
        if (!canvas) continue;
        float scale = canvas->RootCanvas()->ScaleFactor();
        glm::mat4 m = rt->LocalToCanvas();
        local.batches.clear();
        g->Populate(local);
        for (UiBatch& b : local.batches) {
            UiBatch& out = mDrawList.For(b.texture);
            for (UiVertex v : b.triangles) {
                glm::vec2 c(m * glm::vec4(v.position, 0, 1));
                v.position = {c.x * scale + sw * 0.5f, c.y * scale + sh * 0.5f};
                v.color.a *= alpha;
                out.triangles.push_back(v);
            }
        }
    }
    return mDrawList;
}

void UiSystem::OnRender() {
    if (!mSink) return;
    UpdateLayout();
    mSink(BuildDrawList());
}

}  // namespace eng
