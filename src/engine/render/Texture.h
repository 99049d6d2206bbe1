#pragma once
// Texture2D: an image the renderer can sample, with its pixels kept on the CPU side so that
// captures can be read, encoded and saved. Rows are stored top row first (as images are
// written); texture coordinate v = 0 is the top of the image.
//
// A texture with `keepPixels` off frees its CPU pixels once uploaded (a copy only the
// renderer samples); any read or edit after that first reads the GPU copy back (and keeps it
// until the next upload), so callers see the same pixels either way.
//
// A texture made without GL (the null renderer, tests) works fully on the CPU; it is
// uploaded the first time a GL renderer draws it, and again after Apply().

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class TextureFormat { R8, RGB8, RGBA8 };
enum class TextureWrap { Clamp, Repeat };
enum class TextureFilter { Nearest, Linear };

class Texture2D {
public:
    Texture2D() = default;
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA8);
    ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    TextureFormat Format() const { return mFormat; }
    static int BytesPerPixel(TextureFormat f) {
        return f == TextureFormat::R8 ? 1 : f == TextureFormat::RGB8 ? 3 : 4;
    }
    int Channels() const { return BytesPerPixel(mFormat); }

    // Raw pixels, row-major, top row first, tightly packed.
    const std::vector<uint8_t>& Pixels() const {
        EnsureCpuPixels();
        return mPixels;
    }
    std::vector<uint8_t>& MutablePixels() {
        EnsureCpuPixels();
        mDirty = true;
        return mPixels;
    }
    // Replaces size, format and pixels (zeroed); the old GPU copy is dropped.
    void Reinitialize(int width, int height, TextureFormat format);
    void SetPixels(const uint8_t* data, size_t size);
    // Resizes to `width` x `height` and sends `data` (all of it, tightly packed) straight to
    // the GPU copy without a CPU copy, as if `keepPixels` were off. Needs a current context;
    // without one it is Reinitialize and SetPixels.
    void UploadPixels(int width, int height, TextureFormat format, const uint8_t* data);
    void Fill(const glm::vec4& rgba);
    // Colour at pixel (x, y from the top-left), 0..1 per channel (missing channels: 1).
    glm::vec4 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const glm::vec4& rgba);
    // Marks the CPU pixels as changed; the GPU copy is refreshed before the next draw.
    void Apply() { mDirty = true; }
    // Frees pixels and the GPU copy; the texture reads as 0 x 0 afterwards.
    void Destroy();
    bool IsDestroyed() const { return mWidth == 0; }

    TextureWrap wrap = TextureWrap::Clamp;
    TextureFilter filter = TextureFilter::Linear;
    bool mipmaps = false;
    // Off: the CPU pixels are freed after each upload and read back from the GPU on demand.
    bool keepPixels = true;
    std::string name;

    // ---- PNG (and JPEG/other formats stb reads) ----------------------------------------
    // PNG bytes of the whole texture; empty for a destroyed texture.
    std::vector<uint8_t> EncodePng() const;
    bool SavePng(const std::filesystem::path& file) const;
    // Decodes into this texture (resizing it); keeps 3 or 4 channels as the image has them
    // unless `forceRgba`. False (texture unchanged) when the bytes are no image.
    bool LoadImage(const uint8_t* data, size_t size, bool forceRgba = false);
    // Whether the bytes are a picture LoadImage reads: PNG or JPEG (the image library knows
    // more formats, none of which the game ships or receives), at most MAX_IMAGE_SIDE
    // pixels a side and MAX_IMAGE_PIXELS in all. `why` says what is wrong.
    static constexpr int MAX_IMAGE_SIDE = 8192;
    static constexpr long MAX_IMAGE_PIXELS = 4096L * 4096L;
    static bool IsReadableImage(const uint8_t* data, size_t size, std::string* why = nullptr);
    static std::shared_ptr<Texture2D> Decode(const std::vector<uint8_t>& bytes);
    static std::shared_ptr<Texture2D> LoadFromFile(const std::filesystem::path& file);

    // Resource hooks: Resources::Load<Texture2D>("Textures/wood").
    static std::vector<std::string> Extensions() {
        return {".png", ".jpg", ".jpeg", ".tga", ".bmp"};
    }
    static constexpr bool LOADS_OFF_THREAD = true;
    static std::shared_ptr<Texture2D> LoadFile(const std::filesystem::path& file,
                                               const std::string& path);
    // File texture or a registered one; nullptr (logged) when missing.
    static std::shared_ptr<Texture2D> Find(const std::string& path);
    // Gives a texture made in code a path ("Runtime/Texture2D/<n>") that Find resolves.
    static std::string Register(const std::shared_ptr<Texture2D>& t);
    const std::string& ResourcePath() const { return mPath; }
    static constexpr const char* KIND_NAME = "Texture2D";

    // ---- GPU (renderer only) -------------------------------------------------------------
    // The GL texture name, uploading first if needed. Needs a current context.
    unsigned GlTexture();
    // Counts changes of the GPU copy (uploads, adopted content): whoever keeps a picture drawn
    // with this texture can tell it is stale.
    uint32_t ContentVersion() const { return mContentVersion; }
    // Adopts GL-rendered content: the GPU copy is authoritative until the next Apply().
    void MarkGpuCurrent() {
        mDirty = false;
        ++mContentVersion;
    }
    // True when the pixels live only on the GPU (`keepPixels` off, uploaded).
    bool PixelsOnGpuOnly() const { return mCpuDropped; }
    // True when the pixels were dropped after upload and that GPU copy went with its
    // context: the owner should SetPixels again before the next draw.
    bool PixelsLost() const;

private:
    void ReleaseGpu();
    // Brings dropped pixels back from the GPU copy (zeros, logged, when it is gone).
    void EnsureCpuPixels() const;

    std::string mPath;
    int mWidth = 0, mHeight = 0;
    TextureFormat mFormat = TextureFormat::RGBA8;
    mutable std::vector<uint8_t> mPixels;
    mutable bool mCpuDropped = false;
    const uint8_t* mUploadSource = nullptr;  // UploadPixels: what GlTexture sends instead
    bool mDirty = true;
    unsigned mGlName = 0;
    uint32_t mGlGeneration = 0;
    uint32_t mContentVersion = 0;
    int mGlWidth = 0, mGlHeight = 0;
    TextureFormat mGlFormat = TextureFormat::RGBA8;
};

}  // namespace eng
