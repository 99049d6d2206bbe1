#pragma once
// RenderTexture: an off-screen target a camera can draw into (colour + 24-bit depth unless
// made without, multisampled when asked, resolved into a plain colour texture for sampling
// and read-back). GPU storage is made on first use by a GL renderer; under the null renderer
// it only keeps its size. A multisampled target makes its resolved texture only when
// something first resolves, samples or reads it: a window's picture goes from the samples
// straight to the window. Its colour texture has v = 0 at the bottom (as GL draws it).

#include <cstdint>
#include <memory>

namespace eng {

class RenderTexture {
public:
    RenderTexture(int width, int height, int samples = 4, bool depth = true)
        : mWidth(width), mHeight(height), mSamples(samples), mWithDepth(depth) {}
    // The window's own back buffer as a target: nothing of its own to allocate, resolve or
    // sample; a single-sampled picture drawn there skips a full-screen copy per frame.
    static std::shared_ptr<RenderTexture> BackBuffer(int width, int height) {
        auto t = std::make_shared<RenderTexture>(width, height, 1);
        t->mBackBuffer = true;
        return t;
    }
    bool IsBackBuffer() const { return mBackBuffer; }
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int Samples() const { return mSamples; }
    // Changes the size; storage is remade on next use.
    void Resize(int width, int height);

    // ---- GPU (renderer only; need a current context) ----------------------------------
    // Binds the framebuffer to draw into (the multisampled one when there is one).
    void BindForDrawing();
    // Resolves multisampling into the colour texture; leaves the resolved framebuffer bound
    // for reading.
    void Resolve();
    unsigned ColorTexture();  // resolved colour (GL name; 0 for the back buffer)
    unsigned ResolvedFramebuffer();
    // Puts the picture into the window's back buffer (framebuffer 0) at `width` x `height`:
    // from the samples at once where the API allows it, else through the resolved texture.
    void BlitToWindow(int width, int height);

private:
    void Ensure();
    void EnsureResolved();
    void Release();
    int mWidth, mHeight, mSamples;
    bool mWithDepth = true;
    int mActualSamples = 0;
    unsigned mMsFbo = 0, mMsColor = 0, mMsDepth = 0;
    unsigned mFbo = 0, mColor = 0, mDepth = 0;
    uint32_t mGeneration = 0;
    int mBuiltW = 0, mBuiltH = 0;
    bool mBackBuffer = false;
};

}  // namespace eng
