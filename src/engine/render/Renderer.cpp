#include "engine/render/Renderer.h"

#include <SDL.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RendererImpl.h"

namespace eng {

ENG_REGISTER_SYSTEM(Renderer);

Renderer::Renderer(Engine& engine)
    : mEngine(engine), mMode(engine.Config().renderMode), mImpl(std::make_unique<Impl>()) {
    if (mMode != RenderMode::Null) InitGl();
}

Renderer::~Renderer() {
    OnShutdown();
}

Renderer* Renderer::Get() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<Renderer>() : nullptr;
}

int Renderer::HighShadowMapSize(int shortSide) {
    // The power of two nearest to twice the short side, 1024 to 2048.
    int size = 1024;
    while (size < 2048 && float(size) * 1.5f < 2.f * float(shortSide)) size *= 2;
    return size;
}

void Renderer::InitGl() {
    if (mMode == RenderMode::Offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    sdl_input::Init();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("Renderer: no video ({}); drawing nothing", SDL_GetError());
        return;
    }
    mSdlVideo = true;
    int w = std::max(1, mEngine.Config().width), h = std::max(1, mEngine.Config().height);
    struct Attempt {
        bool gles;
        int major, minor;
    };
    const char* forced = std::getenv("CRUMBLE_GLES");
    const bool esOnly = mEngine.Config().gles || (forced && std::string_view(forced) == "1");
    std::vector<Attempt> attempts = {Attempt{false, 3, 3}, Attempt{true, 3, 0}};
    // Only a window's single-sampled picture is drawn into its back buffer; high quality
    // and off-screen runs draw into targets of their own, so the window needs no depth.
    const bool windowDepth =
        mMode == RenderMode::Window && mEngine.Config().quality != RenderQuality::High;
    if (esOnly) attempts.erase(attempts.begin());
    for (Attempt a : attempts) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, windowDepth ? 24 : 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            a.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        Uint32 flags = SDL_WINDOW_OPENGL;
        flags |= mMode == RenderMode::Window ? (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI)
                                             : SDL_WINDOW_HIDDEN;
        mWindow = SDL_CreateWindow("Crumble", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   flags);
        if (!mWindow) {
            Log::Warn("Renderer: cannot open a window: {}", SDL_GetError());
            continue;
        }
        mContext = SDL_GL_CreateContext(mWindow);
        if (!mContext) {
            SDL_DestroyWindow(mWindow);
            mWindow = nullptr;
            continue;
        }
        SDL_GL_MakeCurrent(mWindow, mContext);
        int version = a.gles ? gladLoadGLES2((GLADloadfunc)SDL_GL_GetProcAddress)
                             : gladLoadGL((GLADloadfunc)SDL_GL_GetProcAddress);
        if (version && GLAD_VERSION_MAJOR(version) >= 3) {
            gl::SetGles(a.gles);
            const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            mApi = std::string(a.gles ? "GLES " : "GL ") + (ver ? ver : "?") + " / " +
                   (renderer ? renderer : "?");
            break;
        }
        SDL_GL_DeleteContext(mContext);
        SDL_DestroyWindow(mWindow);
        mContext = nullptr;
        mWindow = nullptr;
    }
    if (!mContext) {
        Log::Error("Renderer: no {} context ({}); drawing nothing",
                   esOnly ? "OpenGL ES 3.0" : "OpenGL 3.3 or GLES 3.0", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        mSdlVideo = false;
        mApi = "none";
        return;
    }
    gl::NewGeneration();
    gl::SetContextAlive(true);
    // A software rasteriser pays for every sample and shadow tap on the CPU: low quality
    // there unless asked otherwise. Low draws without multisampling (an edge-smoothing pass
    // measured at a quarter of the whole frame there, for edges the soft palette hardly
    // shows) and with a smaller shadow map and fewer taps.
    {
        const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        std::string name = r ? r : "";
        auto has = [&](const char* s) { return name.find(s) != std::string::npos; };
        mQuality.softwareDriver =
            has("llvmpipe") || has("softpipe") || has("SwiftShader") || has("Software");
        RenderQuality q = mEngine.Config().quality;
        if (q == RenderQuality::Auto)
            q = mQuality.softwareDriver ? RenderQuality::Low : RenderQuality::High;
        mQuality.level = q;
        bool low = q == RenderQuality::Low;
        mQuality.samples = low ? 1 : 4;
        // The map is fitted to the casters' box: at 512 a level's shadow texel is about a
        // screen pixel of a phone in portrait, and its edges look the same as at 1024.
        // High quality keeps about two texels to a pixel across the screen's short side (the
        // structure is framed across it): 2048 on a 1080-wide phone, 1024 on a 540-wide one,
        // where 2048 would hold 6 MB more of the same picture.
        int sw = 0, sh = 0;
        SDL_GL_GetDrawableSize(mWindow, &sw, &sh);
        mQuality.shadowSize =
            low ? 512 : HighShadowMapSize(std::min(sw > 0 ? sw : w, sh > 0 ? sh : h));
        // Four taps at high: at the softness the levels use they make the picture of twelve
        // (PSNR 74-76 dB) for 0.82x the CPU of a frame on a software rasteriser.
        mQuality.shadowTaps = low ? 1 : 4;
        // Lit per vertex at low quality: the levels' meshes are faceted and finely split,
        // so the light hardly changes across a triangle, and the rasteriser's threads then
        // shade a pixel with one shadow tap and a few multiplies.
        mQuality.vertexLight = low;
        // Full size unless asked: on a software rasteriser the filtered scale-up of a smaller
        // 3D view costs about what the pixels it saves did (at three quarters of the size it
        // measured as dear as the whole view; the scale-up is a textured draw over every pixel
        // and waits for the view to be filled first).
        float scale = mEngine.Config().renderScale;
        if (!(scale > 0.f)) scale = 1.f;
        mQuality.renderScale = std::clamp(scale, 0.25f, 1.f);
        mImpl->gl.shadowSize = mQuality.shadowSize;
        mImpl->gl.shadowTaps = mQuality.shadowTaps;
        mImpl->gl.vertexLight = mQuality.vertexLight;
    }
    if (!mImpl->gl.Init()) {
        Log::Error("Renderer: GL set-up failed; drawing nothing");
        mImpl->gl.Shutdown();
        gl::SetContextAlive(false);
        SDL_GL_DeleteContext(mContext);
        SDL_DestroyWindow(mWindow);
        mContext = nullptr;
        mWindow = nullptr;
        return;
    }
    if (mMode == RenderMode::Window) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(mWindow, &dw, &dh);
    Screen::SetSize(dw > 0 ? dw : w, dh > 0 ? dh : h);
    mHasGL = true;
    Log::Info("Renderer: {} ({}x{})", mApi, Screen::Width(), Screen::Height());
}

