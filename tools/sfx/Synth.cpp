/*
 * Builds sounds as buffers of doubles at kRate and writes them as WAV or Ogg Vorbis. The
 * generators fill a fresh buffer from sines or filtered noise; callers layer the results with Mix,
 * shape the sum with Finish and hand it to a writer. Randomness comes from the Rng passed in, so
 * the order of draws, and of generator calls sharing one Rng, is part of the sound. A writer's
 * Report is complete only when it returns true.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <vector>

namespace sfx {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

uint64_t Rng::Next() {
    uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::Uniform() {
    // Keeps the top 53 bits, as many as a double's significand holds, and divides by 2^53; the
    // conversion is exact, so the result never rounds up to 1.
    return double(Next() >> 11) * (1.0 / 9007199254740992.0);
}

// Solves both integrators for the current sample in closed form, so low, band and high belong to
// the same instant. The integrator states carry over between calls: use one Svf per signal and
// feed it samples in order.
Svf::Out Svf::Process(double x, double cutoffHz, double q) {
    // The upper bound, 9922.5 Hz, keeps the tangent below its pole at half the sample rate.
    const double fc = std::clamp(cutoffHz, 10.0, 0.45 * kRate);
    const double g = std::tan(kPi * fc / kRate);
    const double k = 1.0 / std::max(q, 0.05);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = x - mIc2;
    const double v1 = a1 * mIc1 + a2 * v3;
    const double v2 = mIc2 + a2 * mIc1 + a3 * v3;
    // The states are updated from v1 and v2, so this has to follow both.
    mIc1 = 2.0 * v1 - mIc1;
    mIc2 = 2.0 * v2 - mIc2;
    return {v2, v1, x - k * v1 - v2};
}

Buffer Silence(double seconds) {
    // The length is truncated to whole samples: 0.03 s is 661.5, giving 661. Negative times give
    // an empty buffer. Other code trims to Silence(x).size() to get the same rounding.
    return Buffer(size_t(std::max(0.0, seconds) * kRate), 0.0);
}

double Seconds(const Buffer& b) {
    return double(b.size()) / kRate;
}

void Mix(Buffer& dst, const Buffer& src, double at, double gain) {
    const size_t start = size_t(std::max(0.0, at) * kRate);
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0);
    for (size_t i = 0; i < src.size(); ++i) dst[start + i] += gain * src[i];
}

// Reaches exactly 1 at the end of the attack, where the decay takes over without a step. With
// attack 0 the division is never reached and the envelope starts at 1.
double Env(double t, double attack, double decay) {
    if (t < 0.0) return 0.0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

Buffer Sweep(double seconds, double f0, double f1, double glide, double attack, double decay) {
    Buffer b = Silence(seconds);
    double phase = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kRate;
        const double f = f1 + (f0 - f1) * std::exp(-t / glide);
        // Phase is accumulated because the frequency changes; sin(2 pi f t) with a moving f would
        // give the wrong pitch.
        phase += 2.0 * kPi * f / kRate;
        b[i] = std::sin(phase) * Env(t, attack, decay);
    }
    return b;
}

Buffer FallingNoise(Rng& rng, double seconds, double c0, double c1, double fall, double q,
                    double attack, double decay, bool band) {
    Buffer b = Silence(seconds);
    Svf f;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kRate;
        // Interpolates on a logarithmic scale, so both cutoffs must be positive. From 9000 to 2500
        // Hz with fall 0.006, the cutoff 6 ms in is 2500 * 3.6^0.368, about 4005 Hz.
        const double cutoff = c1 * std::pow(c0 / c1, std::exp(-t / fall));
        const Svf::Out o = f.Process(rng.Noise(), cutoff, q);
        b[i] = (band ? o.band : o.low) * Env(t, attack, decay);
    }
    return b;
}

Buffer Modes(double seconds, const std::vector<Mode>& modes, double attack) {
    Buffer b = Silence(seconds);
    for (const Mode& m : modes) {
        for (size_t i = 0; i < b.size(); ++i) {
            const double t = double(i) / kRate;
            b[i] += m.amp * std::sin(2.0 * kPi * m.freq * t) * Env(t, attack, m.decay);
        }
    }
    return b;
}

Buffer Grains(Rng& rng, double seconds, const std::function<double(double)>& density, double fLo,
              double fHi, double ampDecay) {
    Buffer b = Silence(seconds);
    const double dt = 0.001;
    for (double t = 0.0; t < seconds; t += dt) {
        // One random trial per millisecond: a density of 500 starts a grain in about half the
        // steps. Densities of 1000 and above start one in every step, the most this loop can give.
        if (rng.Uniform() >= density(t) * dt) continue;
        const double len = rng.Range(0.002, 0.012);
        // Uniform in pitch rather than in hertz: between 700 and 5200 Hz the middle draw gives
        // about 1908 Hz, the geometric mean.
        const double freq = fLo * std::pow(fHi / fLo, rng.Uniform());
        const double amp = std::exp(-t / ampDecay) * rng.Range(0.3, 1.0);
        Buffer g = Silence(len);
        Svf f;
        for (size_t i = 0; i < g.size(); ++i) {
            const double x = double(i) / g.size();
            const double window = std::sin(kPi * x) * std::exp(-3.0 * x);  // sharp front
            g[i] = f.Process(rng.Noise(), freq, 2.5).band * window * 3.0;
        }
        Mix(b, g, t + rng.Range(0.0, dt), amp);
    }
    // Mix grows the buffer when a late grain rings past the end; this cuts it back to the
    // requested length.
    b.resize(Silence(seconds).size());
    return b;
}

void Finish(Buffer& b, double drive, double peakDb, double fadeMs) {
    // DC blocker (about 20 Hz), then a gentle tanh for punch, then peak normalisation.
    double prevX = 0.0, prevY = 0.0;
    const double r = 1.0 - 2.0 * kPi * 20.0 / kRate;
    for (double& s : b) {
        const double y = s - prevX + r * prevY;
        prevX = s;
        prevY = y;
        s = y;
    }
    double peak = 0.0;
    for (double s : b) peak = std::max(peak, std::fabs(s));
    // An empty or silent buffer stops here, before the divisions by peak.
    if (peak <= 0.0) return;
    for (double& s : b) s = std::tanh(drive * s / peak);
    // The tanh lowers the peak (a drive of 1.7 leaves about 0.935), so it is measured again before
    // scaling to the target.
    peak = 0.0;
    for (double s : b) peak = std::max(peak, std::fabs(s));
    const double target = std::pow(10.0, peakDb / 20.0);
    for (double& s : b) s *= target / peak;
    const size_t fade = std::min(b.size(), size_t(fadeMs * 0.001 * kRate));
    // Runs backwards from the last sample, which becomes 0. With fadeMs 0 the loop does not run,
    // leaving the end of a loop untouched.
    for (size_t i = 0; i < fade; ++i) b[b.size() - 1 - i] *= double(i) / fade;
}

namespace {

// Writes the low byte first whatever the host's byte order, as WAV requires.
void Put16(std::ofstream& out, uint16_t v) {
    const char c[2] = {char(v & 0xFF), char(v >> 8)};
    out.write(c, 2);
}

void Put32(std::ofstream& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        const char c = char((v >> (8 * i)) & 0xFF);
        out.write(&c, 1);
    }
}

}  // namespace

bool WriteWav(const std::filesystem::path& path, const Buffer& b, Report& report) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        std::fprintf(stderr, "sfx: cannot write %s\n", path.string().c_str());
        return false;
    }
    const uint32_t dataBytes = uint32_t(b.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36.
    Put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kRate);
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, dataBytes);
    report = Report{};
    double sumSq = 0.0, peak = 0.0;
    for (double s : b) {
        const long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        // Full scale counts as clipped, so a sample of exactly 1.0 is reported too. Scaling by
        // 32767 both ways means -32768 is never written.
        if (v >= 32767 || v <= -32767) ++report.clipped;
        Put16(out, uint16_t(int16_t(v)));
        peak = std::max(peak, std::fabs(double(v)) / 32767.0);
        sumSq += (double(v) / 32767.0) * (double(v) / 32767.0);
    }
    // Closing flushes the buffered data, so a late write error shows in the check below and
    // file_size sees the whole file.
    out.close();
    if (!out) {
        std::fprintf(stderr, "sfx: error writing %s\n", path.string().c_str());
        return false;
    }
    report.seconds = Seconds(b);
    // The floors keep log10 away from zero; silence reports -200 dB for both peak and RMS.
    report.peakDb = 20.0 * std::log10(std::max(peak, 1e-10));
    report.rmsDb = 10.0 * std::log10(std::max(sumSq / std::max<size_t>(1, b.size()), 1e-20));
    report.bytes = std::filesystem::file_size(path);
    return true;
}

}  // namespace sfx

namespace sfx {

namespace {

bool WritePage(std::ofstream& out, const ogg_page& page) {
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
    return bool(out);
}

}  // namespace

// Encodes in chunks, then decodes the finished file and measures that, since lossy coding can move
// peaks and clip samples that were within range.
bool WriteOgg(const std::filesystem::path& path, const Buffer& b, float quality, Report& report) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        std::fprintf(stderr, "sfx: cannot write %s\n", path.string().c_str());
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kRate, quality) != 0) {
        std::fprintf(stderr, "sfx: encoder refuses quality %.2f for %s\n", quality,
                     path.string().c_str());
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "crumble-sfx");
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x5F5);  // fixed serial: re-running writes identical bytes

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // Set to false by the first failed write, which ends the loops but still reaches the cleanup.
    // Flushing the headers makes the audio start on a fresh page, as Ogg Vorbis requires.
    bool ok = true;
    while (ok && ogg_stream_flush(&os, &page)) ok = WritePage(out, page);

    constexpr size_t kChunk = 1024;
    for (size_t at = 0; ok; at += kChunk) {
        // 2500 samples go in as 1024, 1024 and 452; a last pass with n 0 then marks the end and
        // drains what the encoder still holds.
        const size_t n = at < b.size() ? std::min(kChunk, b.size() - at) : 0;
        if (n > 0) {
            float** in = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i) in[0][i] = float(std::clamp(b[at + i], -1.0, 1.0));
        }
        vorbis_analysis_wrote(&vd, int(n));  // n == 0 ends the stream
        while (ok && vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here because the bitrate manager hands them out below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ok && ogg_stream_pageout(&os, &page)) ok = WritePage(out, page);
            }
        }
        if (n == 0) break;
    }
    while (ok && ogg_stream_flush(&os, &page)) ok = WritePage(out, page);
    // The block and the DSP state refer to earlier objects, so they are released in reverse order,
    // with vi last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    out.close();
    if (!ok || !out) {
        std::fprintf(stderr, "sfx: error writing %s\n", path.string().c_str());
        return false;
    }

    // Read back what the game will decode.
    std::vector<short> decoded;
    {
        OggVorbis_File vf;
        bool mono = false;
        if (ov_fopen(path.string().c_str(), &vf) == 0) {
            const vorbis_info* info = ov_info(&vf, -1);
            // Stays false if the file cannot be opened or has another format, which also skips the
            // decoding loop.
            mono = info && info->channels == 1 && info->rate == kRate;
            char buf[8192];
            int link = 0;
            // ov_read returns a byte count, 0 at the end and a negative value on a stream error;
            // got / 2 is the number of 16-bit mono samples.
            for (long got; mono && (got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &link)) != 0;) {
                if (got < 0) {
                    mono = false;
                    break;
                }
                const short* s = reinterpret_cast<const short*>(buf);
                decoded.insert(decoded.end(), s, s + got / 2);
            }
            ov_clear(&vf);
        }
        if (!mono) {
            std::fprintf(stderr, "sfx: %s does not decode as mono %d Hz\n", path.string().c_str(),
                         kRate);
            return false;
        }
    }
    const int frames = int(decoded.size());
    report = Report{};
    double sumSq = 0.0, peak = 0.0;
    for (int i = 0; i < frames; ++i) {
        const int v = decoded[i];
        if (v >= 32767 || v <= -32767) ++report.clipped;
        peak = std::max(peak, std::abs(v) / 32767.0);
        sumSq += (v / 32767.0) * (v / 32767.0);
    }
    // The end of the stream records the exact length, so padding in the last block is not decoded:
    // an 8 s loop must come back as 176400 samples.
    if (size_t(frames) != b.size()) {
        std::fprintf(stderr, "sfx: %s decodes to %d samples, not %zu\n", path.string().c_str(),
                     frames, b.size());
        return false;
    }
    report.seconds = double(frames) / kRate;
    report.peakDb = 20.0 * std::log10(std::max(peak, 1e-10));
    report.rmsDb = 10.0 * std::log10(std::max(sumSq / std::max(1, frames), 1e-20));
    report.bytes = std::filesystem::file_size(path);
    return true;
}

}  // namespace sfx
