/*
 * Turns WAV and Ogg Vorbis bytes into interleaved 16-bit samples, and resolves clip references
 * when they are first used. LoadFile reads the whole file and picks a decoder by extension; the
 * decoder checks the layout before it builds a clip, and answers failure with a log line and
 * nullptr. AudioClipRef remembers the outcome of its first lookup, a failed one included, until
 * its path or clip is changed.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <vorbis/vorbisfile.h>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"

namespace eng {

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples)
    : mName(std::move(name)),
      mChannels(channels),
      mFrequency(frequency),
      mSamples(std::move(samples)) {}

namespace {

// Put together byte by byte because WAV numbers are little-endian and a chunk may start at any
// address. The caller makes sure that four bytes can be read.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Scaling by 32767 keeps both ends in range: 1.0 gives 32767, -1.0 gives -32767, and 0.5 gives
// 16383.5, rounded to 16384.
int16_t FloatToS16(float f) {
    if (!(f == f)) return 0;  // NaN
    f = std::clamp(f, -1.0f, 1.0f);
    return int16_t(std::lround(f * 32767.0f));
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::DecodeWav(std::span<const uint8_t> b,
                                                const std::string& label) {
    // The RIFF size in bytes 4 to 7 is not looked at; the walk below goes by the bytes really
    // present.
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        Log::Error("Audio clip '{}': not a RIFF/WAVE file", label);
        return nullptr;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // A chunk is a 4-byte id, a 4-byte size and its body. Requiring the 8 header bytes also keeps
    // avail from wrapping below zero.
    while (pos + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + pos;
        size_t size = U32(chunk + 4);
        size_t avail = b.size() - pos - 8;
        // The last plain field, bits, ends at chunk + 24, which is the header plus 16 body bytes,
        // hence the least size accepted.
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
        // A body of 5 bytes moves on by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!format || !data) {
        Log::Error("Audio clip '{}': WAV file without {} chunk", label,
                   format ? "a data" : "an fmt");
        return nullptr;
    }
    bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == 3 && (bits == 32 || bits == 64);
    // These limits also guard the arithmetic below: bytesPer and channels cannot be zero as
    // divisors, and a rate too large for int turns negative and fails the lower bound.
    if (!(pcm || flt) || channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
        Log::Error(
            "Audio clip '{}': unsupported WAV encoding (format {}, {} bits, {} channels, {} Hz)",
            label, format, bits, channels, rate);
        return nullptr;
    }
    size_t bytesPer = size_t(bits / 8);
    // Cuts to whole samples, then to whole frames: 103 bytes of 16-bit stereo hold 51 samples, of
    // which 50 are kept as 25 frames.
    size_t count = dataSize / bytesPer;
    count -= count % size_t(channels);
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = data + i * bytesPer;
        if (pcm) {
            switch (bits) {
                case 8:
                    // 8-bit WAV is unsigned around 128: 128 becomes 0, 0 becomes -32768 and 255
                    // becomes 32512.
                    out[i] = int16_t((int(s[0]) - 128) << 8);
                    break;
                case 16:
                    out[i] = int16_t(U16(s));
                    break;
                case 24:
                    // Keeps the upper two of three bytes; the lowest is dropped without rounding.
                    // The 32-bit case does the same with its lower two.
                    out[i] = int16_t(s[1] | s[2] << 8);
                    break;
                default:
                    out[i] = int16_t(U16(s + 2));
                    break;
            }
        } else if (bits == 32) {
            float f;
            // Copied rather than cast, as the sample may not be aligned for a float.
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

namespace {
// libvorbisfile reads through these from the bytes in memory.
struct OggSource {
    // Borrowed from the caller, so the bytes must outlive the decoder that reads them.
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};
// Follows fread: returns the number of whole items copied, 0 at the end. pos never passes the
// size, so the subtraction cannot wrap.
size_t OggRead(void* out, size_t size, size_t count, void* source) {
    auto* s = static_cast<OggSource*>(source);
    if (size == 0) return 0;
    size_t n = std::min(count, (s->bytes.size() - s->pos) / size);
    if (n == 0) return 0;  // an empty clip has no data pointer to copy from
    std::memcpy(out, s->bytes.data() + s->pos, n * size);
    s->pos += n * size;
    return n;
}
// A clip is held decoded in memory: past this it is no sound effect or music loop of ours
// (a few kilobytes of Vorbis can claim hours of silence).
constexpr size_t MAX_DECODED_SAMPLES = size_t(64) << 20;  // 128 MiB of 16-bit samples

// OV_HOLE has no case of its own, so a stream given up for its gaps is reported with the default
// text.
const char* OggError(long code) {
    switch (code) {
        case OV_EREAD:
            return "read error";
        case OV_ENOTVORBIS:
            return "not Vorbis data";
        case OV_EVERSION:
            return "unsupported Vorbis version";
        case OV_EBADHEADER:
            return "bad Vorbis header";
        case OV_EFAULT:
            return "decoder fault";
        case OV_EBADLINK:
            return "damaged stream";
        case OV_EINVAL:
            return "invalid stream";
        default:
            return "undecodable data";
    }
}
}  // namespace

// Opens the stream, checks its layout, then appends what ov_read delivers until it returns 0. An
// error on the way discards the samples decoded so far.
std::shared_ptr<AudioClip> AudioClip::DecodeOgg(std::span<const uint8_t> b,
                                                const std::string& label) {
    OggSource source{b, 0};
    OggVorbis_File vf;
    // Read as a stream, without seeking: a clip is decoded once from start to end, and the
    // library's scan of a seekable file leaks what it read when the file is broken.
    const ov_callbacks callbacks{OggRead, nullptr, nullptr, nullptr};
    int rc = ov_open_callbacks(&source, &vf, nullptr, 0, callbacks);
    if (rc != 0) {
        Log::Error("Audio clip '{}': not a readable Ogg Vorbis stream ({})", label, OggError(rc));
        return nullptr;
    }
    // Set up only once the open has succeeded; from here on, each return clears the decoder's
    // state.
    struct Closer {
        OggVorbis_File* vf;
        ~Closer() { ov_clear(vf); }
    } closer{&vf};
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->channels > 8 || info->rate < 1000 ||
        info->rate > 384000) {
        Log::Error("Audio clip '{}': unsupported Ogg Vorbis stream ({} channels, {} Hz)", label,
                   info ? info->channels : 0, info ? info->rate : 0);
        return nullptr;
    }
    // Copied out because info belongs to the decoder and can change when a chained stream moves to
    // its next part. The loop compares against these first values.
    const int channels = info->channels;
    const long rate = info->rate;
    std::vector<int16_t> samples;
    char buf[8192];
    int holes = 0;
    for (;;) {
        int link = -1;
        // got is a count of bytes, not samples: a full buffer of 8192 bytes is 4096 samples, or
        // 2048 stereo frames.
        long got = ov_read(&vf, buf, sizeof buf, /*bigendian=*/0, /*word=*/2, /*signed=*/1, &link);
        if (got == 0) break;
        // A gap in the data: decoding goes on after it, unless the stream is all gaps.
        if (got == OV_HOLE && ++holes < 1000) continue;
        // The 1000th gap ends up here too, since the line above no longer skips it.
        if (got < 0) {
            Log::Error("Audio clip '{}': Ogg Vorbis stream breaks off ({})", label, OggError(got));
            return nullptr;
        }
        // A chained stream may change its layout: one clip has one.
        const vorbis_info* now = ov_info(&vf, link);
        if (!now || now->channels != channels || now->rate != rate) {
            Log::Error("Audio clip '{}': Ogg Vorbis stream changes its channels or rate", label);
            return nullptr;
        }
        const size_t n = size_t(got) / sizeof(int16_t);
        // Tested before the vector grows. The limit of 67108864 samples is about 699 seconds of 48
        // kHz stereo.
        if (samples.size() + n > MAX_DECODED_SAMPLES) {
            Log::Error("Audio clip '{}': Ogg Vorbis stream decodes to more than {} MiB", label,
                       MAX_DECODED_SAMPLES * sizeof(int16_t) >> 20);
            return nullptr;
        }
        const size_t at = samples.size();
        samples.resize(at + n);
        std::memcpy(samples.data() + at, buf, n * sizeof(int16_t));
    }
    samples.resize(samples.size() - samples.size() % size_t(channels));
    // Still returned as a clip with no frames, not as nullptr; AudioDevice::Start ignores such a
    // clip.
    if (samples.empty()) Log::Warn("Audio clip '{}': Ogg Vorbis stream holds no sound", label);
    return std::make_shared<AudioClip>(label, channels, int(rate), std::move(samples));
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
    // Lower-cased so that ".OGG" also reaches the Vorbis decoder. Any other extension goes to
    // DecodeWav, whose header check turns away what is not WAV.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".ogg" ? DecodeOgg(bytes, path) : DecodeWav(bytes, path);
}

// ---- AudioClipRef -------------------------------------------------------------------------

void AudioClipRef::SetPath(std::string path) {
    // Setting the same path again keeps the cached outcome, so a clip that failed to load is not
    // looked up anew.
    if (path == mPath && (mTried || mClip)) return;
    ResourceRefBase::SetPath(std::move(path));
    mClip.reset();
    mTried = false;
}

void AudioClipRef::Set(std::shared_ptr<AudioClip> clip) {
    // The name has to be read before the move empties clip. Marking the reference as tried then
    // stops Get from loading that name as a path; a null clip leaves an empty path and Get returns
    // nullptr.
    mPath = clip ? clip->Name() : std::string();
    mClip = std::move(clip);
    mTried = true;
}

const std::shared_ptr<AudioClip>& AudioClipRef::Get() const {
    if (!mTried) {
        // Set before the load, so a failure is remembered as well.
        mTried = true;
        if (!mPath.empty()) mClip = Resources::Load<AudioClip>(mPath);
    }
    return mClip;
}

}  // namespace eng