void Renderer::OnShutdown() {
    if (mHasGL) {
        SDL_GL_MakeCurrent(mWindow, mContext);
        if (mPresentPending) PresentNow();
        mScreenTarget.reset();
        mCaptureTarget.reset();
        mImpl->scaled.reset();
        if (mImpl->layer.picture && mImpl->layer.pictureGeneration == gl::Generation())
            glDeleteTextures(1, &mImpl->layer.picture);
        mImpl->layer = {};
        mImpl->gl.Shutdown();
        gl::SetContextAlive(false);
        mHasGL = false;
    }
    if (mContext) SDL_GL_DeleteContext(mContext);
    if (mWindow) SDL_DestroyWindow(mWindow);
    mContext = nullptr;
    mWindow = nullptr;
    if (mSdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    mSdlVideo = false;
}

int Renderer::AddDrawCallback(RenderPass pass, std::function<void(Painter&)> fn, int order) {
    int id = mNextCallback++;
    Callback cb{id, pass, order, std::move(fn)};
    auto it =
        std::upper_bound(mCallbacks.begin(), mCallbacks.end(), cb,
                         [](const Callback& a, const Callback& b) { return a.order < b.order; });
    mCallbacks.insert(it, std::move(cb));
    return id;
}

// An unknown or already removed id is ignored.
void Renderer::RemoveDrawCallback(int id) {
    std::erase_if(mCallbacks, [id](const Callback& c) { return c.id == id; });
}

void Renderer::RunCallbacks(RenderPass pass, Painter& p) {
    // Copy: a callback may add or remove callbacks.
    std::vector<std::function<void(Painter&)>> fns;
    for (auto& c : mCallbacks)
        if (c.pass == pass) fns.push_back(c.fn);
    // Since this walks the copy, a callback removed during the pass still runs in it, and one
    // added waits for the next pass. What a callback captures must therefore live until the pass
    // ends.
    for (auto& f : fns) {
        f(p);
        // Flushed after each callback so that batched drawing cannot slip past the callbacks that
        // follow.
        p.Flush();
    }
}

void Renderer::SaveScreenshot(std::filesystem::path path) {
    mPendingShots.push_back(std::move(path));
}

// Before the first frame there is nothing to read, so the request is queued and true means
// "accepted", not "written". Later on the file exists when this returns true.
bool Renderer::SaveLastFrame(const std::filesystem::path& path) {
    if (!mHasGL) return false;
    if (!mFrameDrawn) {
        SaveScreenshot(path);
        return true;
    }
    // The size does not matter here: ReadScreen remakes the texture at the screen's size.
    Texture2D shot(1, 1, TextureFormat::RGB8);
    ReadScreen(shot);
    if (!shot.SavePng(path)) {
        Log::Error("Renderer: cannot write screenshot {}", path.string());
        return false;
    }
    Log::Info("Renderer: screenshot {}", path.string());
    return true;
}

void Renderer::OnPollDevices() {
    if (mSdlVideo) sdl_input::PumpEvents(mEngine, mWindow);
}

void Renderer::OnRender() {
    // A phone takes the window's surface away in the background.
    if (mEngine.InBackground()) return;
    if (mHasGL) {
        if (mEngine.Config().renderOnDemand && mPendingShots.empty()) return;
        DrawFrame();
        return;
    }
    mStats = {};
    for (auto& path : mPendingShots) {
        Texture2D t(std::max(1, Screen::Width()), std::max(1, Screen::Height()),
                    TextureFormat::RGB8);
        FillFlat(Camera::Main(), t);
        Log::Warn("Renderer: no GL context; screenshot {} is a flat image", path.string());
        if (!t.SavePng(path)) Log::Error("Renderer: cannot write screenshot {}", path.string());
    }
    mPendingShots.clear();
}

void Renderer::OnScenesLoaded() {
    // Not before the first picture: start-up waits for nothing it does not draw. The first
    // load after it (the app's next scene, under its cover) builds everything a level may
    // draw, in the next frame drawn.
    if (mHasGL && mFrameDrawn && !mWarmedUp && !mEngine.Config().renderOnDemand)
        mWarmUpWanted = true;
}

void Renderer::PresentNow() {
    mPresentPending = false;
    // Vsync paces the swap; the game loop sleeps to Time::TargetFrameRate() itself.
    if (mMode == RenderMode::Window) SDL_GL_SwapWindow(mWindow);
    // No swap waits for the driver here: finish the frame, so a headless frame costs
    // what a windowed one does.
    else
        glFinish();
    mEngine.CurrentFrameTimes().presentedAt = SteadySeconds();
}

void Renderer::FillFlat(Camera* cam, Texture2D& dst) {
    Color c = !cam                                  ? Color(0, 0, 0, 1)
              : cam->clearFlags == CameraClear::Sky ? cam->skyHorizonColor
                                                    : cam->backgroundColor;
    dst.Fill(c);
}

void Renderer::DrawFrame() {
    SDL_GL_MakeCurrent(mWindow, mContext);
    auto& times = mEngine.CurrentFrameTimes();
    if (mPresentPending) {
        auto t0 = std::chrono::steady_clock::now();
        PresentNow();
        times.Move(FramePhase::Present, SecondsSince(t0));
    }
    auto& gls = mImpl->gl;
    gls.drawCalls = 0;
    mStats = {};
    int w = std::max(1, Screen::Width()), h = std::max(1, Screen::Height());
    int dw = w, dh = h;
    if (mMode == RenderMode::Window) SDL_GL_GetDrawableSize(mWindow, &dw, &dh);
    // Without multisampling a window's picture is drawn straight into its back buffer; an
    // off-screen target is only worth its full-screen copy when it resolves samples (or when
    // the screen and the drawable disagree on size).
    const bool direct = mMode == RenderMode::Window && mQuality.samples <= 1 && dw == w && dh == h;
    if (direct) {
        if (!mScreenTarget || !mScreenTarget->IsBackBuffer() || mScreenTarget->Width() != w ||
            mScreenTarget->Height() != h)
            mScreenTarget = RenderTexture::BackBuffer(w, h);
    } else if (!mScreenTarget || mScreenTarget->IsBackBuffer()) {
        mScreenTarget = std::make_shared<RenderTexture>(w, h, mQuality.samples);
    } else if (mScreenTarget->Width() != w || mScreenTarget->Height() != h) {
        mScreenTarget->Resize(w, h);
    }
    if (mWarmUpWanted) {
        mWarmUpWanted = false;
        mWarmedUp = true;
        mImpl->gl.WarmUp(*mScreenTarget);
        // Every program a level draws with is built: the compiler goes at once, under the
        // cover, before the level's own memory comes on top of it.
        detail::ShaderCompiler::ReleaseNow();
    }
    ComposeFrame(*mScreenTarget, &times);

    auto presentStart = std::chrono::steady_clock::now();
    // A window's multisampled picture goes to the window from its samples: the resolved
    // copy (a screen's worth of memory and a copy a frame) is only made for a screenshot.
    const bool toWindow = mMode == RenderMode::Window && !direct;
    if (!toWindow) mScreenTarget->Resolve();

    for (auto& path : mPendingShots) {
        Texture2D shot(w, h, TextureFormat::RGB8);
        ReadPixels(*mScreenTarget, shot);
        if (shot.SavePng(path))
            Log::Info("Renderer: screenshot {}", path.string());
        else
            Log::Error("Renderer: cannot write screenshot {}", path.string());
    }
    mPendingShots.clear();

    if (toWindow) mScreenTarget->BlitToWindow(dw, dh);
    // A software driver rasterises when the frame is presented, on its own threads, while the
    // game's thread waits. So the frame is only flushed here and presented when the next one
    // starts drawing: its pixels are filled in while the game steps physics, updates and lays
    // out the UI of the next, as a GPU would. The first frame goes up at once (start-up), and
    // so does every frame of a run that draws only on demand (no next frame may come).
    if (mFrameDrawn && !mEngine.Config().renderOnDemand) {
        glFlush();
        mPresentPending = true;
    } else {
        PresentNow();
    }
    times.Move(FramePhase::Present, SecondsSince(presentStart));
    detail::ShaderCompiler::ReleaseWhenIdle();
    times.drawn = true;
    mFrameDrawn = true;
    mStats.drawCalls = gls.drawCalls;
    gl::CheckErrors("frame");
}

void Renderer::ComposeFrame(RenderTexture& scene, FrameTimes* times) {
    auto& gls = mImpl->gl;
    int w = scene.Width(), h = scene.Height();
    scene.BindForDrawing();
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    auto cams = Camera::AllCameras();
    for (Camera* c : cams)
        if (c->TargetTexture()) DrawCameraInto(*c, *c->TargetTexture(), false);
    RenderTexture* view3d = &scene;
    int sw = std::max(1, int(std::lround(w * mQuality.renderScale)));
    int sh = std::max(1, int(std::lround(h * mQuality.renderScale)));
    if (sw < w || sh < h) {
        auto& t = mImpl->scaled;
        if (!t || t->Samples() != scene.Samples())
            t = std::make_shared<RenderTexture>(sw, sh, scene.Samples());
        else if (t->Width() != sw || t->Height() != sh)
            t->Resize(sw, sh);
        view3d = t.get();
        view3d->BindForDrawing();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* c : cams)
        if (!c->TargetTexture()) DrawCameraInto(*c, *view3d, true);
    if (view3d != &scene) {
        view3d->Resolve();
        scene.BindForDrawing();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, view3d->ResolvedFramebuffer());
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }

    // Screen-space pass (UI) over the finished picture.
    scene.BindForDrawing();
    RenderView sv;
    sv.width = w;
    sv.height = h;
    sv.projection = glm::ortho(0.f, float(w), 0.f, float(h), -1.f, 1.f);
    sv.viewProjection = sv.projection;
    sv.screenSpace = true;
    sv.forward = {0, 0, -1};
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    auto uiStart = std::chrono::steady_clock::now();
    Painter p(gls, sv, RenderPass::Screen);
    mImpl->layer.draws.clear();
    p.mRecord = &mImpl->layer.draws;
    RunCallbacks(RenderPass::Screen, p);
    p.Flush();
    p.mRecord = nullptr;
    DrawScreenLayer(scene, sv);
    if (times) times->Move(FramePhase::Ui, SecondsSince(uiStart));
}

