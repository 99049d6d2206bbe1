// The renderer's pass for one camera: lights, what the camera sees, the shadow map (redrawn
// only when a caster changed), the opaque meshes front to back, the sky, the opaque hooks and
// the transparent pass back to front.
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/Light.h"
#include "engine/render/RendererImpl.h"

namespace eng {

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

}  // namespace eng
