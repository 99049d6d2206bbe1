#pragma once
// Collects the frame profile of a run (--frame-stats) and sums it up as JSON:
//   {"frames": n, "drawn": n, "clock": "wall",
//    "frame_ms": {"median", "p90", "p99", "max", "mean"},
//    "over_16_7ms": n, "over_700ms": n,
//    "present_interval_ms": {"count", "median", "p90", "p99", "max", "mean", "over_2x_median"},
//    "longest_present_intervals": [{"frame", "t", "ms", "scene"}],
//    "phases_ms": {"input": {"mean", "median", "p99"}, "physics": ..., "update": ...,
//                  "ui": ..., "render": ..., "present": ...},
//    "worst": [{"frame", "t", "ms", "scene", "phases_ms": {phase: ms}}],
//    "scene_starts": [{"scene", "frame", "t", "first_ms", "max_ms", "max_frame", "ratio",
//                      "phases_ms"}],
//    ...what the run adds (renderer, size)}
// A scene start is a frame whose scene differs from the frame before (the frame that built it);
// first_ms are it and the next two, max_ms is the slowest of it and the START_WINDOW frames
// after, ratio that over the median frame of the scene in the whole run, phases_ms that
// frame's phases (a level start that hitches has a high ratio).
// Frame and phase times are wall time of one engine step (waits for the driver included, the
// sleep to the frame rate excluded): not CPU time. In a window the driver rasterises a frame
// after its step, so the step's time says little about the rate the player sees; that is the
// present interval, the time between one picture going up and the next (every frame's
// presentedAt; present_interval_ms is absent with fewer than two presents).

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FrameTimes.h"

namespace eng {

class FrameStatsRecorder {
public:
    void Add(const FrameTimes& f, double gameTime, const std::string& scene);
    size_t Count() const { return mFrames.size(); }
    nlohmann::ordered_json Summary() const;

    static constexpr size_t START_WINDOW = 30;

    // Nearest-rank percentile (0..100) of `v`; 0 when empty.
    static double Percentile(std::vector<double> v, double pct);

private:
    struct Frame {
        FrameTimes times;
        double t;
        int scene;
    };
    std::vector<Frame> mFrames;
    std::vector<std::string> mScenes;
};

}  // namespace eng