// Draws and resolves, so the target's colour texture is ready to use when this returns true. The
// UI pass is not run. Without GL it returns false and leaves the target alone.
bool Renderer::RenderCamera(Camera& camera, RenderTexture& target) {
    if (!mHasGL) return false;
    SDL_GL_MakeCurrent(mWindow, mContext);
    DrawCameraInto(camera, target, false);
    target.Resolve();
    return true;
}

// Copies the area common to both sizes, aligned at the top left; pixels of a larger `dst` outside
// it keep their values.
bool Renderer::ReadPixels(RenderTexture& target, Texture2D& dst) {
    if (!mHasGL || dst.IsDestroyed()) return false;
    SDL_GL_MakeCurrent(mWindow, mContext);
    target.Resolve();
    int w = target.Width(), h = target.Height();
    // Read as RGBA whatever `dst` holds, a combination that ES guarantees too; surplus channels
    // are dropped in the copy below.
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int cw = std::min(w, dst.Width()), ch = std::min(h, dst.Height()), n = dst.Channels();
    auto& px = dst.MutablePixels();
    for (int y = 0; y < ch; ++y) {
        // In a picture 600 high, row 0 of the texture comes from GL row 599.
        const uint8_t* src = &rgba[size_t(h - 1 - y) * w * 4];  // GL rows run bottom-up
        uint8_t* out = &px[size_t(y) * dst.Width() * n];
        // A one-channel texture takes the alpha; otherwise the first n channels are copied, so RGB
        // leaves alpha out.
        for (int x = 0; x < cw; ++x)
            for (int k = 0; k < n; ++k) out[x * n + k] = n == 1 ? src[x * 4 + 3] : src[x * 4 + k];
    }
    dst.Apply();
    return true;
}

