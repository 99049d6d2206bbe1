/*
 * Checks that sound files become clips with the right samples, channels, rate and length, and that
 * unreadable input gives no clip or an empty one, plus a log line naming it. WAV input is
 * assembled in memory, so each case picks its own format. Ogg input is read from the test data
 * folder, then cut or damaged in memory. The decoders are called directly on bytes, except in the
 * last test, which loads through the resource cache and therefore sets the assets root and clears
 * the cache first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"

using namespace eng;

namespace {

// A RIFF/WAVE file with the given format tag and raw sample bytes.
std::vector<uint8_t> MakeWav(int format, int channels, int rate, int bits,
                             const std::vector<uint8_t>& data, bool extraChunk = false) {
    std::vector<uint8_t> out;
    // Pushing the low byte first gives RIFF's little-endian order on any host: 8000 (0x1F40)
    // becomes 40 1F 00 00.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    put32(0);  // patched below
    tag("WAVE");
    if (extraChunk) {  // an odd-sized chunk before fmt: readers must skip it with its pad byte
        tag("LIST");
        // The size says three although four bytes follow, since RIFF leaves the pad byte out of a
        // chunk's size. A reader that jumps by the size alone lands one byte short of "fmt ".
        put32(3);
        out.insert(out.end(), {'a', 'b', 'c', 0});
    }
    tag("fmt ");
    put32(16);
    put16(uint16_t(format));
    put16(uint16_t(channels));
    put32(uint32_t(rate));
    // Bytes per second, then bytes per frame: 16-bit stereo at 22050 Hz gives 88200 and 4.
    put32(uint32_t(rate * channels * bits / 8));
    put16(uint16_t(channels * bits / 8));
    put16(uint16_t(bits));
    tag("data");
    put32(uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // The RIFF size leaves out its own tag and size field, hence the 8. It is known once the last
    // chunk has been written.
    uint32_t riff = uint32_t(out.size() - 8);
    std::memcpy(out.data() + 4, &riff, 4);
    return out;
}

template <class T>
std::vector<uint8_t> Bytes(const std::vector<T>& v) {
    std::vector<uint8_t> b(v.size() * sizeof(T));
    std::memcpy(b.data(), v.data(), b.size());
    return b;
}

}  // namespace

TEST(AudioClipTest, DecodesWavSampleFormatsToSixteenBit) {
    struct Case {
        const char* name;
        int format, bits;
        std::vector<uint8_t> data;
        std::vector<int16_t> expect;
    };
    std::vector<float> floats = {0.0f, 0.5f, -1.0f, 2.0f};  // 2.0 clips
    // Eight-bit WAV is unsigned with silence at 128, so 255 becomes 127 << 8 and 0 becomes -32768.
    // A 24-bit sample keeps its upper two bytes: ff 10 00 is 0x0010ff and gives 0x10. Floats scale
    // by 32767, so 0.5 is 16383.5 and rounds to 16384, while -1.0 gives -32767.
    std::vector<Case> cases = {
        {"8-bit", 1, 8, {128, 255, 0, 192}, {0, 127 << 8, -32768, 64 << 8}},
        {"16-bit",
         1,
         16,
         Bytes(std::vector<int16_t>{0, 1000, -1000, 32767}),
         {0, 1000, -1000, 32767}},
        {"24-bit",
         1,
         24,
         {0, 0, 0, 0xff, 0x10, 0x00, 0x00, 0x00, 0x80, 0x00, 0xff, 0x7f},
         {0, 0x10, -32768, 32767}},
        {"float", 3, 32, Bytes(floats), {0, 16384, -32767, 32767}},
    };
    for (auto& c : cases) {
        auto wav = MakeWav(c.format, 1, 8000, c.bits, c.data, /*extraChunk=*/true);
        auto clip = AudioClip::DecodeWav(wav, c.name);
        ASSERT_TRUE(clip) << c.name;
        EXPECT_EQ(clip->Channels(), 1) << c.name;
        EXPECT_EQ(clip->Frequency(), 8000) << c.name;
        std::vector<int16_t> got(clip->Samples().begin(), clip->Samples().end());
        EXPECT_EQ(got, c.expect) << c.name;
    }
}

TEST(AudioClipTest, StereoLengthCountsFramesNotSamples) {
    // 44100 values make 22050 frames, one second at 22050 Hz. Counting values instead of frames
    // would report two seconds.
    std::vector<int16_t> samples(2 * 22050);  // one second of stereo
    auto clip = AudioClip::DecodeWav(MakeWav(1, 2, 22050, 16, Bytes(samples)), "stereo");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->FrameCount(), 22050u);
    EXPECT_FLOAT_EQ(clip->Length(), 1.0f);
}

