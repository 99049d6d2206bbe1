/*
 * Turns WAV or Ogg Vorbis bytes into interleaved 16-bit samples and lets a field load such a clip
 * lazily by path. Loading reads the whole file, picks a decoder by extension and hands the samples
 * to a new clip; a failure is logged and gives nullptr. The reference type remembers that it has
 * tried, so a missing sound is neither looked up nor logged again until its path changes.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"

namespace eng {

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples)
    : mName(std::move(name)),
      mChannels(channels),
      mFrequency(frequency),
      mSamples(std::move(samples)) {}

namespace {

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

int16_t FloatToS16(float f) {
    if (!(f == f)) return 0;  // NaN
    f = std::clamp(f, -1.0f, 1.0f);
    // Scaling by 32767 keeps +1.0 within int16_t; -1.0 becomes -32767.
    return int16_t(std::lround(f * 32767.0f));
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::DecodeWav(std::span<const uint8_t> b,
                                                const std::string& label) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        Log::Error("Audio clip '{}': not a RIFF/WAVE file", label);
        return nullptr;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // Eight bytes must remain for the chunk's tag and size, which also keeps the subtraction for
    // avail from wrapping below zero.
    while (pos + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + pos;
        size_t size = U32(chunk + 4);
        size_t avail = b.size() - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && size <= avail) {
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = int(U32(chunk + 12));
            bits = U16(chunk + 22);
            if (format == 0xFFFE && size >= 40)
                format = U16(chunk + 8 + 24);  // extensible: sub-format GUID
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = std::min(size, avail);  // a truncated file keeps what it has
        }
        // A chunk with a 5-byte body advances pos by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!format || !data) {
        Log::Error("Audio clip '{}': WAV file without {} chunk", label,
                   format ? "a data" : "an fmt");
        return nullptr;
    }
    bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == 3 && (bits == 32 || bits == 64);
    if (!(pcm || flt) || channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
        Log::Error(
            "Audio clip '{}': unsupported WAV encoding (format {}, {} bits, {} channels, {} Hz)",
            label, format, bits, channels, rate);
        return nullptr;
    }
    size_t bytesPer = size_t(bits / 8);
    size_t count = dataSize / bytesPer;
    // Drops an incomplete last frame: 7 stereo samples become 6, so that every frame has a sample
    // for each channel.
    count -= count % size_t(channels);
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = data + i * bytesPer;
        if (pcm) {
            switch (bits) {
                case 8:
                    // 8-bit WAV is unsigned with silence at 128: 0 becomes -32768, 128 becomes 0
                    // and 255 becomes 32512.
                    out[i] = int16_t((int(s[0]) - 128) << 8);
                    break;
                case 16:
                    out[i] = int16_t(U16(s));
                    break;
                case 24:
                    // Little-endian, so the top two of the three bytes are kept and the lowest is
                    // dropped; the 32-bit case likewise keeps its upper half.
                    out[i] = int16_t(s[1] | s[2] << 8);
                    break;
                default:
                    out[i] = int16_t(U16(s + 2));
                    break;
            }
        } else if (bits == 32) {
            float f;
            // Copied rather than read through a float pointer, because the sample data need not be
            // aligned.
            std::memcpy(&f, s, 4);
            out[i] = FloatToS16(f);
        } else {
            double d;
            std::memcpy(&d, s, 8);
            out[i] = FloatToS16(float(d));
        }
    }
    return std::make_shared<AudioClip>(label, channels, rate, std::move(out));
}

std::shared_ptr<AudioClip> AudioClip::DecodeOgg(std::span<const uint8_t> b,
                                                const std::string& label) {
    int channels = 0, rate = 0;
    short* output = nullptr;
    // The result counts frames, not samples, hence the multiplication by channels below. The
    // library allocates output with malloc and leaves it to the caller to free.
    int frames = stb_vorbis_decode_memory(b.data(), int(b.size()), &channels, &rate, &output);
    if (frames < 0 || !output || channels < 1) {
        if (output) std::free(output);
        Log::Error("Audio clip '{}': not a readable Ogg Vorbis stream", label);
        return nullptr;
    }
    std::vector<int16_t> samples(output, output + size_t(frames) * size_t(channels));
    std::free(output);
    return std::make_shared<AudioClip>(label, channels, rate, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file,
                                               const std::string& path) {
    auto data = Resources::ReadFile(file);
    if (!data) {
        Log::Error("Audio clip '{}': cannot read {}", path, file.string());
        return nullptr;
    }
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data->data()), data->size());
    auto ext = file.extension().string();
    // Taking unsigned char matters: tolower is undefined for negative char values other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".ogg" ? DecodeOgg(bytes, path) : DecodeWav(bytes, path);
}

// ---- AudioClipRef -------------------------------------------------------------------------

void AudioClipRef::SetPath(std::string path) {
    // Setting the same path again keeps the earlier result, even a failed one; a new path clears
    // both the clip and the tried flag.
    if (path == mPath && (mTried || mClip)) return;
    ResourceRefBase::SetPath(std::move(path));
    mClip.reset();
    mTried = false;
}

void AudioClipRef::Set(std::shared_ptr<AudioClip> clip) {
    mPath = clip ? clip->Name() : std::string();
    mClip = std::move(clip);
    // Marks the lookup as done, so Get() returns this clip instead of trying to load a resource by
    // its name.
    mTried = true;
}

const std::shared_ptr<AudioClip>& AudioClipRef::Get() const {
    if (!mTried) {
        // Set before loading, so a failure also counts as the one attempt and later calls return
        // the empty pointer.
        mTried = true;
        if (!mPath.empty()) mClip = Resources::Load<AudioClip>(mPath);
    }
    return mClip;
}

}  // namespace eng