// Resizes `dst` to the screen and fills it in every case. False means that the picture is flat,
// because there is no GL or no frame yet, or that reading failed.
bool Renderer::ReadScreen(Texture2D& dst) {
    int w = std::max(1, Screen::Width()), h = std::max(1, Screen::Height());
    if (dst.Width() != w || dst.Height() != h) dst.Reinitialize(w, h, dst.Format());
    if (!mHasGL || !mScreenTarget) {
        FillFlat(Camera::Main(), dst);
        return false;
    }
    if (mScreenTarget->IsBackBuffer()) {
        // The last picture went out with the swap: draw the screen again off-screen.
        SDL_GL_MakeCurrent(mWindow, mContext);
        if (!mCaptureTarget || mCaptureTarget->Width() != w || mCaptureTarget->Height() != h)
            mCaptureTarget = std::make_shared<RenderTexture>(w, h, mQuality.samples);
        // This runs the cameras and the screen callbacks a second time for the same frame, so
        // callbacks should not count on one call per frame. The camera and mesh counts in mStats
        // grow as well.
        ComposeFrame(*mCaptureTarget, nullptr);
        return ReadPixels(*mCaptureTarget, dst);
    }
    return ReadPixels(*mScreenTarget, dst);
}

bool Renderer::GlForCapture() {
    if (mHasGL || mMode != RenderMode::Null || !mEngine.Config().glOnCapture || mCaptureGlTried)
        return mHasGL;
    mCaptureGlTried = true;
    mMode = RenderMode::Offscreen;
    InitGl();
    if (!mHasGL) mMode = RenderMode::Null;
    return mHasGL;
}

