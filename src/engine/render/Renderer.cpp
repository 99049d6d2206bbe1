#include "engine/render/Renderer.h"

#include <SDL.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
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

namespace eng {

ENG_REGISTER_SYSTEM(Renderer);

struct Renderer::Impl {
    detail::GlState gl;
    // A camera's renderers as read once for its pass (kept between frames for their room).
    struct Seen {
        MeshRendererBase* r;
        Mesh* mesh;
        Bounds wb;
        glm::mat4 model;
        const std::vector<glm::mat4>* bones;  // skinning matrices, or nullptr
    };
    std::vector<Seen> seen;
    std::deque<std::vector<glm::mat4>> bonePool;  // a deque: growing keeps earlier ones put
    std::vector<size_t> casters;
    struct Item {
        size_t at;  // into seen
        Material* mat;
        int sub;
        float depth;
    };
    std::vector<Item> opaque, transparent;
};

namespace {

glm::vec3 Lin(const Color& c, float intensity = 1.f) {
    return glm::pow(glm::max(glm::vec3(c), glm::vec3(0)), glm::vec3(2.2f)) * intensity;
}

// Six frustum planes (ax + by + cz + d >= 0 inside) from a view-projection matrix.
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        glm::mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
    }
    bool Visible(const Bounds& b) const {
        for (auto& p : planes) {
            glm::vec3 n(p);
            glm::vec3 v(n.x >= 0 ? b.max.x : b.min.x, n.y >= 0 ? b.max.y : b.min.y,
                        n.z >= 0 ? b.max.z : b.min.z);
            if (glm::dot(n, v) + p.w < 0) return false;
        }
        return true;
    }
};

bool IsTransparent(const Material& m, const Color& tint) {
    return m.IsTransparent() || (m.blend == Material::Blend::Auto && m.color.a * tint.a < 0.999f);
}

}  // namespace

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
    if (esOnly) attempts.erase(attempts.begin());
    for (Attempt a : attempts) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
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
        mQuality.shadowSize = low ? 512 : 2048;
        mQuality.shadowTaps = low ? 1 : 12;
        // Lit per vertex at low quality: the levels' meshes are faceted and finely split,
        // so the light hardly changes across a triangle, and the rasteriser's threads then
        // shade a pixel with one shadow tap and a few multiplies.
        mQuality.vertexLight = low;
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

void Renderer::RemoveDrawCallback(int id) {
    std::erase_if(mCallbacks, [id](const Callback& c) { return c.id == id; });
}

void Renderer::RunCallbacks(RenderPass pass, Painter& p) {
    // Copy: a callback may add or remove callbacks.
    std::vector<std::function<void(Painter&)>> fns;
    for (auto& c : mCallbacks)
        if (c.pass == pass) fns.push_back(c.fn);
    for (auto& f : fns) {
        f(p);
        p.Flush();
    }
}

void Renderer::SaveScreenshot(std::filesystem::path path) {
    mPendingShots.push_back(std::move(path));
}

bool Renderer::SaveLastFrame(const std::filesystem::path& path) {
    if (!mHasGL) return false;
    if (!mFrameDrawn) {
        SaveScreenshot(path);
        return true;
    }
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
    }
    ComposeFrame(*mScreenTarget, &times);

    auto presentStart = std::chrono::steady_clock::now();
    mScreenTarget->Resolve();

    for (auto& path : mPendingShots) {
        Texture2D shot(w, h, TextureFormat::RGB8);
        ReadPixels(*mScreenTarget, shot);
        if (shot.SavePng(path))
            Log::Info("Renderer: screenshot {}", path.string());
        else
            Log::Error("Renderer: cannot write screenshot {}", path.string());
    }
    mPendingShots.clear();

    if (mMode == RenderMode::Window && !direct) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mScreenTarget->ResolvedFramebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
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
    for (Camera* c : cams)
        if (!c->TargetTexture()) DrawCameraInto(*c, scene, true);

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
    RunCallbacks(RenderPass::Screen, p);
    p.Flush();
    if (times) times->Move(FramePhase::Ui, SecondsSince(uiStart));
}

