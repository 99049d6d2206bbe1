/*
 * Keeps an image in up to two copies, bytes in mPixels and a GL texture, and moves data between
 * them on demand. Edits touch the bytes and set mDirty; GlTexture uploads when it next runs and
 * clears the flag. When the bytes are freed after an upload, mCpuDropped marks the GPU copy as the
 * only one, and EnsureCpuPixels must run before anything touches mPixels. GL names are tied to a
 * context generation, so a name from a lost context is forgotten rather than used. Decoding and
 * file loading make no GL calls; those wait for the first GlTexture.
 */
#include "engine/render/Texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/render/Gl.h"
#include "engine/render/RuntimeAssets.h"

namespace eng {

Texture2D::Texture2D(int width, int height, TextureFormat format) {
    Reinitialize(width, height, format);
}

Texture2D::~Texture2D() {
    ReleaseGpu();
}

// Negative sizes become 0. An existing GL name is kept, and the dirty flag makes the next
// GlTexture refill it. Clearing mCpuDropped stops a later read from fetching the old picture over
// the new zeros.
void Texture2D::Reinitialize(int width, int height, TextureFormat format) {
    mWidth = std::max(0, width);
    mHeight = std::max(0, height);
    mFormat = format;
    mPixels.assign(size_t(mWidth) * mHeight * Channels(), 0);
    mCpuDropped = false;
    mDirty = true;
}

void Texture2D::SetPixels(const uint8_t* data, size_t size) {
    size_t full = size_t(mWidth) * mHeight * Channels();
    if (mCpuDropped && size >= full) {
        mPixels.assign(full, 0);  // all of it is replaced: nothing to read back
        mCpuDropped = false;
    }
    // A shorter buffer replaces only the leading bytes, so the rest has to be brought back first.
    // Bytes past the image's size are ignored.
    EnsureCpuPixels();
    size_t n = std::min(size, mPixels.size());
    std::memcpy(mPixels.data(), data, n);
    mDirty = true;
}

void Texture2D::Fill(const glm::vec4& rgba) {
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x) SetPixel(x, y, rgba);
}

glm::vec4 Texture2D::GetPixel(int x, int y) const {
    // Outside the image reads as transparent black, and writes there are ignored, so callers may
    // run over the edges.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return glm::vec4(0);
    EnsureCpuPixels();
    const uint8_t* p = &mPixels[(size_t(y) * mWidth + x) * Channels()];
    switch (mFormat) {
        // Grey repeated with alpha 1, whereas a shader sampling the same texture gets white with
        // this value in alpha.
        case TextureFormat::R8:
            return {p[0] / 255.f, p[0] / 255.f, p[0] / 255.f, 1.f};
        case TextureFormat::RGB8:
            return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1.f};
        case TextureFormat::RGBA8:
            return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
    }
    return glm::vec4(0);
}

void Texture2D::SetPixel(int x, int y, const glm::vec4& rgba) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    EnsureCpuPixels();
    uint8_t* p = &mPixels[(size_t(y) * mWidth + x) * Channels()];
    mDirty = true;
    // Adding 0.5 rounds to the nearest level: 0.5 becomes 127.5 + 0.5 = 128.
    auto b = [](float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    if (mFormat == TextureFormat::R8) {
        // One channel has to serve both coverage and grey: alpha wins when below 1, so (1, 1, 1,
        // 0.25) stores 64, while an opaque (0.5, 0.5, 0.5, 1) stores 128.
        p[0] = b(rgba.a < 1.f ? rgba.a : rgba.r);
        return;
    }
    p[0] = b(rgba.r);
    p[1] = b(rgba.g);
    p[2] = b(rgba.b);
    if (mFormat == TextureFormat::RGBA8) p[3] = b(rgba.a);
}

// Width 0 is what IsDestroyed tests. With mCpuDropped cleared, later reads find an empty buffer
// and do not try a readback.
void Texture2D::Destroy() {
    ReleaseGpu();
    mPixels.clear();
    mPixels.shrink_to_fit();
    mCpuDropped = false;
    mWidth = mHeight = 0;
}

std::vector<uint8_t> Texture2D::EncodePng() const {
    std::vector<uint8_t> out;
    if (IsDestroyed()) return out;
    EnsureCpuPixels();
    auto sink = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        auto* d = static_cast<uint8_t*>(data);
        v->insert(v->end(), d, d + size);
    };
    stbi_write_png_to_func(sink, &out, mWidth, mHeight, Channels(), mPixels.data(),
                           mWidth * Channels());
    return out;
}

bool Texture2D::SavePng(const std::filesystem::path& file) const {
    auto bytes = EncodePng();
    // Checked before the file is opened, so a failed encode does not truncate an existing file.
    if (bytes.empty()) return false;
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) {
        Log::Error("Texture: cannot write {}", file.string());
        return false;
    }
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

