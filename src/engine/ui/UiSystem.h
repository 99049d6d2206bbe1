#pragma once
// The UI system: lays out every canvas, finds the element under the pointer, delivers
// pointer events (enter, exit, down, up, click, drag, drop) at the start of each frame, and
// builds the screen-space geometry that the renderer draws over the 3D view.
//
// Raycasts hit active, enabled graphics with raycastTarget set whose canvas groups block
// raycasts, top-most first: canvases by sort order, then later in the hierarchy over
// earlier. A click needs the press and the release on the same receiver, with no drag
// taken over by another object in between.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/UiEvents.h"
#include "engine/ui/UiMesh.h"

namespace eng {

class Canvas;
class Graphic;

class UiSystem : public EngineSystem {
public:
    explicit UiSystem(Engine& engine) : mEngine(engine) {}

    // The current engine's UI system, or nullptr when there is no engine.
    static UiSystem* Current();
    // True when the pointer is over a UI element that takes the pointer (the game's taps on
    // the 3D scene check this first).
    static bool IsPointerOverUI();

    // Runs after the systems that feed input.
    int Priority() const override { return 100; }
    FramePhase TimedAs(FramePhase) const override { return FramePhase::Ui; }
    void OnFrameBegin() override;
    void OnLateUpdate() override { UpdateLayout(); }
    void OnRender() override;
    void OnShutdown() override;
    // Sprite pictures read from files give back their pixels (read again when next drawn).
    void OnLowMemory() override;

    // Brings every rect transform and layout group up to date.
    void UpdateLayout();
    // The top-most raycast target under a screen point (pixels, origin top-left), or nullptr.
    SceneObject* Raycast(glm::vec2 screen);
    // Every raycast target under the point, top-most first.
    std::vector<SceneObject*> RaycastAll(glm::vec2 screen);
    // The geometry of all canvases in screen pixels (origin bottom-left, y up), in drawing
    // order.
    const UiMesh& BuildDrawList();
    // Receives the draw list every frame (the renderer's screen pass).
    void SetDrawSink(std::function<void(const UiMesh&)> sink) { mSink = std::move(sink); }

    const PointerEventData& Pointer() const { return mPointer; }
    bool PointerOverUI() const { return mOverUI; }
    // Pixels the pointer must travel before a press becomes a drag.
    float dragThreshold = 10;

    // Sends an event to `obj` or its nearest ancestor with a receiver; returns the object
    // that took it, or nullptr.
    SceneObject* Send(UiEventKind kind, SceneObject* obj, PointerEventData& e, bool walkUp = true);
    // The nearest object from `obj` up whose active components receive `kind`.
    static SceneObject* FindReceiver(UiEventKind kind, SceneObject* obj);

private:
    struct Entry {
        Graphic* graphic;
        int sortOrder;
        glm::vec4 clip;  // screen pixels (x, y, w, h; bottom-left origin), w < 0: none
    };
    void CollectGraphics(std::vector<Entry>& out, bool raycastOnly);
    void UpdateHover(SceneObject* hover);
    void Press(SceneObject* hover);
    void Move();
    void Release(SceneObject* hover);

    Engine& mEngine;
    PointerEventData mPointer;
    bool mPressed = false;
    bool mOverUI = false;
    glm::vec2 mLastPos{0};
    UiMesh mDrawList;
    std::function<void(const UiMesh&)> mSink;
    int mDrawHook = 0;
    struct GpuCache;
    std::shared_ptr<GpuCache> mGpu;
    void HookRenderer();
};

}  // namespace eng
