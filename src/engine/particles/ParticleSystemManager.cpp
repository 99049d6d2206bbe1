/*
 * Steps the registered particle systems once per late update and draws them from two renderer
 * callbacks. Systems are held as handles, which the update and draw walks test before use. The
 * first update installs the callbacks and shutdown removes them. The opaque callback draws mesh
 * particles directly, while the transparent one queues one entry per system and builds its quads
 * when that entry runs. Both split mesh systems by the same material test, so no system is drawn
 * by both.
 */
#include "engine/particles/ParticleSystemManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Painter.h"
#include "engine/render/Renderer.h"

namespace eng {

ENG_REGISTER_SYSTEM(ParticleSystemManager);

ParticleSystemManager::ParticleSystemManager(Engine& engine) : mEngine(engine) {}

ParticleSystemManager::~ParticleSystemManager() = default;

// Adding a system twice has no effect; a duplicate entry would be simulated twice a frame.
void ParticleSystemManager::Add(ParticleSystem* ps) {
    for (auto& h : mSystems)
        if (h.Get() == ps) return;
    mSystems.emplace_back(ps);
}

void ParticleSystemManager::Remove(ParticleSystem* ps) {
    // Handles that have expired are dropped here too; the walks over the list only skip them.
    std::erase_if(mSystems, [ps](const Handle<ParticleSystem>& h) { return !h || h.Get() == ps; });
}

void ParticleSystemManager::HookRenderer() {
    // Set before the lookup, so it is tried once: with no renderer the systems still simulate but
    // are not drawn.
    mHooked = true;
    Renderer* r = mEngine.GetSystem<Renderer>();
    if (!r) return;
    // Both callbacks capture this, so they must be removed before the manager goes away.
    mOpaqueHook = r->AddDrawCallback(
        RenderPass::Opaque, [this](Painter& p) { DrawOpaque(p); }, 10);
    mTransparentHook = r->AddDrawCallback(
        RenderPass::Transparent, [this](Painter& p) { DrawTransparent(p); }, 10);
}

void ParticleSystemManager::OnLateUpdate() {
    if (!mHooked) HookRenderer();
    // A stop action may destroy or deactivate systems: walk a copy.
    mScratch = mSystems;
    const TimeState& clock = mEngine.Clock();
    for (auto& h : mScratch) {
        ParticleSystem* ps = h.Get();
        // Tested at each system's turn, since an earlier Simulate in this walk may have disabled
        // or destroyed it.
        if (!ps || ps->IsDestroyRequested() || !ps->IsActiveAndEnabled()) continue;
        ps->Simulate(ps->unscaledTime ? clock.unscaledDeltaTime : clock.deltaTime);
    }
}

void ParticleSystemManager::OnShutdown() {
    if (Renderer* r = mEngine.GetSystem<Renderer>()) {
        // An id of 0 means that no callback was installed.
        if (mOpaqueHook) r->RemoveDrawCallback(mOpaqueHook);
        if (mTransparentHook) r->RemoveDrawCallback(mTransparentHook);
    }
    mOpaqueHook = mTransparentHook = 0;
    mSystems.clear();
}

// Built on the first call and then shared by later ones.
std::shared_ptr<Texture2D> ParticleSystemManager::SoftDot() {
    static std::shared_ptr<Texture2D> dot = [] {
        const int N = 64;
        auto t = std::make_shared<Texture2D>(N, N, TextureFormat::R8);
        auto& px = t->MutablePixels();
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                // Samples pixel centres, mapped to -1..1: column 0 gives about -0.984 and column
                // 63 about 0.984.
                float dx = (float(x) + 0.5f) / N * 2 - 1, dy = (float(y) + 0.5f) / N * 2 - 1;
                float r = std::sqrt(dx * dx + dy * dy);
                // Towards the corners r reaches about 1.39, so the clamp keeps them at 0.
                float a = std::clamp(1 - r, 0.0f, 1.0f);
                px[size_t(y * N + x)] =
                    uint8_t(std::lround(255 * a * a * (3 - 2 * a)));  // smooth falloff
            }
        t->name = "ParticleSoftDot";
        Texture2D::Register(t);
        return t;
    }();
    return dot;
}