// Judges by signature and header alone, without decoding, so an oversized picture is turned down
// before memory is taken for its pixels.
bool Texture2D::IsReadableImage(const uint8_t* data, size_t size, std::string* why) {
    auto fail = [why](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    static const uint8_t PNG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static const uint8_t JPEG[3] = {0xFF, 0xD8, 0xFF};
    const bool png = size >= sizeof PNG && std::memcmp(data, PNG, sizeof PNG) == 0;
    const bool jpeg = size >= sizeof JPEG && std::memcmp(data, JPEG, sizeof JPEG) == 0;
    if (!png && !jpeg) return fail("not a PNG or JPEG image");
    // The image library takes its length as an int.
    if (size > size_t(INT32_MAX)) return fail("too large a file");
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(data, int(size), &w, &h, &n))
        return fail(std::string("unreadable image header: ") + stbi_failure_reason());
    // The sides are tested first, which keeps the product within 8192 * 8192 and so within a
    // 32-bit long. 8192x2048 is exactly the pixel limit and passes; 8192x2049 does not.
    if (w < 1 || h < 1 || w > MAX_IMAGE_SIDE || h > MAX_IMAGE_SIDE ||
        long(w) * long(h) > MAX_IMAGE_PIXELS)
        return fail("an image of " + std::to_string(w) + "x" + std::to_string(h) +
                    " pixels, past what the game draws");
    return true;
}

bool Texture2D::LoadImage(const uint8_t* data, size_t size, bool forceRgba) {
    if (!IsReadableImage(data, size)) return false;
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(data, int(size), &w, &h, &n)) return false;
    // Channel counts of 2 (grey with alpha) and 4 keep their alpha as RGBA8; 1 and 3 become RGB8.
    int want = forceRgba ? 4 : (n == 4 || n == 2) ? 4 : 3;
    stbi_uc* px = stbi_load_from_memory(data, int(size), &w, &h, &n, want);
    if (!px) return false;
    // Reached only after a successful decode, so a failure leaves the old picture in place. The
    // new buffer has exactly the decoded size, w * h * want.
    Reinitialize(w, h, want == 4 ? TextureFormat::RGBA8 : TextureFormat::RGB8);
    std::memcpy(mPixels.data(), px, mPixels.size());
    stbi_image_free(px);
    return true;
}

std::shared_ptr<Texture2D> Texture2D::Decode(const std::vector<uint8_t>& bytes) {
    auto t = std::make_shared<Texture2D>();
    if (bytes.empty() || !t->LoadImage(bytes.data(), bytes.size())) return nullptr;
    return t;
}

std::shared_ptr<Texture2D> Texture2D::LoadFromFile(const std::filesystem::path& file) {
    auto data = Resources::ReadFile(file);
    if (!data) return nullptr;
    std::vector<uint8_t> bytes(data->begin(), data->end());
    auto t = Decode(bytes);
    if (!t)
        Log::Warn("Texture: {} is not an image this build can read", file.string());
    else
        t->name = file.stem().string();
    return t;
}

std::shared_ptr<Texture2D> Texture2D::LoadFile(const std::filesystem::path& file,
                                               const std::string& path) {
    auto t = LoadFromFile(file);
    if (t) {
        // Replaces the bare file stem set by LoadFromFile with the full resource path. Setting
        // mPath also makes Register return this path instead of adding a runtime one.
        t->name = path;
        t->mPath = path;
        t->mipmaps = true;
    }
    return t;
}

std::shared_ptr<Texture2D> Texture2D::Find(const std::string& path) {
    if (path.empty()) return nullptr;
    if (RuntimeAssets<Texture2D>::IsRuntimePath(path)) {
        auto t = RuntimeAssets<Texture2D>::Get(path);
        if (!t) Log::Warn("Texture: '{}' was made in code and no longer exists", path);
        return t;
    }
    return Resources::Load<Texture2D>(path);
}

std::string Texture2D::Register(const std::shared_ptr<Texture2D>& t) {
    if (!t) return {};
    // Registering twice gives the same path, as does registering a texture that came from a
    // resource file.
    if (t->mPath.empty()) t->mPath = RuntimeAssets<Texture2D>::Add(t, KIND_NAME);
    return t->mPath;
}

void Texture2D::ReleaseGpu() {
    // After a context loss the same number may name someone else's texture, so only a name from
    // the current generation is deleted.
    if (mGlName && mGlGeneration == gl::Generation() && gl::ContextAlive())
        glDeleteTextures(1, &mGlName);
    mGlName = 0;
    mDirty = true;
}

// Lends `data` to GlTexture through mUploadSource for the length of one call, so the buffer need
// not outlive it. The bytes end up on the GPU only, whatever `keepPixels` says.
void Texture2D::UploadPixels(int width, int height, TextureFormat format, const uint8_t* data) {
    if (!gl::ContextAlive() || width <= 0 || height <= 0) {
        Reinitialize(width, height, format);
        SetPixels(data, mPixels.size());
        return;
    }
    mWidth = width;
    mHeight = height;
    mFormat = format;
    mPixels.clear();
    mPixels.shrink_to_fit();
    // Otherwise GlTexture could try to bring back the old picture, which is about to be replaced.
    mCpuDropped = false;
    mDirty = true;
    mUploadSource = data;
    GlTexture();
    mUploadSource = nullptr;
    mCpuDropped = true;
}