std::shared_ptr<Texture2D> Renderer::CaptureScreen(Camera* camera, bool transparent,
                                                   int cullingMask) {
    if (!camera) {
        Log::Error("Renderer: screen capture without a camera");
        return nullptr;
    }
    GlForCapture();
    LayerMask saved = camera->cullingMask;
    if (cullingMask != -1) camera->cullingMask = LayerMask{uint32_t(cullingMask)};
    int w = std::max(1, Screen::Width()), h = std::max(1, Screen::Height());
    if (!mCaptureTarget || mCaptureTarget->Width() != w || mCaptureTarget->Height() != h)
        mCaptureTarget = std::make_shared<RenderTexture>(w, h, mQuality.samples);
    if (mCaptureTexture && (mCaptureTexture->Width() != w || mCaptureTexture->Height() != h)) {
        mCaptureTexture->Destroy();
        mCaptureTexture.reset();
    }
    if (!mCaptureTexture) {
        mCaptureTexture = std::make_shared<Texture2D>(
            w, h, transparent ? TextureFormat::RGBA8 : TextureFormat::RGB8);
        mCaptureTexture->wrap = TextureWrap::Clamp;
        mCaptureTexture->name = "ScreenCapture";
    }
    if (!RenderCamera(*camera, *mCaptureTarget) || !ReadPixels(*mCaptureTarget, *mCaptureTexture)) {
        if (!mFlatCaptureWarned && mEngine.Config().glOnCapture)
            Log::Warn(
                "Renderer: no GL context; screen captures are flat images of the camera's "
                "background");
        mFlatCaptureWarned = true;
        FillFlat(camera, *mCaptureTexture);
    }
    camera->cullingMask = saved;
    return mCaptureTexture;
}

}  // namespace eng