namespace {

// Also guarantees at least one particle, which Center needs for its division.
bool Visible(const ParticleSystem& ps, const RenderView& view) {
    return ps.IsActiveAndEnabled() && ps.ParticleCount() > 0 &&
           view.cullingMask.Contains(ps.Owner()->Layer());
}

// A quad has one size, so the largest axis wins whatever its sign: a scale of (1, -3, 2) gives 3.
// World-space particles ignore the owner's scale.
float SizeScale(const ParticleSystem& ps) {
    if (ps.simulationSpace == SimulationSpace::World) return 1;
    glm::vec3 s = ps.Owner()->LossyScale();
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

glm::vec3 Center(const ParticleSystem& ps) {
    glm::vec3 sum(0);
    for (const Particle& p : ps.Particles()) sum += p.position;
    // Averaging before the transform gives the same point as averaging transformed positions, with
    // a single TransformPoint call.
    glm::vec3 c = sum / float(ps.ParticleCount());
    return ps.simulationSpace == SimulationSpace::World ? c : ps.Owner()->TransformPoint(c);
}

void DrawChips(Painter& p, const ParticleSystem& ps) {
    std::shared_ptr<Mesh> mesh = ps.RenderMesh();
    if (!mesh) return;
    std::shared_ptr<Material> mat = ps.GetMaterial();
    if (!mat) mat = Material::Default();
    glm::mat4 toWorld =
        ps.simulationSpace == SimulationSpace::World ? glm::mat4(1) : ps.Owner()->LocalToWorld();
    std::vector<glm::mat4> models;
    std::vector<Color> colors;
    models.reserve(ps.ParticleCount());
    colors.reserve(ps.ParticleCount());
    for (const Particle& q : ps.Particles()) {
        float s = ps.CurrentSize(q);
        // The translate, rotate, scale order makes a chip spin about its own centre. The owner's
        // scale arrives through toWorld, so SizeScale is not applied here.
        glm::mat4 m = glm::translate(toWorld, q.position);
        m = glm::rotate(m, glm::radians(q.rotation), q.axisOfRotation);
        models.push_back(glm::scale(m, glm::vec3(s)));
        colors.push_back(ps.CurrentColor(q));
    }
    p.DrawMeshInstanced(*mesh, *mat, models.data(), models.size(), colors.data());
}

}  // namespace

void ParticleSystemManager::DrawOpaque(Painter& p) {
    for (auto& h : mSystems) {
        ParticleSystem* ps = h.Get();
        if (!ps || !Visible(*ps, p.View()) || ps->renderMode != ParticleRenderMode::Mesh) continue;
        auto mat = ps->GetMaterial();
        if (mat && mat->IsTransparent()) continue;  // sorted with the transparent pass instead
        DrawChips(p, *ps);
    }
}

void ParticleSystemManager::DrawTransparent(Painter& p) {
    for (auto& h : mSystems) {
        ParticleSystem* ps = h.Get();
        if (!ps || !Visible(*ps, p.View())) continue;
        if (ps->renderMode == ParticleRenderMode::Mesh) {
            auto mat = ps->GetMaterial();
            // A missing material counts as opaque, matching DrawOpaque.
            if (!mat || !mat->IsTransparent()) continue;
        }
        Handle<ParticleSystem> handle = h;
        // The centre is the sort point for the whole system. The callback holds a handle and
        // checks it and the count again, because the system may have changed by the time it runs.
        p.Queue(Center(*ps), [handle](Painter& painter) {
            ParticleSystem* sys = handle.Get();
            if (!sys || sys->ParticleCount() == 0) return;
            if (sys->renderMode == ParticleRenderMode::Mesh) {
                DrawChips(painter, *sys);
                return;
            }
            float scale = SizeScale(*sys);
            std::vector<Billboard> quads;
            quads.reserve(sys->ParticleCount());
            for (const Particle& q : sys->Particles()) {
                Billboard b;
                b.center = sys->WorldPosition(q);
                float s = sys->CurrentSize(q) * scale;
                b.size = {s, s};
                b.rotation = glm::radians(q.rotation);
                b.color = sys->CurrentColor(q);
                quads.push_back(b);
            }
            // Back to front within the system too, so that overlapping dust blends right.
            const RenderView& view = painter.View();
            std::sort(quads.begin(), quads.end(), [&view](const Billboard& a, const Billboard& b) {
                return view.Depth(a.center) > view.Depth(b.center);
            });
            std::shared_ptr<Texture2D> tex = sys->GetTexture();
            if (!tex) tex = SoftDot();
            // Quads are drawn in the blended pass, so an Opaque setting falls back to Alpha.
            BlendMode blend = sys->blend == BlendMode::Opaque ? BlendMode::Alpha : sys->blend;
            painter.DrawBillboards(quads.data(), quads.size(), tex.get(), blend);
        });
    }
}

}  // namespace eng