bool Texture2D::PixelsLost() const {
    return mCpuDropped && (!mGlName || mGlGeneration != gl::Generation());
}

// Const because readers call it; the members it fills are mutable. Needs the context current on
// this thread when the pixels are on the GPU only.
void Texture2D::EnsureCpuPixels() const {
    if (!mCpuDropped) return;
    bool gone = PixelsLost() || !gl::ContextAlive();
    mCpuDropped = false;
    // Sized and zeroed before the readback, so every failure below still leaves a buffer that
    // indexing code can use.
    mPixels.assign(size_t(mWidth) * mHeight * Channels(), 0);
    if (gone) {
        Log::Warn("Texture '{}': its pixels were on the GPU only and that copy is gone", name);
        return;
    }
    // Through a framebuffer and RGBA reads: the one readback every GL and GLES driver has.
    GLint prevRead = 0;
    // The caller may be in the middle of rendering, so its read framebuffer is put back
    // afterwards.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mGlName, 0);
    bool ok = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    std::vector<uint8_t> rgba;
    if (ok) {
        rgba.resize(size_t(mWidth) * mHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(prevRead));
    glDeleteFramebuffers(1, &fbo);
    if (!ok) {
        Log::Warn("Texture '{}': cannot read its GPU copy back", name);
        return;
    }
    // Rows were uploaded top first, so GPU row 0 is the top row: no flip.
    int c = Channels();
    // Keeps the first c of every 4 bytes: red alone for R8, whose swizzle affects sampling but not
    // framebuffer reads.
    for (size_t i = 0, n = size_t(mWidth) * mHeight; i < n; ++i)
        for (int k = 0; k < c; ++k) mPixels[i * size_t(c) + size_t(k)] = rgba[i * 4 + size_t(k)];
}

// Returns early when nothing changed, so the texture is not necessarily bound afterwards. Wrap,
// filter and mipmap settings are sent only along with an upload; changing them later needs
// Apply().
unsigned Texture2D::GlTexture() {
    if (mGlName && mGlGeneration != gl::Generation()) {
        mGlName = 0;  // belonged to a context that is gone
        mDirty = true;
    }
    if (mCpuDropped && !mGlName) EnsureCpuPixels();  // lost with its context: zeros, logged
    if (!mGlName) {
        glGenTextures(1, &mGlName);
        mGlGeneration = gl::Generation();
        // A fresh name has no storage yet; an impossible width forces the glTexImage2D path below.
        mGlWidth = -1;
    }
    if (!mDirty || IsDestroyed()) return mGlName;
    if (mCpuDropped && !mUploadSource)
        EnsureCpuPixels();  // Apply() alone: re-send what the GPU has
    glBindTexture(GL_TEXTURE_2D, mGlName);
    // Rows are tightly packed: a 5-pixel RGB8 row is 15 bytes, where GL's default alignment of 4
    // would step 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const uint8_t* px = mUploadSource ? mUploadSource : mPixels.data();
    GLenum fmt = mFormat == TextureFormat::R8     ? GL_RED
                 : mFormat == TextureFormat::RGB8 ? GL_RGB
                                                  : GL_RGBA;
    GLenum ifmt = mFormat == TextureFormat::R8     ? GL_R8
                  : mFormat == TextureFormat::RGB8 ? GL_RGB8
                                                   : GL_RGBA8;
    // Storage is allocated again only when size or format changes; otherwise the existing storage
    // is overwritten.
    if (mGlWidth != mWidth || mGlHeight != mHeight || mGlFormat != mFormat) {
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(ifmt), mWidth, mHeight, 0, fmt, GL_UNSIGNED_BYTE, px);
        mGlWidth = mWidth;
        mGlHeight = mHeight;
        mGlFormat = mFormat;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mWidth, mHeight, fmt, GL_UNSIGNED_BYTE, px);
    }
    ++mContentVersion;
    if (mFormat == TextureFormat::R8) {
        // Single-channel images (glyph atlases) read as white with coverage in alpha.
        GLint swz[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swz[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swz[1]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swz[2]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swz[3]);
    }
    GLint wrapMode = wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
    bool lin = filter == TextureFilter::Linear;
    // Has to follow the upload, since the smaller levels are computed from level 0.
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmaps ? (lin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST)
                            : (lin ? GL_LINEAR : GL_NEAREST));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, lin ? GL_LINEAR : GL_NEAREST);
    mDirty = false;
    // From here the GPU copy is the only one, until a read or edit brings the bytes back.
    if (!keepPixels) {
        mPixels.clear();
        mPixels.shrink_to_fit();
        mCpuDropped = true;
    }
    return mGlName;
}

}  // namespace eng