TEST(AudioClipTest, BrokenFilesAreRejectedWithTheirName) {
    // One capture spans all the calls, so each input needs its own name; with a shared name an
    // earlier line could satisfy a later check.
    LogCapture log;
    std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e', '!', '!'};
    EXPECT_FALSE(AudioClip::DecodeWav(junk, "Audio/junk"));
    EXPECT_TRUE(log.Contains("Audio/junk"));
    // ADPCM (format 2) is not read.
    EXPECT_FALSE(AudioClip::DecodeWav(MakeWav(2, 1, 8000, 4, {1, 2, 3, 4}), "Audio/adpcm"));
    EXPECT_TRUE(log.Contains("Audio/adpcm"));
    EXPECT_FALSE(AudioClip::DecodeOgg(junk, "Audio/notogg"));
    EXPECT_TRUE(log.Contains("Audio/notogg"));
}

// Ogg Vorbis goes through libvorbisfile: what it refuses is logged with the clip's name and
// gives no clip; a damaged page costs its sound, not the process.
TEST(AudioClipTest, DamagedOggStreamsAreRefusedOrLoseOnlyTheirDamagedPart) {
    auto read = [](const char* name) {
        std::ifstream in(std::filesystem::path(CRUMBLE_TEST_DATA) / "Resources/Audio" / name,
                         std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    const auto tone = read("tone_half.ogg");
    // The cuts at 200 and 4400 and the damage up to byte 2599 index into this file. A missing file
    // reads as empty, and this assertion stops the test before anything runs past the end.
    ASSERT_GT(tone.size(), 4400u);
    auto cut = [&](size_t n) { return std::vector<uint8_t>(tone.begin(), tone.begin() + n); };
    auto damaged = tone;
    // XOR with a nonzero value changes each of the 100 bytes, whatever it held before.
    for (size_t i = 2500; i < 2600; ++i) damaged[i] ^= 0x5a;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* line;  // nullptr: decodes
    };
    const std::vector<Case> cases = {
        {"the fuzzer's broken file", read("broken_vorbis.ogg"), "not a readable Ogg Vorbis"},
        {"cut inside the headers", cut(200), "not a readable Ogg Vorbis"},
        {"damaged codebooks", damaged, "bad Vorbis header"},
        {"cut after the headers", cut(4400), "holds no sound"},
        {"empty", {}, "not a readable Ogg Vorbis"},
        {"whole", tone, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture per case keeps the previous case's line from satisfying this one.
        LogCapture log;
        auto clip = AudioClip::DecodeOgg(c.bytes, "Audio/case");
        if (!c.line) {
            ASSERT_TRUE(clip);
            // 11025 frames are half a second at the tone's 22050 Hz. An intact file must also
            // leave the log empty.
            EXPECT_EQ(clip->FrameCount(), 11025u);
            EXPECT_TRUE(log.Lines().empty());
            continue;
        }
        EXPECT_TRUE(log.Contains("Audio clip 'Audio/case'") && log.Contains(c.line))
            << (log.Lines().empty() ? "(no line)" : log.Lines().back());
        // Both outcomes are accepted for a bad stream: no clip at all, or a clip without frames.
        if (clip) {
            EXPECT_EQ(clip->FrameCount(), 0u);
        }
    }
}

TEST(AudioClipTest, LoadsOggAndWavByResourcePathOnce) {
    Engine engine;
    auto root = std::filesystem::temp_directory_path() / "crumble_audio_clip_test";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Resources/Audio");
    std::filesystem::copy_file(
        std::filesystem::path(CRUMBLE_TEST_DATA) / "Resources/Audio/tone_half.ogg",
        root / "Resources/Audio/tone_half.ogg");
    std::vector<int16_t> samples(4000);
    auto wav = MakeWav(1, 1, 8000, 16, Bytes(samples));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(root / "Resources/Audio/half.wav", std::ios::binary)
        .write(reinterpret_cast<char*>(wav.data()), std::streamsize(wav.size()));
    Resources::SetAssetsRoot(root);
    // Clips cached by earlier tests in the same process must not answer for paths under the new
    // root.
    Resources::ClearCache();

    auto ogg = Resources::Load<AudioClip>("Audio/tone_half");
    ASSERT_TRUE(ogg);
    EXPECT_EQ(ogg->Channels(), 2);
    EXPECT_EQ(ogg->Frequency(), 22050);
    EXPECT_NEAR(ogg->Length(), 0.5f, 0.01f);
    // The left channel carries the tone: not silence.
    int peak = 0;
    for (size_t i = 0; i < ogg->Samples().size(); i += 2)
        peak = std::max(peak, std::abs(int(ogg->Samples()[i])));
    EXPECT_GT(peak, 8000);
    // Comparing the pointers shows that both loads return the same object, not two equal decodes.
    EXPECT_EQ(Resources::Load<AudioClip>("Audio/tone_half"), ogg) << "decoded once, then shared";

    auto half = Resources::Load<AudioClip>("Audio/half");
    ASSERT_TRUE(half);
    EXPECT_FLOAT_EQ(half->Length(), 0.5f);

    LogCapture log;
    EXPECT_FALSE(Resources::Load<AudioClip>("Audio/missing"));
    EXPECT_TRUE(log.Contains("Audio/missing"));
    Resources::ClearCache();
    std::filesystem::remove_all(root);
}
