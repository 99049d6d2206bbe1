#pragma once
// The one random source of the engine and the game. Unseeded, draws come from the operating
// system's entropy; once `Seed` is called (the --seed flag) every draw is reproducible.

#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    static void Seed(uint64_t seed);
    static bool IsSeeded();
    // Uniform 32-bit value.
    static uint32_t NextU32();
    // Uniform integer in [min, max], both included. Requires min <= max.
    static int Range(int min, int max);
    // Uniform float in [min, max).
    static float Range(float min, float max);
    static float Value01();
    // Four bytes from the cryptographic source, or from the seeded stream when seeded.
    static int32_t CryptoSeed();
    // A generator for local use (a shuffle); seeded from the stream.
    static std::mt19937 MakeGenerator();
};

}  // namespace eng
