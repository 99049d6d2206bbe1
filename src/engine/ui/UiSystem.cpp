/*
 * Runs the UI once per frame: it brings the layout up to date, finds what lies under the pointer,
 * sends the pointer events and later turns the graphics into screen-space triangles. Picking and
 * drawing share CollectGraphics, so the hit order is the drawing order reversed and both use the
 * same mask clips. The state of a press lives in mPointer from Press through Move to Release.
 * Drawing goes through a renderer callback, with GPU copies of the pictures held in GpuCache, or
 * to a sink if one is set.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <unordered_map>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/Resources.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Sprite.h"

namespace eng {

ENG_REGISTER_SYSTEM(UiSystem);

namespace {

// Indexed by the numeric value of UiEventKind in both directions, so the order here must match the
// enum.
constexpr const char* KIND_NAMES[] = {"PointerEnter", "PointerExit",  "PointerDown",
                                      "PointerUp",    "PointerClick", "InitializePotentialDrag",
                                      "BeginDrag",    "Drag",         "EndDrag",
                                      "Drop",         "Scroll"};

// Calls the receiver of `kind` on `c`; false when `c` does not receive it.
bool Deliver(UiEventKind kind, Component* c, PointerEventData* e) {
    switch (kind) {
// With a null event the case only tests the cast and calls nothing, which lets HasReceiver probe a
// component without side effects.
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

// Applies the same active and destroy checks as Send, so an object is not chosen for components
// that Send would then pass over.
bool HasReceiver(UiEventKind kind, SceneObject* o) {
    for (auto& c : o->Components())
        if (c->IsActiveAndEnabled() && !c->IsDestroyRequested() && Deliver(kind, c.get(), nullptr))
            return true;
    return false;
}

bool IsRootCanvas(Canvas* c) {
    return c->RootCanvas() == c;
}

// Screen-pixel box (bottom-left origin) of a rect, or none.
glm::vec4 ScreenBox(UiRect* rt) {
    Canvas* canvas = rt->GetCanvas();
    if (!canvas) return {0, 0, -1, -1};
    Canvas* root = canvas->RootCanvas();
    glm::vec2 c[4];
    rt->CanvasCorners(c);
    // Starts inside out so that the first corner sets both ends. A rotated rect gives the upright
    // box around its corners.
    glm::vec2 lo(1e30f), hi(-1e30f);
    float s = root->ScaleFactor();
    glm::vec2 half(Screen::Width() * 0.5f, Screen::Height() * 0.5f);
    for (auto& p : c) {
        // Canvas space has its origin at the screen centre: at scale 2 on a screen 1920 wide, x =
        // -100 becomes -200 + 960 = 760.
        glm::vec2 px = p * s + half;
        lo = glm::min(lo, px);
        hi = glm::max(hi, px);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// A negative width means no clip. Boxes that don't overlap must therefore give width 0, which
// hides everything: 0..10 against 20..30 yields 10 - 20, raised to 0.
glm::vec4 Intersect(const glm::vec4& a, const glm::vec4& b) {
    if (a.z < 0) return b;
    if (b.z < 0) return a;
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Lists a parent before its children and earlier siblings before later ones, which is back to
// front. The clip is passed by value, so a mask narrows its own object and everything below it but
// not its siblings. An inactive object drops its whole subtree.
void CollectTree(SceneObject& o, glm::vec4 clip, int order, bool raycastOnly,
                 std::vector<std::tuple<Graphic*, int, glm::vec4>>& out) {
    if (!o.ActiveInHierarchy()) return;
    if (auto* m = o.GetComponent<RectMask>(); m && m->Enabled())
        if (auto* rt = o.GetComponent<UiRect>()) clip = Intersect(clip, ScreenBox(rt));
    for (auto* g : o.GetComponents<Graphic>()) {
        if (!g->IsActiveAndEnabled()) continue;
        if (raycastOnly && (!g->raycastTarget || !CanvasGroup::EffectiveBlocksRaycasts(&o)))
            continue;
        out.emplace_back(g, order, clip);
    }
    for (size_t i = 0; i < o.ChildCount(); ++i)
        CollectTree(*o.Child(i), clip, order, raycastOnly, out);
}

// Works from parent to child, because a child's reference point depends on its parent's size.
// Layout groups run before the recursion, so each child is synced after the group above it has had
// its turn.
void LayoutTree(SceneObject& o) {
    if (!o.ActiveInHierarchy()) return;
    if (auto* rt = o.GetComponent<UiRect>()) rt->Sync();
    for (auto* g : o.GetComponents<LayoutGroup>())
        if (g->IsActiveAndEnabled()) g->ApplyLayout();
    for (size_t i = 0; i < o.ChildCount(); ++i) LayoutTree(*o.Child(i));
}

}  // namespace

const char* UiEventKindName(UiEventKind k) {
    return KIND_NAMES[static_cast<int>(k)];
}

// The match is exact, including case, and `out` is left untouched when no name fits.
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

// The search starts at obj itself; a null obj gives nullptr, which Release relies on when the
// pointer is over nothing.
SceneObject* UiSystem::FindReceiver(UiEventKind kind, SceneObject* obj) {
    for (SceneObject* o = obj; o; o = o->Parent())
        if (HasReceiver(kind, o)) return o;
    return nullptr;
}

// Every matching component on the chosen object gets the event, not just the first. Without walkUp
// only obj itself is tried.
SceneObject* UiSystem::Send(UiEventKind kind, SceneObject* obj, PointerEventData& e, bool walkUp) {
    SceneObject* target =
        walkUp ? FindReceiver(kind, obj) : (obj && HasReceiver(kind, obj) ? obj : nullptr);
    if (!target) return nullptr;
    // The target is held by handle and read back at the end, since a receiver may destroy it while
    // handling the event.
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

// Walks start only at root canvases; nested ones are reached as children and would otherwise be
// laid out twice.
void UiSystem::UpdateLayout() {
    for (Canvas* c : mEngine.FindComponentsOfType<Canvas>(false))
        if (IsRootCanvas(c)) LayoutTree(*c->Owner());
}

void UiSystem::CollectGraphics(std::vector<Entry>& out, bool raycastOnly) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : mEngine.FindComponentsOfType<Canvas>(false))
        if (IsRootCanvas(c)) canvases.push_back(c);
    // The sort is stable, so canvases with equal order keep the order in which they were found and
    // don't swap from frame to frame on account of the sort.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<std::tuple<Graphic*, int, glm::vec4>> found;
    // Everything below a root carries that root's sort order, including the graphics of canvases
    // nested in it.
    for (Canvas* c : canvases)
        CollectTree(*c->Owner(), {0, 0, -1, -1}, c->sortOrder, raycastOnly, found);
    for (auto& [g, order, clip] : found) out.push_back({g, order, clip});
}

std::vector<SceneObject*> UiSystem::RaycastAll(glm::vec2 screen) {
    std::vector<Entry> list;
    CollectGraphics(list, true);
    std::vector<SceneObject*> hits;
    // Reversed drawing order puts the top-most graphic first. An object with two graphics under
    // the point is listed twice.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        UiRect* rt = it->graphic->Rect();
        if (!rt || !rt->ContainsScreenPoint(screen)) continue;
        const glm::vec4& clip = it->clip;
        // Clips count y from the bottom and the pointer from the top: on a screen 1080 high, y =
        // 100 becomes 980.
        glm::vec2 p(screen.x, Screen::Height() - screen.y);  // pixels from the bottom
        if (clip.z >= 0 &&
            (p.x < clip.x || p.x > clip.x + clip.z || p.y < clip.y || p.y > clip.y + clip.w))
            continue;
        hits.push_back(it->graphic->Owner());
    }
    return hits;
}

SceneObject* UiSystem::Raycast(glm::vec2 screen) {
    auto hits = RaycastAll(screen);
    return hits.empty() ? nullptr : hits.front();
}

// ---- pointer -------------------------------------------------------------------------------

void UiSystem::OnFrameBegin() {
    // Called each frame because the renderer may not be ready at first; once hooked it returns at
    // once.
    HookRenderer();
    // Must come before the raycast, which tests the rects where they stand now.
    UpdateLayout();
    glm::vec2 pos = Input::PointerPosition();
    SceneObject* hover = Raycast(pos);
    mOverUI = hover != nullptr;
    mPointer.delta = pos - mLastPos;
    mPointer.position = pos;
    UpdateHover(hover);
    // This order lets a press and release within one frame still make a full click. Move also runs
    // on the release frame, so the last stretch of a drag is delivered before it ends.
    if (Input::PointerDown()) Press(hover);
    if (mPressed && (Input::PointerHeld() || Input::PointerUp())) Move();
    if (mPressed && Input::PointerUp()) Release(hover);
    mLastPos = pos;
}

// Only objects in one chain and not the other are told. Going from one button to its neighbour in
// the same panel sends an exit and an enter for the buttons and nothing for the panel.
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
    // Held by handle because a receiver of an earlier event may destroy an object later in the
    // list.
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
    // Travel before the press must not count as dragging; Move runs later in this same frame and
    // would see it.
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
    // Looked up apart from the press owner, so a button can own the press while a scroll view
    // around it owns the drag.
    SceneObject* drag = FindReceiver(UiEventKind::Drag, hover);
    mPointer.pointerDrag = drag;
    if (drag) Send(UiEventKind::InitializePotentialDrag, drag, mPointer, false);
}

void UiSystem::Move() {
    SceneObject* drag = mPointer.pointerDrag.Get();
    if (!drag) return;
    // Measured in a straight line from the press point: with a threshold of 10, an offset of (6,
    // 8) is just enough. If one object owns both press and drag, the press survives and a release
    // over it still clicks.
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
    // The handle is read again since BeginDrag may have destroyed the object. A pointer at rest
    // sends no Drag.
    if (mPointer.dragging && mPointer.delta != glm::vec2(0) && mPointer.pointerDrag)
        Send(UiEventKind::Drag, mPointer.pointerDrag.Get(), mPointer, false);
}

// Sends up, then click or drop, then end of drag. The press state is cleared last so that
// receivers can still read it from the event.
void UiSystem::Release(SceneObject* hover) {
    mPressed = false;
    SceneObject* press = mPointer.pointerPress.Get();
    if (press) Send(UiEventKind::PointerUp, press, mPointer, false);
    // Searched upward from the object under the pointer, so letting go over a button's icon still
    // finds the button.
    SceneObject* clickTarget = FindReceiver(UiEventKind::PointerClick, hover);
    if (press && clickTarget == press && mPointer.eligibleForClick) {
        double now = Time::RealtimeSinceStartup();
        // The window runs from the previous click, not the first: clicks at 0, 0.2 and 0.4 seconds
        // count 1, 2 and 3. A longer pause starts again at 1.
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
        UiRect* rt = g->Rect();
        Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
        if (!canvas) continue;
        float scale = canvas->RootCanvas()->ScaleFactor();
        glm::mat4 m = rt->LocalToCanvas();
        // One scratch mesh serves all graphics, so it is emptied before each.
        local.batches.clear();
        g->Populate(local);
        for (UiBatch& b : local.batches) {
            // Fetched anew for each batch, because adding a batch can move the others in memory.
            // The clip is already in screen pixels and needs no transform.
            UiBatch& out = mDrawList.For(b.texture, e.clip);
            for (UiVertex v : b.triangles) {
                glm::vec2 c(m * glm::vec4(v.position, 0, 1));
                v.position = {c.x * scale + sw * 0.5f, c.y * scale + sh * 0.5f};
                v.color.a *= alpha;
                out.triangles.push_back(v);
            }
        }
    }
    // Refers to the member list, which the next call overwrites.
    return mDrawList;
}

void UiSystem::OnRender() {
    if (!mSink) return;
    UpdateLayout();
    mSink(BuildDrawList());
}

// GPU copies of the UI's pictures: sprite sheets and glyph pages, refreshed when their
// pixels change.
struct UiSystem::GpuCache {
    struct Item {
        // Weak, so the cache doesn't keep a picture alive. It also exposes a reused address: a new
        // image allocated where an old one was finds an expired owner and starts a fresh entry.
        std::weak_ptr<UiImageData> owner;
        std::shared_ptr<Texture2D> texture;
        // Image versions start at 1, so 0 forces an upload at first use.
        uint64_t version = 0;
    };
    std::unordered_map<const UiImageData*, Item> images;
    std::unordered_map<const AtlasPage*, Item> pages;

    Texture2D* For(const UiTextureRef& ref) {
        // A ready-made texture wins over an image, and an image over a glyph page; nullptr means
        // plain colour.
        if (ref.texture) return ref.texture.get();
        if (ref.image) {
            Item& it = images[ref.image.get()];
            if (it.owner.expired() || !it.texture) {
                it = {};
                it.owner = ref.image;
                // GPU copy only: the image keeps (or can read back) its own pixels.
                it.texture = std::make_shared<Texture2D>();
                it.texture->name = ref.image->name;
                it.texture->keepPixels = false;
            }
            if (it.version != ref.image->version || it.texture->PixelsLost()) {
                UiImageData& img = *ref.image;
                img.EnsurePixels();
                // Skips the upload when the pixels could not be read back. A 64 by 32 picture
                // needs 8192 bytes, and the casts keep the product out of int range limits.
                if (img.rgba.size() >= size_t(img.width) * size_t(img.height) * 4)
                    it.texture->UploadPixels(img.width, img.height, TextureFormat::RGBA8,
                                             img.rgba.data());
                it.version = ref.image->version;
                ref.image->ReleasePixels();  // the GPU copy holds them now; the file can again
            }
            return it.texture.get();
        }
        if (ref.glyphs) {
            Item& it = pages[ref.glyphs];
            if (!it.texture) {
                it.texture = std::make_shared<Texture2D>();
                it.texture->name = "glyphs";
                it.texture->keepPixels = false;  // the page keeps its own pixels
            }
            if (it.version != ref.glyphs->version || it.texture->PixelsLost()) {
                it.texture->UploadPixels(AtlasPage::SIZE, AtlasPage::SIZE, TextureFormat::R8,
                                         ref.glyphs->pixels.data());
                it.version = ref.glyphs->version;
            }
            return it.texture.get();
        }
        return nullptr;
    }
    void Sweep() {
        std::erase_if(images, [](auto& kv) { return kv.second.owner.expired(); });
    }
};

void UiSystem::HookRenderer() {
    if (mDrawHook) return;
    Renderer* r = mEngine.GetSystem<Renderer>();
    if (!r || !r->HasGL()) return;
    mGpu = std::make_shared<GpuCache>();
    // The callback captures this, so OnShutdown has to remove it.
    mDrawHook = r->AddDrawCallback(RenderPass::Screen, [this](Painter& p) {
        UpdateLayout();
        const UiMesh& list = BuildDrawList();
        std::vector<SpriteVertex> verts;
        for (const UiBatch& b : list.batches) {
            if (b.triangles.empty()) continue;
            Texture2D* tex = mGpu->For(b.texture);
            // The clip carries over between draws, so each batch sets or clears it; the final
            // clear keeps it from leaking into later drawing.
            if (b.clip.z >= 0)
                p.SetClipRect(b.clip);
            else
                p.ClearClipRect();
            verts.clear();
            for (const UiVertex& v : b.triangles)
                verts.push_back({glm::vec3(v.position, 0), v.uv, v.color});
            p.DrawTriangles(verts.data(), verts.size(), tex);
        }
        p.ClearClipRect();
        mGpu->Sweep();
    });
}

void UiSystem::OnLowMemory() {
    // Sprites cut from one sheet may share an image, and repeating the call on it does no harm.
    // Images made in code keep their pixels.
    for (auto& sprite : Resources::CachedOfType<Sprite>())
        if (sprite && sprite->image) sprite->image->ReleasePixels();
    for (auto& atlas : Resources::CachedOfType<SpriteAtlas>())
        if (atlas && atlas->image) atlas->image->ReleasePixels();
}

void UiSystem::OnShutdown() {
    // The callback goes before the cache it draws from. A zero hook lets HookRenderer register
    // again.
    if (mDrawHook)
        if (Renderer* r = mEngine.GetSystem<Renderer>()) r->RemoveDrawCallback(mDrawHook);
    mDrawHook = 0;
    mGpu.reset();
}

}  // namespace eng
