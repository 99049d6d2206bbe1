/*
 * Builds, binds, resolves and frees the GL storage behind a drawing target, lazily and per context
 * generation. The public GPU methods go through Ensure, which remakes storage after a size or
 * context change, and those that need a single-sampled picture then call EnsureResolved. Drawing
 * goes to the multisampled framebuffer if one exists, otherwise to the resolved one, and Resolve
 * copies the first into the second. A back-buffer target owns no GL objects, so each path leaves
 * early or uses framebuffer 0.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Gl.h"

namespace eng {

RenderTexture::~RenderTexture() {
    Release();
}

// Only records the size, so it needs no context; Ensure later sees that it differs from the built
// size. Zero or negative sides become 1: Resize(0, 600) stores 1x600.
void RenderTexture::Resize(int width, int height) {
    mWidth = std::max(1, width);
    mHeight = std::max(1, height);
}

void RenderTexture::Release() {
    // Names from an earlier context generation may now belong to other objects, and without a live
    // context no GL call may be made. In both cases the names are just forgotten, so a target may
    // outlive its context.
    if (mGeneration == gl::Generation() && gl::ContextAlive()) {
        if (mMsFbo) glDeleteFramebuffers(1, &mMsFbo);
        if (mFbo) glDeleteFramebuffers(1, &mFbo);
        GLuint rbs[3] = {mMsColor, mMsDepth, mDepth};
        glDeleteRenderbuffers(3, rbs);
        if (mColor) glDeleteTextures(1, &mColor);
    }
    mMsFbo = mMsColor = mMsDepth = mFbo = mColor = mDepth = 0;
    mBuiltW = mBuiltH = 0;
}

void RenderTexture::Ensure() {
    if (mBackBuffer) return;
    // The old names died with their context, so they are zeroed without deletion.
    if (mGeneration != gl::Generation()) {
        mMsFbo = mMsColor = mMsDepth = mFbo = mColor = mDepth = 0;
        mBuiltW = mBuiltH = 0;
    }
    // Either framebuffer counts as built, because a multisampled target may not have its resolved
    // one yet.
    if ((mFbo || mMsFbo) && mBuiltW == mWidth && mBuiltH == mHeight) return;
    Release();
    // Set after Release, which compares the old value to decide whether it may delete.
    mGeneration = gl::Generation();
    mBuiltW = mWidth;
    mBuiltH = mHeight;

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 4 where the driver allows 2 gives 2; a result of 0 or 1 takes the plain path
    // below.
    mActualSamples = std::min(mSamples, int(maxSamples));
    if (mActualSamples > 1) {
        glGenFramebuffers(1, &mMsFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, mMsFbo);
        glGenRenderbuffers(1, &mMsColor);
        glBindRenderbuffer(GL_RENDERBUFFER, mMsColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, mActualSamples, GL_RGBA8, mWidth,
                                         mHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mMsColor);
        if (mWithDepth) {
            glGenRenderbuffers(1, &mMsDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, mMsDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, mActualSamples, GL_DEPTH24_STENCIL8,
                                             mWidth, mHeight);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      mMsDepth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Warn("RenderTexture: {}x MSAA target incomplete; drawing without multisampling",
                      mActualSamples);
            // With mMsFbo back at zero, the check below builds a plain target instead, with its
            // own depth if wanted.
            glDeleteFramebuffers(1, &mMsFbo);
            GLuint rbs[2] = {mMsColor, mMsDepth};
            glDeleteRenderbuffers(2, rbs);
            mMsFbo = mMsColor = mMsDepth = 0;
            mActualSamples = 0;
        }
    }
    // Without samples the resolved target is the one drawn into.
    if (!mMsFbo) EnsureResolved();
}

// Expects Ensure to have run first, as mMsFbo decides whether depth is attached here. Building
// changes the framebuffer and texture bindings, so callers bind what they need afterwards.
void RenderTexture::EnsureResolved() {
    if (mBackBuffer || mFbo) return;
    glGenTextures(1, &mColor);
    glBindTexture(GL_TEXTURE_2D, mColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, mWidth, mHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &mFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mColor, 0);
    // With multisampling, depth testing happens in the multisampled framebuffer, and the resolved
    // one receives colour only.
    if (!mMsFbo && mWithDepth) {
        glGenRenderbuffers(1, &mDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, mDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, mWidth, mHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  mDepth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("RenderTexture: {}x{} target incomplete", mWidth, mHeight);
}

void RenderTexture::BindForDrawing() {
    if (mBackBuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, mWidth, mHeight);
        return;
    }
    Ensure();
    glBindFramebuffer(GL_FRAMEBUFFER, mMsFbo ? mMsFbo : mFbo);
    glViewport(0, 0, mWidth, mHeight);
}

void RenderTexture::BlitToWindow(int width, int height) {
    if (mBackBuffer) return;
    Ensure();
    // Desktop GL resolves samples into a window of the same size in one blit; GLES asks for
    // the same formats on both sides, which a window need not have.
    if (mMsFbo && !gl::IsGles() && width == mWidth && height == mHeight) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mMsFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, mWidth, mHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        return;
    }
    // A multisampled blit cannot scale, so samples are resolved at the target's own size first and
    // the plain copy is then stretched with linear filtering.
    Resolve();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, mWidth, mHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

void RenderTexture::Resolve() {
    if (mBackBuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);  // reads come from the back buffer, before the swap
        return;
    }
    Ensure();
    EnsureResolved();
    if (mMsFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mMsFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mFbo);
        glBlitFramebuffer(0, 0, mWidth, mHeight, 0, 0, mWidth, mHeight, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    // The blit left the read and draw bindings on different framebuffers; this points both at the
    // resolved one.
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
}

unsigned RenderTexture::ColorTexture() {
    Ensure();
    EnsureResolved();
    return mColor;
}

unsigned RenderTexture::ResolvedFramebuffer() {
    Ensure();
    EnsureResolved();
    return mFbo;
}

}  // namespace eng
