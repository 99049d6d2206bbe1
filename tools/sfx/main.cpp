// crumble-sfx: synthesises the game's sound effects and music into assets/Resources/Audio.
//
// Usage: crumble-sfx [--root DIR]   (default: the source tree this was built from)
// Every sound is made from a fixed seed, so re-running writes identical files; the output is
// committed and the build never runs this. Effects are 16-bit mono PCM WAV at 22050 Hz; the
// music loop, far too big as PCM, is mono Ogg Vorbis at the same rate (checked by decoding it
// again). The tool refuses (exit 1) a file over its size limit (50 KB for effects), with
// clipped samples, hotter than -0.5 dBFS or outside its intended length; it prints duration,
// peak, RMS and size of each.
//
// Sounds (resource path without extension):
//   Audio/bomm01..03          stone impact / crunch: thump with a pitch drop, a noise burst
//                             through a falling low-pass, crunchy grains (block chips too)
//   Audio/fragmentation01..02 stone shattering: dense crackly granular bursts and rubble
//   Audio/woodbreak01..03     wood cracking: a snap, wooden body modes, splinters
//   Audio/Button1             soft UI click (the "Button1" key of the sound table)
//   Audio/FlyGold             bright coin chime (the "FlyGold" key of the sound table)
//   Audio/figurehit01         soft body thud of a figure being hit
//   Audio/figuredie01         cartoon bonk with a falling whistle for a figure's death
//   Audio/whoosh01            short whoosh for loading transitions
//   Audio/bgm01               the levels' 8 s music loop (Ogg Vorbis)

#include "Synth.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sfx::Buffer;
using sfx::Rng;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Impact {
    double f0, f1;     // thump glide (Hz)
    double length;     // seconds
    double bright;     // starting cutoff of the noise burst (Hz)
    double crunch;     // grains per second at the start
    double secondHit;  // seconds; 0 = none
};

Buffer Bomm(uint64_t seed, const Impact& p) {
    Rng rng(seed);
    Buffer b = sfx::Silence(p.length);
    sfx::Mix(b, sfx::Sweep(p.length, p.f0, p.f1, 0.035, 0.001, 0.11), 0.0, 1.0);
    sfx::Mix(b, sfx::FallingNoise(rng, 0.03, 9000, 2500, 0.006, 0.7, 0.0002, 0.004), 0.0, 0.7);
    sfx::Mix(b, sfx::FallingNoise(rng, p.length, p.bright, 220, 0.05, 0.9, 0.001, 0.085), 0.0, 1.1);
    sfx::Mix(
        b,
        sfx::Grains(
            rng, 0.3, [&](double t) { return p.crunch * std::exp(-t / 0.05); }, 700, 5200, 0.07),
        0.004, 0.8);
    sfx::Mix(b, sfx::FallingNoise(rng, p.length, 1400, 180, 0.14, 0.7, 0.01, 0.16), 0.0, 0.3);
    if (p.secondHit > 0.0) {
        sfx::Mix(b, sfx::Sweep(p.length - p.secondHit, p.f0 * 1.2, p.f1, 0.03, 0.001, 0.07),
                 p.secondHit, 0.55);
        sfx::Mix(b, sfx::FallingNoise(rng, 0.2, p.bright * 0.8, 300, 0.04, 0.9, 0.001, 0.05),
                 p.secondHit, 0.6);
    }
    b.resize(sfx::Silence(p.length).size());
    sfx::Finish(b, 1.7, -1.0);
    return b;
}

Buffer Shatter(uint64_t seed, double length, double secondWave) {
    Rng rng(seed);
    Buffer b = sfx::Silence(length);
    sfx::Mix(b, sfx::Sweep(0.3, 190, 70, 0.03, 0.001, 0.06), 0.0, 0.55);
    auto crackle = [&](double t0) {
        return [t0](double t) { return t < t0 ? 0.0 : 1100.0 * std::exp(-(t - t0) / 0.16); };
    };
    sfx::Mix(b, sfx::Grains(rng, length, crackle(0.0), 1400, 7500, 0.28), 0.0, 0.9);
    if (secondWave > 0.0) {
        sfx::Mix(b, sfx::Grains(rng, length, crackle(secondWave), 1200, 6000, 0.35), 0.0, 0.6);
    }
    // Pebbles rattling down after the break.
    sfx::Mix(b,
             sfx::Grains(
                 rng, length, [](double t) { return 260.0 * std::exp(-t / 0.3); }, 300, 1600, 0.3),
             0.02, 0.7);
    sfx::Mix(b, sfx::FallingNoise(rng, length, 6500, 1500, 0.2, 0.6, 0.004, 0.2, true), 0.0, 0.25);
    b.resize(sfx::Silence(length).size());
    sfx::Finish(b, 1.4, -1.5);
    return b;
}

