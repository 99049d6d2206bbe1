#pragma once
// Renderer: the engine system that owns the window (or the headless GL surface) and draws
// every frame: per camera a shadow pass, the sky, opaque meshes, the Opaque hooks, the sorted
// transparent pass; then the Screen hooks (UI) over the screen picture, multisample resolve,
// pending screenshots, and presentation.
//
// Modes (EngineConfig::renderMode):
//   Null       no GL at all (tests): cameras, conversions and captures still work, captures
//              and screenshots are flat images of the camera's background; with
//              EngineConfig::glOnCapture (headless runs) the first capture brings up an
//              offscreen context and draws the picture.
//   Offscreen  a real GL context with no display (SDL's offscreen video driver, EGL):
//              headless screenshots.
//   Window     an SDL window (portrait, resizable), input from the device, vsync or a sleep
//              to Time::TargetFrameRate().
// If a GL context cannot be made the renderer logs why and behaves as Null (HasGL() false).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

struct SDL_Window;

namespace eng {

class Camera;
class MeshRendererBase;

class Renderer : public EngineSystem {
public:
    explicit Renderer(Engine& engine);
    ~Renderer() override;

    // The current engine's renderer (nullptr when there is no engine).
    static Renderer* Get();

    int Priority() const override { return -100; }  // device input before other systems
    void OnPollDevices() override;
    void OnRender() override;
    void OnScenesLoaded() override;
    void OnShutdown() override;

    RenderMode Mode() const { return mMode; }
    bool HasGL() const { return mHasGL; }
    SDL_Window* Window() const { return mWindow; }
    // "GL 3.3 (core) Mesa ..." or "none".
    const std::string& ApiDescription() const { return mApi; }

    // ---- draw hooks (see Painter.h) ---------------------------------------------------
    // Calls `fn` in `pass`; lower `order` first. Returns an id for RemoveDrawCallback.
    int AddDrawCallback(RenderPass pass, std::function<void(Painter&)> fn, int order = 0);
    void RemoveDrawCallback(int id);

    // ---- pictures ---------------------------------------------------------------------
    // Writes a PNG of the screen (UI included) once this frame has been drawn.
    void SaveScreenshot(std::filesystem::path path);
    // Writes a PNG of the last drawn frame now (or of the next one when none was drawn
    // yet). False without GL. The headless runner's --screenshot uses this.
    bool SaveLastFrame(const std::filesystem::path& path);
    // Draws `camera` into `target` now (between frames too). False without GL.
    bool RenderCamera(Camera& camera, RenderTexture& target);
    // Copies the target's pixels (top row first) into `dst` at (0, 0), keeping dst's size
    // and format. Without GL, fills dst with nothing and returns false.
    bool ReadPixels(RenderTexture& target, Texture2D& dst);
    // The last drawn screen picture (UI included) into `dst`, resized to the screen.
    bool ReadScreen(Texture2D& dst);
    // Renders `camera` off-screen into one shared target of the current screen size and
    // copies it into one shared texture (RGBA8 when `transparent`, else RGB8; a texture of
    // the right size is reused whatever its format; a size change destroys the old one).
    // cullingMask -1: the camera's own. Callers neither free the texture nor keep its
    // contents past the next capture. nullptr (logged) without a camera.
    std::shared_ptr<Texture2D> CaptureScreen(Camera* camera, bool transparent = false,
                                             int cullingMask = -1);

    // What the quality setting chose for this driver.
    struct QualitySettings {
        RenderQuality level = RenderQuality::High;
        bool softwareDriver = false;
        int samples = 4;  // multisampling of the screen picture
        int shadowSize = 2048;
        int shadowTaps = 4;
        bool vertexLight = false;  // lit per vertex (shadows still per pixel)
        // The 3D view's resolution against the screen's: below 1 the cameras that draw to the
        // screen draw into a smaller picture, scaled up (filtered) under the full-size UI.
        float renderScale = 1.f;
    };
    const QualitySettings& Quality() const { return mQuality; }
    // The high-quality shadow map's side for a screen whose short side is `shortSide` pixels.
    static int HighShadowMapSize(int shortSide);
    // Shadow-map draws skipped because nothing that casts had moved (since start).
    long ShadowReuses() const { return mShadowReuses; }
    // The last frame went straight into the window's back buffer (no off-screen copy).
    bool OnBackBuffer() const { return mScreenTarget && mScreenTarget->IsBackBuffer(); }
    // The last frame is drawn but goes up when the next one starts drawing.
    bool PresentPending() const { return mPresentPending; }
    // Every program has been drawn with in each of its states (see GlState::WarmUp): done
    // once, in the first frame drawn after a scene load that follows the first picture.
    bool WarmedUp() const { return mWarmedUp; }

    // Frames whose UI (or its first draws) went up from its kept layer, and layers drawn
    // (since start).
    long LayerReuses() const { return mLayerReuses; }
    long LayerBuilds() const { return mLayerBuilds; }

    struct FrameStats {
        int cameras = 0, drawCalls = 0, meshes = 0, shadowCasters = 0;
    };
    const FrameStats& LastFrameStats() const { return mStats; }

private:
    struct Impl;
    void InitGl();
    void DrawFrame();
    void DrawCameraInto(Camera& cam, RenderTexture& target, bool isScreen);
    void FillFlat(Camera* cam, Texture2D& dst);
    // A capture in a Null engine with glOnCapture: GL comes up offscreen, once. True with GL.
    bool GlForCapture();
    // Cameras then the UI into one target; UI time goes to `times` when given. The screen's
    // cameras draw at Quality().renderScale.
    void ComposeFrame(RenderTexture& target, FrameTimes* times);
    void RunCallbacks(RenderPass pass, Painter& p);
    // The recorded screen pass onto `scene`: its unchanged first draws from the kept layer.
    void DrawScreenLayer(RenderTexture& scene, const RenderView& sv);
    long mLayerReuses = 0, mLayerBuilds = 0;

    Engine& mEngine;
    RenderMode mMode;
    bool mHasGL = false;
    bool mSdlVideo = false;
    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
    std::string mApi = "none";
    std::unique_ptr<Impl> mImpl;

    struct Callback {
        int id;
        RenderPass pass;
        int order;
        std::function<void(Painter&)> fn;
    };
    std::vector<Callback> mCallbacks;
    int mNextCallback = 1;

    std::vector<std::filesystem::path> mPendingShots;
    std::shared_ptr<RenderTexture> mScreenTarget;
    QualitySettings mQuality;
    long mShadowReuses = 0;
    std::shared_ptr<RenderTexture> mCaptureTarget;
    std::shared_ptr<Texture2D> mCaptureTexture;
    FrameStats mStats;
    bool mFrameDrawn = false;
    bool mPresentPending = false;  // drawn and flushed; swapped when the next frame starts
    bool mCaptureGlTried = false;
    bool mFlatCaptureWarned = false;
    bool mWarmUpWanted = false, mWarmedUp = false;
    void PresentNow();
};

}  // namespace eng
