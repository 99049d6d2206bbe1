#pragma once
// Where one frame's wall time went, by phase (waits for the driver included, the sleep to the
// frame rate not). The engine times its own phases; a system that does work belonging to
// another phase inside its hook (the renderer drawing the UI, or presenting) moves that time
// over with Move(), so the phases add up to the frame.

#include <array>
#include <chrono>

namespace eng {

enum class FramePhase { Input, Physics, Update, Ui, Render, Present, Count };
inline constexpr int kFramePhaseCount = int(FramePhase::Count);
const char* FramePhaseName(FramePhase p);

struct FrameTimes {
    std::array<double, kFramePhaseCount> seconds{};  // this frame, per phase
    double frame = 0;                                // the whole Step
    bool drawn = false;                              // the renderer drew a picture this frame
    // Steady-clock seconds when a picture went up during this frame (the swap returned), or
    // 0. In a window that is the previous frame's picture: presents are deferred a frame.
    double presentedAt = 0;

    double& operator[](FramePhase p) { return seconds[size_t(p)]; }
    double operator[](FramePhase p) const { return seconds[size_t(p)]; }
    // Counts `s` seconds of the phase being timed now under `to` instead.
    void Move(FramePhase to, double s) {
        (*this)[to] += s;
        (*this)[current] -= s;
    }
    FramePhase current = FramePhase::Update;
};

// Seconds on the steady clock (since its epoch).
inline double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Seconds since `start` on the steady clock.
inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace eng
