// The screen pass (the UI) drawn through a kept layer: its draws are recorded, and the leading
// ones that are the same as the last frame's (a panel at rest under a pulsing button, the HUD
// between changes) go over the frame from the layer's picture as a few rectangles instead of
// being drawn again; the draws after the first that changed are drawn straight onto the frame
// over it, in their order. The layer holds premultiplied colour: drawn over transparent black
// with the UI's own blending, it composes onto the picture exactly as the draws would.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Gl.h"
#include "engine/render/RendererImpl.h"

namespace eng {
namespace {

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}

// One draw's key: its vertices, texture (and the texture's pixels), blend and clip.
uint64_t HashDraw(const Painter::Recorded& d, int w, int h) {
    uint64_t k = Mix(uint64_t(w), uint64_t(h));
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
    return k;
}

size_t SamePrefix(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

// Pixel rectangles (x, y, w, h) that hold everything the draws touch: each draw's bounds
// (within its clip), merged where they overlap or nearly touch.
std::vector<glm::vec4> Cover(const Painter::Recorded* draws, size_t count, int w, int h) {
    std::vector<glm::vec4> boxes;  // x0, y0, x1, y1
    for (size_t i = 0; i < count; ++i) {
        const Painter::Recorded& d = draws[i];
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

void Replay(detail::GlState& gls, const glm::mat4& viewProj, const Painter::Recorded* draws,
            size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Painter::Recorded& d = draws[i];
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
    std::vector<uint64_t> keys(draws.size());
    for (size_t i = 0; i < draws.size(); ++i) keys[i] = HashDraw(draws[i], w, h);
    // Leading draws the same as last frame's: worth keeping once they stay for a frame.
    size_t stable = SamePrefix(keys, layer.lastKeys);
    layer.lastKeys = keys;
    // The layer serves while everything it holds still comes first; it grows when more of
    // the frame has come to rest.
    size_t held = layer.valid ? layer.keys.size() : 0;
    if (held && (SamePrefix(keys, layer.keys) < held || stable > held)) held = 0;
    if (!held && stable) {
        if (!layer.target || layer.target->Width() != w || layer.target->Height() != h)
            layer.target = std::make_shared<RenderTexture>(w, h, 1, false);  // no depth
        layer.target->BindForDrawing();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        Replay(gls, sv.viewProjection, draws.data(), stable);
        layer.target->Resolve();  // leaves it bound for reading
        if (layer.pictureGeneration != gl::Generation()) layer.picture = 0;
        if (!layer.picture || layer.pictureW != w || layer.pictureH != h) {
            if (!layer.picture) glGenTextures(1, &layer.picture);
            glBindTexture(GL_TEXTURE_2D, layer.picture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            layer.pictureW = w, layer.pictureH = h;
            layer.pictureGeneration = gl::Generation();
        }
        glBindTexture(GL_TEXTURE_2D, layer.picture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
        layer.rects = Cover(draws.data(), stable, w, h);
        layer.keys.assign(keys.begin(), keys.begin() + long(stable));
        held = stable;
        ++mLayerBuilds;
        scene.BindForDrawing();
    }
    layer.valid = held > 0;
    if (held) {
        gls.DrawPremultipliedRects(sv.viewProjection, layer.picture, w, h, layer.rects);
        ++mLayerReuses;
    }
    Replay(gls, sv.viewProjection, draws.data() + held, draws.size() - held);
}

}  // namespace eng