Buffer WoodBreak(uint64_t seed, double pitch, double length, double snapAt) {
    Rng rng(seed);
    Buffer b = sfx::Silence(length);
    auto snap = [&](double gain, double at) {
        sfx::Mix(b, sfx::FallingNoise(rng, 0.04, 8500, 1800, 0.008, 0.7, 0.0002, 0.006), at, gain);
        sfx::Mix(b,
                 sfx::Modes(length - at, {{310 * pitch, 0.6, 0.055},
                                          {705 * pitch, 0.45, 0.04},
                                          {1130 * pitch, 0.3, 0.028},
                                          {1790 * pitch, 0.2, 0.018}}),
                 at, gain * 0.9);
    };
    snap(1.0, 0.0);
    snap(0.6, snapAt);
    sfx::Mix(
        b,
        sfx::Grains(
            rng, length, [](double t) { return 420.0 * std::exp(-t / 0.08); }, 1500, 6500, 0.12),
        0.002, 0.6);
    sfx::Mix(b, sfx::FallingNoise(rng, length, 2500, 400, 0.08, 0.8, 0.002, 0.07), 0.0, 0.3);
    b.resize(sfx::Silence(length).size());
    sfx::Finish(b, 1.5, -1.0);
    return b;
}

Buffer Click() {
    Rng rng(0xC11C);
    Buffer b = sfx::Silence(0.07);
    sfx::Mix(b, sfx::Sweep(0.07, 1500, 850, 0.01, 0.0006, 0.011), 0.0, 0.8);
    sfx::Mix(b, sfx::Sweep(0.07, 320, 210, 0.02, 0.0008, 0.016), 0.0, 0.45);
    sfx::Mix(b, sfx::FallingNoise(rng, 0.02, 7000, 3000, 0.004, 0.7, 0.0002, 0.002), 0.0, 0.25);
    b.resize(sfx::Silence(0.07).size());
    sfx::Finish(b, 1.0, -6.0, 4.0);  // soft: well below the impacts
    return b;
}

Buffer CoinChime() {
    // Two bright bell notes a fifth-and-a-bit apart; slightly inharmonic partials ring metal.
    Buffer b = sfx::Silence(0.5);
    auto note = [&](double f, double at, double gain) {
        sfx::Mix(b,
                 sfx::Modes(0.5 - at,
                            {{f, 1.0, 0.16},
                             {2.005 * f, 0.38, 0.09},
                             {3.01 * f, 0.16, 0.06},
                             {4.23 * f, 0.09, 0.04}},
                            0.0015),
                 at, gain);
    };
    note(1567.98, 0.0, 0.8);    // G6
    note(2093.00, 0.075, 1.0);  // C7
    sfx::Finish(b, 1.0, -3.0, 20.0);
    return b;
}

Buffer FigureHit() {
    Rng rng(0xF1647);
    Buffer b = sfx::Silence(0.25);
    sfx::Mix(b, sfx::Sweep(0.25, 140, 70, 0.03, 0.002, 0.06), 0.0, 1.0);
    sfx::Mix(b, sfx::FallingNoise(rng, 0.25, 1800, 200, 0.03, 0.9, 0.001, 0.04), 0.0, 0.6);
    sfx::Finish(b, 1.5, -2.0);
    return b;
}

Buffer FigureDie() {
    Rng rng(0xD1E);
    const double length = 0.6;
    Buffer b = sfx::Silence(length);
    sfx::Mix(b, sfx::Sweep(0.2, 520, 260, 0.02, 0.001, 0.05), 0.0, 0.8);  // bonk
    Buffer whistle = sfx::Silence(length - 0.08);
    double phase = 0.0;
    for (size_t i = 0; i < whistle.size(); ++i) {
        const double t = double(i) / sfx::kRate;
        const double f =
            950.0 * std::pow(260.0 / 950.0, t / 0.5) * (1.0 + 0.03 * std::sin(2 * kPi * 9 * t));
        phase += 2 * kPi * f / sfx::kRate;
        whistle[i] = (std::sin(phase) + 0.2 * std::sin(2 * phase)) * sfx::Env(t, 0.02, 0.25);
    }
    sfx::Mix(b, whistle, 0.08, 0.55);
    b.resize(sfx::Silence(length).size());
    sfx::Finish(b, 1.2, -3.0, 30.0);
    return b;
}

Buffer Whoosh() {
    Rng rng(0x4005);
    const double length = 0.6;
    Buffer b = sfx::Silence(length);
    sfx::Svf f;
    for (size_t i = 0; i < b.size(); ++i) {
        const double x = double(i) / b.size();
        const double swell = std::pow(std::sin(kPi * x), 1.6);
        b[i] = f.Process(rng.Noise(), 350 + 2600 * swell * swell, 1.4).band * swell;
    }
    sfx::Finish(b, 1.0, -5.0, 20.0);
    return b;
}

