// The screen pass (the UI) drawn through a kept layer: its draws are recorded, and when they
// are the same as the last frame's (the HUD between changes, a panel at rest) the layer's
// picture is put over the frame as a few rectangles instead of drawing them all again. The
// layer holds premultiplied colour: drawn over transparent black with the UI's own blending,
// it composes onto the picture exactly as the draws would.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/RendererImpl.h"

namespace eng {
namespace {

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}

uint64_t HashDraws(const std::vector<Painter::Recorded>& draws, int w, int h) {
    uint64_t k = Mix(uint64_t(w), uint64_t(h));
    for (auto& d : draws) {
        k = Mix(k, uint64_t(reinterpret_cast<uintptr_t>(d.tex)));
        k = Mix(k, d.tex ? (uint64_t(d.tex->GlTexture()) << 32) | d.tex->ContentVersion() : 0);
        k = Mix(k, uint64_t(d.blend) | (uint64_t(d.lines) << 8) | (uint64_t(d.clip) << 9));
        uint32_t c[4];
        std::memcpy(c, &d.clipRect, sizeof c);
        k = Mix(k, (uint64_t(c[0]) << 32) | c[1]);
        k = Mix(k, (uint64_t(c[2]) << 32) | c[3]);
        // Vertices as 32-bit words, two at a time.
        const auto* words = reinterpret_cast<const uint32_t*>(d.v.data());
        size_t n = d.v.size() * sizeof(SpriteVertex) / 4;
        for (size_t i = 0; i + 1 < n; i += 2) k = Mix(k, (uint64_t(words[i]) << 32) | words[i + 1]);
        if (n % 2) k = Mix(k, words[n - 1]);
    }
    return k;
}

// Pixel rectangles (x, y, w, h) that hold everything the draws touch: each draw's bounds
// (within its clip), merged where they overlap or nearly touch.
std::vector<glm::vec4> Cover(const std::vector<Painter::Recorded>& draws, int w, int h) {
    std::vector<glm::vec4> boxes;  // x0, y0, x1, y1
    for (auto& d : draws) {
        if (d.v.empty()) continue;
        glm::vec2 lo(1e30f), hi(-1e30f);
        for (auto& v : d.v)
            lo = glm::min(lo, glm::vec2(v.position)), hi = glm::max(hi, glm::vec2(v.position));
        if (d.clip) {
            lo = glm::max(lo, glm::vec2(d.clipRect.x, d.clipRect.y));
            hi = glm::min(hi, glm::vec2(d.clipRect.x + d.clipRect.z, d.clipRect.y + d.clipRect.w));
        }
        lo = glm::max(glm::floor(lo) - 1.f, glm::vec2(0));
        hi = glm::min(glm::ceil(hi) + 1.f, glm::vec2(float(w), float(h)));
        if (hi.x <= lo.x || hi.y <= lo.y) continue;
        boxes.push_back({lo.x, lo.y, hi.x, hi.y});
    }
    // Merging two boxes pays when the box around both is not much bigger than the two.
    const float slack = 16.f;
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < boxes.size() && !merged; ++i)
            for (size_t j = i + 1; j < boxes.size() && !merged; ++j) {
                glm::vec4 a = boxes[i], b = boxes[j];
                bool near = a.x <= b.z + slack && b.x <= a.z + slack && a.y <= b.w + slack &&
                            b.y <= a.w + slack;
                if (!near) continue;
                boxes[i] = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z),
                            std::max(a.w, b.w)};
                boxes.erase(boxes.begin() + long(j));
                merged = true;
            }
    }
    std::vector<glm::vec4> rects;
    for (auto& b : boxes) rects.push_back({b.x, b.y, b.z - b.x, b.w - b.y});
    return rects;
}

void Replay(detail::GlState& gls, const glm::mat4& viewProj,
            const std::vector<Painter::Recorded>& draws) {
    for (auto& d : draws) {
        if (d.clip) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(GLint(std::floor(d.clipRect.x)), GLint(std::floor(d.clipRect.y)),
                      GLsizei(std::ceil(d.clipRect.z)), GLsizei(std::ceil(d.clipRect.w)));
        }
        gls.DrawSprites(viewProj, d.v.data(), d.v.size(), d.tex, d.blend, d.lines, false);
        if (d.clip) glDisable(GL_SCISSOR_TEST);
    }
}

}  // namespace

void Renderer::DrawScreenLayer(RenderTexture& scene, const RenderView& sv) {
    auto& gls = mImpl->gl;
    auto& layer = mImpl->layer;
    const auto& draws = layer.draws;
    int w = scene.Width(), h = scene.Height();
    uint64_t key = HashDraws(draws, w, h);
    bool same = key == layer.key;
    layer.key = key;
    // Changing from frame to frame (or nothing to draw): straight onto the picture.
    if (!same || draws.empty()) {
        layer.valid = false;
        Replay(gls, sv.viewProjection, draws);
        return;
    }
    if (!layer.valid) {
        if (!layer.target || layer.target->Width() != w || layer.target->Height() != h)
            layer.target = std::make_shared<RenderTexture>(w, h, 1, false);  // no depth
        layer.target->BindForDrawing();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        Replay(gls, sv.viewProjection, draws);
        layer.target->Resolve();
        layer.rects = Cover(draws, w, h);
        layer.valid = true;
        ++mLayerBuilds;
        scene.BindForDrawing();
    }
    gls.DrawPremultipliedRects(sv.viewProjection, layer.target->ColorTexture(), w, h, layer.rects);
    ++mLayerReuses;
}

}  // namespace eng