void Renderer::DrawCameraInto(Camera& cam, RenderTexture& target, bool isScreen) {
    auto& gls = mImpl->gl;
    ++mStats.cameras;
    RenderView view;
    view.camera = &cam;
    view.width = target.Width();
    view.height = target.Height();
    view.view = cam.ViewMatrix();
    view.projection = cam.ProjectionMatrix(float(view.width) / float(view.height));
    view.viewProjection = view.projection * view.view;
    const SceneObject& co = *cam.Owner();
    view.position = co.Position();
    view.forward = glm::normalize(co.Forward());
    view.right = glm::normalize(co.Right());
    view.up = glm::normalize(co.Up());
    view.cullingMask = cam.cullingMask;

    // ---- lights ----
    auto& L = gls.light;
    L = {};
    Light* key = nullptr;
    std::vector<Light*> fills;
    glm::vec3 ambSky(0), ambGround(0);
    bool anyHemi = false, anyLight = false;
    for (Light* l : mEngine.FindComponentsOfType<Light>(false)) {
        anyLight = true;
        if (l->type == LightType::Hemisphere) {
            ambSky += Lin(l->color, l->intensity);
            ambGround += Lin(l->groundColor, l->intensity);
            anyHemi = true;
        } else if (!key || (l->shadows && !key->shadows)) {
            if (key) fills.push_back(key);
            key = l;
        } else {
            fills.push_back(l);
        }
    }
    if (!anyLight) {
        // A bare scene still looks lit: warm key from above-front-left, cool fill.
        L.keyDir = glm::normalize(glm::vec3(0.45f, -0.8f, 0.4f));
        L.keyColor = Lin({1.f, 0.94f, 0.84f, 1.f}, 1.f);
        L.fillCount = 1;
        L.fillDir[0] = glm::normalize(glm::vec3(-0.5f, -0.3f, -0.6f));
        L.fillColor[0] = Lin({0.62f, 0.72f, 0.92f, 1.f}, 0.35f);
    }
    if (!anyHemi) {
        ambSky = Lin({0.72f, 0.80f, 0.95f, 1.f}, 0.65f);
        ambGround = Lin({0.76f, 0.68f, 0.60f, 1.f}, 0.42f);
    }
    L.ambSky = ambSky;
    L.ambGround = ambGround;
    if (key) {
        L.keyDir = key->Direction();
        L.keyColor = Lin(key->color, key->intensity);
    }
    for (Light* f : fills) {
        if (L.fillCount >= 3) break;
        L.fillDir[L.fillCount] = f->Direction();
        L.fillColor[L.fillCount] = Lin(f->color, f->intensity);
        ++L.fillCount;
    }
    L.fogColor = Lin(cam.skyHorizonColor);
    L.fogDensity = std::max(0.f, cam.fogDensity);

    // ---- what this camera sees ----
    // Each renderer once: its mesh, bounds, matrix and skin are read here and used by the
    // shadow pass, the sort and the draws alike.
    auto& seen = mImpl->seen;
    seen.clear();
    size_t skins = 0;
    using Seen = Impl::Seen;
    using Item = Impl::Item;
    auto& opaque = mImpl->opaque;
    auto& transparent = mImpl->transparent;
    auto& casters = mImpl->casters;
    opaque.clear(), transparent.clear(), casters.clear();
    Frustum frustum(view.viewProjection);
    Bounds casterBounds;
    bool haveCasters = false;
    mEngine.ForEachComponentOfType<MeshRendererBase>([&](MeshRendererBase* r) {
        if (!r->IsActiveAndEnabled() || !cam.cullingMask.Contains(r->Owner()->Layer())) return;
        Mesh* mesh = r->GetMesh().get();
        if (!mesh || mesh->indices.empty()) return;
        Seen rec{r, mesh, r->WorldBounds(), r->Owner()->LocalToWorld(), nullptr};
        if (SkinnedMeshRenderer* s = r->AsSkinned()) {
            if (mImpl->bonePool.size() <= skins) mImpl->bonePool.emplace_back();
            auto& b = mImpl->bonePool[skins];
            if (s->BoneMatrices(b) && !b.empty()) rec.bones = &b, ++skins;
        }
        size_t at = seen.size();
        seen.push_back(rec);
        if (r->castShadows && key && key->shadows) {
            bool anyOpaque = false;
            for (size_t i = 0; i < mesh->SubMeshCount(); ++i)
                anyOpaque |= !IsTransparent(*r->GetMaterial(i), r->tint);
            if (anyOpaque) {
                casters.push_back(at);
                if (!haveCasters)
                    casterBounds = rec.wb, haveCasters = true;
                else
                    casterBounds.Encapsulate(rec.wb.min), casterBounds.Encapsulate(rec.wb.max);
            }
        }
        if (!frustum.Visible(rec.wb)) return;
        ++mStats.meshes;
        float depth = view.Depth(rec.wb.Center());
        for (size_t i = 0; i < mesh->SubMeshCount(); ++i) {
            Material* m = r->GetMaterial(i).get();
            (IsTransparent(*m, r->tint) ? transparent : opaque).push_back({at, m, int(i), depth});
        }
    });
    mStats.shadowCasters += int(casters.size());

    // ---- shadow map ----
    if (key && key->shadows && haveCasters) {
        glm::vec3 c = casterBounds.Center();
        float radius = glm::length(casterBounds.Extents());
        if (key->shadowDistance > 0 && radius > key->shadowDistance) radius = key->shadowDistance;
        radius = std::max(radius, 0.5f);
        glm::vec3 d = key->Direction();
        glm::vec3 up = std::abs(d.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        glm::mat4 lv = glm::lookAt(c - d * radius * 2.f, c, up);
        // The map covers the casters' box as the light sees it, not the sphere around it:
        // the same texels then land on the level, not on empty corners.
        glm::vec2 lo(radius), hi(-radius);
        for (int k = 0; k < 8; ++k) {
            glm::vec3 corner((k & 1) ? casterBounds.max.x : casterBounds.min.x,
                             (k & 2) ? casterBounds.max.y : casterBounds.min.y,
                             (k & 4) ? casterBounds.max.z : casterBounds.min.z);
            glm::vec2 p(lv * glm::vec4(corner, 1));
            lo = glm::min(lo, p), hi = glm::max(hi, p);
        }
        lo = glm::max(lo, glm::vec2(-radius)), hi = glm::min(hi, glm::vec2(radius));
        float pad = radius * 0.04f + 0.05f;
        // Square texels: the longer side sets the scale, the shorter one is centred.
        float half = std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f + pad;
        glm::vec2 mid = (lo + hi) * 0.5f;
        glm::mat4 lp = glm::ortho(mid.x - half, mid.x + half, mid.y - half, mid.y + half, 0.01f,
                                  radius * 8.f + 50.f);
        L.lightViewProj = lp * lv;
        L.shadowOn = true;
        L.shadowStrength = std::clamp(key->shadowStrength, 0.f, 1.f);
        // Softness is given in texels of a 2048 map over the sphere; keep its size in the world.
        float texelWorld = 2.f * half / float(gls.shadowSize);
        float texelRef = 2.f * (radius * 1.08f + 0.05f) / 2048.f;
        L.shadowRadius = std::max(0.f, key->shadowSoftness) * texelRef / texelWorld;
        L.normalOffset = std::max(texelWorld, texelRef) * 1.5f;

        // The map is redrawn only when what it shows changed: the light's fit and every
        // caster's mesh and pose.
        uint64_t keyHash = 1469598103934665603ull;
        auto mix = [&](const void* data, size_t n) {
            auto* b = static_cast<const unsigned char*>(data);
            for (size_t i = 0; i < n; ++i) keyHash = (keyHash ^ b[i]) * 1099511628211ull;
        };
        mix(&L.lightViewProj, sizeof(glm::mat4));
        for (size_t at : casters) {
            const Seen& c = seen[at];
            const Mesh* mp = c.mesh;
            uint32_t version = c.mesh->Version();
            mix(&mp, sizeof mp);
            mix(&version, sizeof version);
            mix(&c.model, sizeof c.model);
            if (c.bones) mix(c.bones->data(), c.bones->size() * sizeof(glm::mat4));
        }
        if (keyHash != gls.shadowKey) {
            gls.shadowKey = keyHash;
            glBindFramebuffer(GL_FRAMEBUFFER, gls.shadowFbo);
            glViewport(0, 0, gls.shadowSize, gls.shadowSize);
            glDepthMask(GL_TRUE);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDisable(GL_BLEND);
            glClear(GL_DEPTH_BUFFER_BIT);
            glDisable(GL_CULL_FACE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.5f, 3.f);
            for (size_t at : casters)
                gls.DrawShadowCaster(*seen[at].mesh, seen[at].model, seen[at].bones);
            glDisable(GL_POLYGON_OFFSET_FILL);
        } else {
            ++mShadowReuses;
        }
    }

    // ---- colour pass ----
    ++gls.viewSerial;  // the light of this camera (and its shadow map's fit) is set
    target.BindForDrawing();
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    switch (cam.clearFlags) {
        case CameraClear::Sky:
            // The sky goes in after the opaque meshes, where the depth test leaves only the
            // pixels nothing covers.
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::SolidColor:
            glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b,
                         cam.backgroundColor.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::DepthOnly:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Nothing:
            break;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // The view flips Z (objects look along +Z), which mirrors winding on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);

    // Front to back: the depth test then rejects hidden pixels before shading them.
    std::sort(opaque.begin(), opaque.end(),
              [](const Item& a, const Item& b) { return a.depth < b.depth; });
    for (auto& it : opaque) {
        const Seen& c = seen[it.at];
        gls.DrawLit(view, *c.mesh, *it.mat, c.model, c.r->tint, c.bones, c.r->receiveShadows,
                    it.sub);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (cam.clearFlags == CameraClear::Sky) {
        gls.DrawSky(glm::inverse(view.viewProjection), cam.skyTopColor, cam.skyHorizonColor,
                    cam.skyBottomColor);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }
    {
        Painter p(gls, view, RenderPass::Opaque);
        RunCallbacks(RenderPass::Opaque, p);
    }

    // ---- transparent pass, back to front ----
    std::vector<Painter::Pending> queue;
    for (auto& it : transparent) {
        const Seen& c = seen[it.at];
        glm::vec3 pt = c.wb.Center();
        // A faded skinned mesh keeps its pose (it was drawn unskinned at its object).
        queue.push_back({pt, it.depth, [this, c, it](Painter& p) {
                             mImpl->gl.DrawLit(p.View(), *c.mesh, *it.mat, c.model, c.r->tint,
                                               c.bones, c.r->receiveShadows, it.sub);
                         }});
    }
    {
        Painter p(gls, view, RenderPass::Transparent);
        p.mQueue = &queue;
        RunCallbacks(RenderPass::Transparent, p);
        p.mQueue = nullptr;
        std::stable_sort(
            queue.begin(), queue.end(),
            [](const Painter::Pending& a, const Painter::Pending& b) { return a.depth > b.depth; });
        for (auto& q : queue) {
            q.draw(p);
            p.Flush();
            glEnable(GL_DEPTH_TEST);
        }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CCW);
    (void)isScreen;
}

bool Renderer::RenderCamera(Camera& camera, RenderTexture& target) {
    if (!mHasGL) return false;
    SDL_GL_MakeCurrent(mWindow, mContext);
    DrawCameraInto(camera, target, false);
    target.Resolve();
    return true;
}

bool Renderer::ReadPixels(RenderTexture& target, Texture2D& dst) {
    if (!mHasGL || dst.IsDestroyed()) return false;
    SDL_GL_MakeCurrent(mWindow, mContext);
    target.Resolve();
    int w = target.Width(), h = target.Height();
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int cw = std::min(w, dst.Width()), ch = std::min(h, dst.Height()), n = dst.Channels();
    auto& px = dst.MutablePixels();
    for (int y = 0; y < ch; ++y) {
        const uint8_t* src = &rgba[size_t(h - 1 - y) * w * 4];  // GL rows run bottom-up
        uint8_t* out = &px[size_t(y) * dst.Width() * n];
        for (int x = 0; x < cw; ++x)
            for (int k = 0; k < n; ++k) out[x * n + k] = n == 1 ? src[x * 4 + 3] : src[x * 4 + k];
    }
    dst.Apply();
    return true;
}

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