// A calm loop for the levels: a soft marimba melody over a warm two-chord pad, 8 s at
// 120 beats a minute. Notes that ring past the end are folded onto the start, so the loop
// has no seam.
Buffer LevelMusic() {
    const double beat = 0.5, length = 16 * beat;
    Buffer b = sfx::Silence(length + 2.0);
    auto hz = [](int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); };
    auto marimba = [&](int midi, double at, double gain) {
        const double f = hz(midi);
        sfx::Mix(
            b,
            sfx::Modes(1.6, {{f, 1.0, 0.42}, {3.93 * f, 0.22, 0.09}, {9.2 * f, 0.05, 0.03}}, 0.002),
            at, gain);
    };
    // C major pentatonic phrases over C - Am - F - G.
    const int melody[16] = {72, 76, 79, 76, 74, 72, 69, 72, 77, 76, 74, 72, 74, 79, 76, 74};
    for (int i = 0; i < 16; ++i) marimba(melody[i], i * beat, i % 4 == 0 ? 0.55 : 0.42);
    const int roots[4] = {48, 45, 41, 43};
    for (int bar = 0; bar < 4; ++bar) {
        const int r = roots[bar];
        for (int k : {0, 7, 12, 16}) {
            const double f = hz(r + k);
            // A slow-swelling pad note per chord tone.
            sfx::Mix(b, sfx::Sweep(4 * beat + 0.6, f, f, 1.0, 0.35, 1.4), bar * 4 * beat,
                     k == 0 ? 0.16 : 0.09);
        }
        marimba(r + 12, bar * 4 * beat, 0.3);
        marimba(r + 19, bar * 4 * beat + 2 * beat, 0.22);
    }
    const size_t n = sfx::Silence(length).size();
    for (size_t i = n; i < b.size(); ++i) b[i - n] += b[i];
    b.resize(n);
    sfx::Finish(b, 1.0, -4.0, 0.0);
    return b;
}

struct Job {
    std::string name;
    double minSeconds, maxSeconds;
    Buffer samples;
    size_t maxBytes = 50 * 1024;  // effects stay small; the music loop may be bigger
    float oggQuality = -1.0f;     // >= -0.1: Ogg Vorbis at this quality, else WAV
};

}  // namespace

int main(int argc, char** argv) {
    fs::path root = CRUMBLE_SOURCE_DIR;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--root") && i + 1 < argc) {
            root = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--root DIR]\n", argv[0]);
            return 2;
        }
    }
    std::vector<Job> jobs;
    // Three impacts of different weight: deep and round, mid and crunchy, sharp double knock.
    jobs.push_back({"bomm01", 0.4, 0.7, Bomm(0xB01, {95, 40, 0.55, 4200, 500, 0.0})});
    jobs.push_back({"bomm02", 0.4, 0.7, Bomm(0xB02, {130, 52, 0.5, 5200, 1100, 0.0})});
    jobs.push_back({"bomm03", 0.4, 0.7, Bomm(0xB03, {165, 68, 0.45, 6500, 700, 0.065})});
    jobs.push_back({"fragmentation01", 0.4, 0.8, Shatter(0xF01, 0.65, 0.0)});
    jobs.push_back({"fragmentation02", 0.4, 0.8, Shatter(0xF02, 0.75, 0.2)});
    jobs.push_back({"woodbreak01", 0.2, 0.5, WoodBreak(0x301, 1.0, 0.35, 0.05)});
    jobs.push_back({"woodbreak02", 0.2, 0.5, WoodBreak(0x302, 0.8, 0.4, 0.085)});
    jobs.push_back({"woodbreak03", 0.2, 0.5, WoodBreak(0x303, 1.25, 0.3, 0.035)});
    jobs.push_back({"Button1", 0.03, 0.15, Click()});
    jobs.push_back({"FlyGold", 0.2, 0.7, CoinChime()});
    jobs.push_back({"figurehit01", 0.1, 0.4, FigureHit()});
    jobs.push_back({"figuredie01", 0.3, 0.8, FigureDie()});
    jobs.push_back({"whoosh01", 0.3, 0.8, Whoosh()});
    // Quality 0.5 (about 64 kbit/s mono) keeps the marimba's attacks clean.
    jobs.push_back({"bgm01", 7.9, 8.1, LevelMusic(), 100 * 1024, 0.5f});

    bool ok = true;
    for (const Job& j : jobs) {
        const bool ogg = j.oggQuality >= -0.1f;
        const fs::path dir = root / "assets/Resources/Audio";
        const fs::path path = dir / (j.name + (ogg ? ".ogg" : ".wav"));
        // The game looks for .wav before .ogg, so a stale file of the other kind would win.
        std::error_code ec;
        fs::remove(dir / (j.name + (ogg ? ".wav" : ".ogg")), ec);
        sfx::Report r;
        if (!(ogg ? sfx::WriteOgg(path, j.samples, j.oggQuality, r)
                  : sfx::WriteWav(path, j.samples, r))) {
            ok = false;
            continue;
        }
        const bool good = r.bytes <= j.maxBytes && r.clipped == 0 && r.peakDb <= -0.5 &&
                          r.seconds >= j.minSeconds && r.seconds <= j.maxSeconds;
        std::printf(
            "Audio/%-16s %.3f s  peak %6.2f dBFS  rms %6.2f dBFS  clipped %d  %6ju bytes  %s\n",
            j.name.c_str(), r.seconds, r.peakDb, r.rmsDb, r.clipped, r.bytes,
            good ? "ok" : "FAILED");
        ok = ok && good;
    }
    if (!ok) std::fprintf(stderr, "sfx: FAILED (see above)\n");
    return ok ? 0 : 1;
}
