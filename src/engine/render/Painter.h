#pragma once
// Draw hooks: how other modules (particles, UI, debug lines) draw through the renderer.
//
// Register a callback for a pass with Renderer::AddDrawCallback(pass, fn, order); the
// renderer calls it with a Painter while that pass is being drawn:
//   RenderPass::Opaque       after the opaque meshes of each camera, depth test and write
//                            on (lit mesh chips, instanced).
//   RenderPass::Transparent  for each camera, before the sorted transparent meshes. Draw
//                            directly (drawn first) or, usually, Queue(point, fn): queued
//                            draws run back to front together with transparent meshes.
//   RenderPass::Screen       once per frame over the finished 3D picture of the screen
//                            (not into camera captures): the UI. Coordinates are pixels,
//                            origin bottom-left, y up, no depth test.
// 3D passes run once per camera; check View().cullingMask against your object's layer.
// Callbacks never run under the null renderer (no GL), so register freely in tests.
//
// Colours passed here are sRGB with straight alpha (as UI and particle colours are picked).
// Textures: Texture2D (uploaded on first use); an R8 texture reads as white with its
// channel as alpha (glyph atlases). nullptr texture: plain colour.

#include <glm/glm.hpp>

#include <functional>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace eng {

class Camera;

enum class RenderPass { Opaque, Transparent, Screen };

// What the current pass draws for: matrices and the target size.
struct RenderView {
    const Camera* camera = nullptr;  // nullptr in the screen pass
    glm::mat4 view{1}, projection{1}, viewProjection{1};
    glm::vec3 position{0};                                    // eye (world)
    glm::vec3 forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};  // eye axes (world)
    int width = 0, height = 0;                                // target pixels
    LayerMask cullingMask = LayerMask::All();
    bool screenSpace = false;
    // Distance of a world point in front of the eye (sorting).
    float Depth(const glm::vec3& p) const { return glm::dot(p - position, forward); }
};

// One corner of a 2D/3D quad or triangle.
struct SpriteVertex {
    glm::vec3 position{0};
    glm::vec2 uv{0};
    Color color{1};
};

// A camera-facing quad (particles).
struct Billboard {
    glm::vec3 center{0};
    glm::vec2 size{1};
    float rotation = 0;  // radians, in the view plane
    Color color{1};
    glm::vec4 uvRect{0, 0, 1, 1};  // u0, v0, u1, v1
};

namespace detail {
struct GlState;
}

class Painter {
public:
    const RenderView& View() const { return mView; }
    RenderPass Pass() const { return mPass; }

    // ---- 3D passes ----------------------------------------------------------------------
    // A lit mesh (all sub-meshes with `material`) at `model`, tinted.
    void DrawMesh(Mesh& mesh, const Material& material, const glm::mat4& model,
                  const Color& tint = Color(1));
    // Many copies of a lit mesh in one draw call; `colors` (optional, one per instance)
    // tint each copy.
    void DrawMeshInstanced(Mesh& mesh, const Material& material, const glm::mat4* models,
                           size_t count, const Color* colors = nullptr);
    // Camera-facing quads; depth tested, not written.
    void DrawBillboards(const Billboard* items, size_t count, Texture2D* texture,
                        BlendMode blend = BlendMode::Alpha);
    // Line segments (pairs of points), unlit.
    void DrawLines(const glm::vec3* points, size_t count, const Color& color);

    // ---- any pass -----------------------------------------------------------------------
    // Quads given as 4 corners each, in order around the quad (pass space: world, or
    // screen pixels). Consecutive calls with the same texture and blend are batched.
    void DrawQuads(const SpriteVertex* vertices, size_t vertexCount, Texture2D* texture,
                   BlendMode blend = BlendMode::Alpha);
    void DrawTriangles(const SpriteVertex* vertices, size_t vertexCount, Texture2D* texture,
                       BlendMode blend = BlendMode::Alpha);

    // ---- screen pass --------------------------------------------------------------------
    // Axis-aligned rectangle (x, y, w, h) in pixels; uvRect (u0, v0, u1, v1), v0 = top row.
    void DrawRect(const glm::vec4& rect, const Color& color, Texture2D* texture = nullptr,
                  const glm::vec4& uvRect = {0, 0, 1, 1});
    // Clips later draws to a pixel rectangle (x, y, w, h; bottom-left origin) until cleared.
    void SetClipRect(const glm::vec4& rect);
    void ClearClipRect();

    // ---- transparent pass ---------------------------------------------------------------
    // Queues a draw sorted back to front by the depth of `sortPoint` (world).
    void Queue(const glm::vec3& sortPoint, std::function<void(Painter&)> draw);

    // Draws what is batched (the renderer calls it at the end of each callback).
    void Flush();

    // A batch as the screen pass records it (see Renderer: the UI's kept layer).
    struct Recorded {
        std::vector<SpriteVertex> v;  // triangles (or line pairs)
        Texture2D* tex;
        BlendMode blend;
        bool lines;
        bool clip;
        glm::vec4 clipRect;
    };

private:
    friend class Renderer;
    friend struct detail::GlState;
    Painter(detail::GlState& gl, const RenderView& view, RenderPass pass)
        : mGl(gl), mView(view), mPass(pass) {}
    void Batch(const SpriteVertex* v, size_t n, bool quads, Texture2D* tex, BlendMode blend,
               bool lines);

    detail::GlState& mGl;
    RenderView mView;
    RenderPass mPass;
    struct Pending {
        glm::vec3 point;
        float depth;
        std::function<void(Painter&)> draw;
    };
    std::vector<Pending>* mQueue = nullptr;
    std::vector<Recorded>* mRecord = nullptr;  // set: Flush records instead of drawing
    std::vector<SpriteVertex> mBatch;
    Texture2D* mBatchTex = nullptr;
    BlendMode mBatchBlend = BlendMode::Alpha;
    bool mBatchLines = false;
    bool mClip = false;
    glm::vec4 mClipRect{0};
};

}  // namespace eng
