// Small offline synthesiser for the game's sound effects: noise, oscillators, a
// time-varying state-variable filter, envelopes, and 16-bit mono WAV and Ogg Vorbis writers
// with a check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sfx {

constexpr int kRate = 22050;  // plenty for effects on a phone speaker, and keeps files small

// splitmix64: deterministic whatever the standard library.
class Rng {
public:
    explicit Rng(uint64_t seed) : mState(seed) {}
    uint64_t Next();
    double Uniform();  // [0, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    double Noise() { return 2.0 * Uniform() - 1.0; }  // white, [-1, 1)

private:
    uint64_t mState;
};

// Zero-delay-feedback state-variable filter; safe to sweep every sample.
class Svf {
public:
    struct Out {
        double low, band, high;
    };
    Out Process(double x, double cutoffHz, double q);

private:
    double mIc1 = 0.0, mIc2 = 0.0;
};

using Buffer = std::vector<double>;

Buffer Silence(double seconds);
double Seconds(const Buffer& b);

// Adds src into dst starting at the given time, scaled by gain (grows dst if needed).
void Mix(Buffer& dst, const Buffer& src, double at, double gain = 1.0);

// Exponential decay envelope with a short linear attack (times in seconds).
double Env(double t, double attack, double decay);

// A sine whose frequency glides exponentially from f0 to f1 with time constant glide.
Buffer Sweep(double seconds, double f0, double f1, double glide, double attack, double decay);

// Noise through a low-pass (or band-pass) whose cutoff falls exponentially from c0 to c1.
Buffer FallingNoise(Rng& rng, double seconds, double c0, double c1, double fall, double q,
                    double attack, double decay, bool band = false);

// Damped sinusoids (modal body): each mode is {frequency, amplitude, decay}.
struct Mode {
    double freq, amp, decay;
};
Buffer Modes(double seconds, const std::vector<Mode>& modes, double attack = 0.0005);

// Clicks and short filtered-noise grains scattered over time: density(t) grains per second,
// each centred at a random frequency in [fLo, fHi], lasting 2-12 ms, louder early.
Buffer Grains(Rng& rng, double seconds, const std::function<double(double)>& density, double fLo,
              double fHi, double ampDecay);

// Finishing: remove DC, soft-saturate by drive, normalise the peak to peakDb (dBFS) and
// fade the last fadeMs out.
void Finish(Buffer& b, double drive, double peakDb, double fadeMs = 8.0);

struct Report {
    double seconds = 0.0, peakDb = -200.0, rmsDb = -200.0;
    int clipped = 0;
    uintmax_t bytes = 0;
};

// Writes 16-bit mono PCM WAV and reports what was written (read back from the file).
bool WriteWav(const std::filesystem::path& path, const Buffer& b, Report& report);

// Writes mono Ogg Vorbis (VBR at the given quality, -0.1..1) for sounds too long to ship as
// PCM. The report comes from decoding the written file again, so it shows what the game plays;
// the decoded length must equal the input's to the sample or a loop would drift at its seam.
bool WriteOgg(const std::filesystem::path& path, const Buffer& b, float quality, Report& report);

}  // namespace sfx
