#pragma once
// Where one frame's CPU time went, by phase. The engine times its own phases; a system that
// does work belonging to another phase inside its hook (the renderer drawing the UI, or
// presenting) moves that time over with Move(), so the phases add up to the frame.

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

    double& operator[](FramePhase p) { return seconds[size_t(p)]; }
    double operator[](FramePhase p) const { return seconds[size_t(p)]; }
    // Counts `s` seconds of the phase being timed now under `to` instead.
    void Move(FramePhase to, double s) {
        (*this)[to] += s;
        (*this)[current] -= s;
    }
    FramePhase current = FramePhase::Update;
};

// Seconds since `start` on the steady clock.
inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace eng
