/*
 * Gathers sprite geometry into batches and passes it, with lit meshes, on to the GL state.
 * Billboards, rectangles, quads, triangles and lines all end in Batch, which turns them into plain
 * vertex lists and calls Flush when the texture, blend or primitive kind changes. Mesh draws and
 * clip changes flush first, so draws keep their call order. When a record list is set, Flush
 * stores the batch there instead of drawing it.
 */
#include "engine/render/Painter.h"

#include <cmath>

#include "engine/render/RenderBackend.h"

namespace eng {

void Painter::DrawMesh(Mesh& mesh, const Material& material, const glm::mat4& model,
                       const Color& tint) {
    if (mView.screenSpace) return;
    // Sprites batched earlier must reach the target before this mesh does.
    Flush();
    mGl.DrawLit(mView, mesh, material, model, tint, nullptr, true);
    glEnable(GL_DEPTH_TEST);
}

void Painter::DrawMeshInstanced(Mesh& mesh, const Material& material, const glm::mat4* models,
                                size_t count, const Color* colors) {
    // Returning before Flush lets an empty call leave the running batch open.
    if (mView.screenSpace || !count) return;
    Flush();
    mGl.DrawLitInstanced(mView, mesh, material, models, count, colors);
    glEnable(GL_DEPTH_TEST);
}

void Painter::DrawBillboards(const Billboard* items, size_t count, Texture2D* texture,
                             BlendMode blend) {
    std::vector<SpriteVertex> v;
    v.reserve(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const Billboard& b = items[i];
        float c = std::cos(b.rotation), s = std::sin(b.rotation);
        // The eye's axes are turned by the rotation and scaled to half the size. For size 2 by 1,
        // no rotation gives rx = right and ry = up * 0.5; a quarter turn gives rx = up and ry =
        // -right * 0.5.
        glm::vec3 rx = (mView.right * c + mView.up * s) * (b.size.x * 0.5f);
        glm::vec3 ry = (-mView.right * s + mView.up * c) * (b.size.y * 0.5f);
        const glm::vec4& uv = b.uvRect;
        // Corners run around the quad from the top left, as DrawQuads expects, with v0 on the top
        // edge.
        v.push_back({b.center - rx + ry, {uv.x, uv.y}, b.color});
        v.push_back({b.center + rx + ry, {uv.z, uv.y}, b.color});
        v.push_back({b.center + rx - ry, {uv.z, uv.w}, b.color});
        v.push_back({b.center - rx - ry, {uv.x, uv.w}, b.color});
    }
    DrawQuads(v.data(), v.size(), texture, blend);
}

void Painter::DrawLines(const glm::vec3* points, size_t count, const Color& color) {
    // A point without a partner is dropped: 5 points give 4 vertices, two segments.
    std::vector<SpriteVertex> v(count - count % 2);
    for (size_t i = 0; i < v.size(); ++i) v[i] = {points[i], {0, 0}, color};
    Batch(v.data(), v.size(), false, nullptr, BlendMode::Alpha, true);
}

void Painter::DrawQuads(const SpriteVertex* vertices, size_t vertexCount, Texture2D* texture,
                        BlendMode blend) {
    // An incomplete last quad is dropped: 10 vertices draw 8.
    Batch(vertices, vertexCount - vertexCount % 4, true, texture, blend, false);
}

void Painter::DrawTriangles(const SpriteVertex* vertices, size_t vertexCount, Texture2D* texture,
                            BlendMode blend) {
    Batch(vertices, vertexCount - vertexCount % 3, false, texture, blend, false);
}

void Painter::DrawRect(const glm::vec4& r, const Color& color, Texture2D* texture,
                       const glm::vec4& uv) {
    // With y up, the top edge is r.y + r.w and takes v0: a rectangle at y 20 with height 50 has
    // its top row at 70.
    SpriteVertex v[4] = {{{r.x, r.y + r.w, 0}, {uv.x, uv.y}, color},
                         {{r.x + r.z, r.y + r.w, 0}, {uv.z, uv.y}, color},
                         {{r.x + r.z, r.y, 0}, {uv.z, uv.w}, color},
                         {{r.x, r.y, 0}, {uv.x, uv.w}, color}};
    DrawQuads(v, 4, texture, BlendMode::Alpha);
}

void Painter::SetClipRect(const glm::vec4& rect) {
    // Flush applies the clip to the whole batch, so earlier draws must go out under the old one.
    Flush();
    mClip = true;
    mClipRect = rect;
}

void Painter::ClearClipRect() {
    Flush();
    mClip = false;
}

void Painter::Queue(const glm::vec3& sortPoint, std::function<void(Painter&)> draw) {
    // A queued draw runs after this call has returned, so whatever it captured must live until
    // then.
    if (mQueue)
        mQueue->push_back({sortPoint, mView.Depth(sortPoint), std::move(draw)});
    else
        draw(*this);  // outside the transparent pass: draw now
}

void Painter::Batch(const SpriteVertex* v, size_t n, bool quads, Texture2D* tex, BlendMode blend,
                    bool lines) {
    if (!n) return;
    // Every sprite draw blends by its vertices' alpha (times the texture's): a primitive whose
    // corners are all at alpha 0 leaves the picture as it was. The UI has those (a screen-wide
    // invisible panel that catches taps, a faded-out label): they would cost their pixels.
    const size_t step = quads ? 4 : lines ? 2 : 3;
    auto invisible = [](const SpriteVertex* c, size_t k) {
        for (size_t i = 0; i < k; ++i)
            if (c[i].color.a > 0.f) return false;
        return true;
    };
    // Skipping the invisible start before looking at the batch state means that a wholly invisible
    // call never breaks the running batch.
    size_t first = 0;
    while (first + step <= n && invisible(v + first, step)) first += step;
    if (first + step > n) return;
    if (!mBatch.empty() && (tex != mBatchTex || blend != mBatchBlend || lines != mBatchLines))
        Flush();
    mBatchTex = tex;
    mBatchBlend = blend;
    mBatchLines = lines;
    // Each quad's 4 corners become 6 vertices, so 8 corners reserve 12. Invisible ones further on
    // make this an upper bound.
    mBatch.reserve(mBatch.size() + (quads ? (n - first) / 4 * 6 : n - first));
    for (size_t q = first; q + step <= n; q += step) {
        const SpriteVertex* c = v + q;
        if (invisible(c, step)) continue;
        if (quads)
            mBatch.insert(mBatch.end(), {c[0], c[1], c[2], c[0], c[2], c[3]});
        else
            mBatch.insert(mBatch.end(), c, c + step);
    }
}

void Painter::Flush() {
    if (mBatch.empty()) return;
    if (mRecord) {
        if (mBatchTex) mBatchTex->GlTexture();  // uploaded now: its version is the drawn one
        // The vertices are copied, but the texture is kept as a raw pointer and must outlive the
        // record.
        mRecord->push_back({mBatch, mBatchTex, mBatchBlend, mBatchLines, mClip, mClipRect});
        mBatch.clear();
        return;
    }
    if (mClip) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(std::floor(mClipRect.x)), GLint(std::floor(mClipRect.y)),
                  GLsizei(std::ceil(mClipRect.z)), GLsizei(std::ceil(mClipRect.w)));
    }
    mGl.DrawSprites(mView.viewProjection, mBatch.data(), mBatch.size(), mBatchTex, mBatchBlend,
                    mBatchLines, !mView.screenSpace);
    // The scissor would also cut later draws and clears.
    if (mClip) glDisable(GL_SCISSOR_TEST);
    mBatch.clear();
    if (!mView.screenSpace) glEnable(GL_DEPTH_TEST);
}

}  // namespace eng
