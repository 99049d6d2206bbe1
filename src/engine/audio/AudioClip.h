#pragma once
// A decoded sound: 16-bit PCM samples, interleaved by channel. Loaded by path through
// Resources::Load<AudioClip>("Audio/bomm01") from a .wav (PCM 8/16/24/32-bit or float) or
// .ogg (Vorbis) file and decoded once per load; the cache shares it between sources.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"

namespace eng {

class AudioClip {
public:
    // Builds a clip from samples already in memory (tools, tests, synthesised sounds).
    AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The resource path it was loaded by (or the name given).
    const std::string& Name() const { return mName; }
    int Channels() const { return mChannels; }
    int Frequency() const { return mFrequency; }
    // Sample frames (one sample per channel each).
    size_t FrameCount() const { return mChannels > 0 ? mSamples.size() / size_t(mChannels) : 0; }
    // Duration in seconds.
    float Length() const {
        return mFrequency > 0 ? float(double(FrameCount()) / mFrequency) : 0.0f;
    }
    std::span<const int16_t> Samples() const { return mSamples; }

    // Decoders; nullptr and a log line naming `label` when the data is not a sound they read.
    static std::shared_ptr<AudioClip> DecodeWav(std::span<const uint8_t> bytes,
                                                const std::string& label);
    static std::shared_ptr<AudioClip> DecodeOgg(std::span<const uint8_t> bytes,
                                                const std::string& label);

    // Resource hooks.
    static std::vector<std::string> Extensions() { return {".wav", ".ogg"}; }
    static constexpr bool LOADS_OFF_THREAD = true;
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file,
                                               const std::string& path);

private:
    std::string mName;
    int mChannels = 0;
    int mFrequency = 0;
    std::vector<int16_t> mSamples;
};

// A field holding an audio clip by resource path; loads on first Get().
class AudioClipRef : public ResourceRefBase {
public:
    AudioClipRef() = default;
    explicit AudioClipRef(std::string path) { SetPath(std::move(path)); }

    void SetPath(std::string path) override;
    // Points at a clip made in code; Path() becomes its name.
    void Set(std::shared_ptr<AudioClip> clip);
    const char* KindName() const override { return "audio clip"; }

    // The clip, or nullptr when the path is empty or names no sound (logged once).
    const std::shared_ptr<AudioClip>& Get() const;

private:
    mutable std::shared_ptr<AudioClip> mClip;
    mutable bool mTried = false;
};

}  // namespace eng
