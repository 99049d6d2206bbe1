#include "engine/core/Random.h"

#include <sys/random.h>

#include <cstring>
#include <mutex>

#include "engine/core/ProcessState.h"

namespace eng {
namespace {
struct RandomState {
    std::mutex mutex;
    bool seeded = false;
    std::mt19937_64 engine{std::random_device{}()};
};
RandomState& S() {
    static RandomState s;
    return s;
}
// A fresh process: unseeded, drawn from the system's entropy.
ENG_REGISTER_RESET("Random", [] {
    std::lock_guard lock(S().mutex);
    S().seeded = false;
    S().engine.seed(std::random_device{}());
});
}  // namespace

void Random::Seed(uint64_t seed) {
    std::lock_guard lock(S().mutex);
    S().seeded = true;
    S().engine.seed(seed);
}

bool Random::IsSeeded() {
    return S().seeded;
}

uint32_t Random::NextU32() {
    std::lock_guard lock(S().mutex);
    return static_cast<uint32_t>(S().engine() >> 32);
}

int Random::Range(int min, int max) {
    std::lock_guard lock(S().mutex);
    std::uniform_int_distribution<int> d(min, max);
    return d(S().engine);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value01();
}

float Random::Value01() {
    // 24 random bits keep the result strictly below 1.
    return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f);
}

int32_t Random::CryptoSeed() {
    uint8_t bytes[4] = {0, 0, 0, 0};
    // The kernel's generator: the crypto library's own would be loaded and seeded (about
    // 2 MB resident) for four bytes.
    if (IsSeeded() || getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) {
        uint32_t v = NextU32();
        std::memcpy(bytes, &v, 4);
    }
    // little-endian signed
    uint32_t u = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                 uint32_t(bytes[3]) << 24;
    int32_t r;
    std::memcpy(&r, &u, 4);
    return r;
}

std::mt19937 Random::MakeGenerator() {
    return std::mt19937(NextU32());
}

}  // namespace eng
