/*
 * Stores the times of each engine step with its game time and scene, and works out all the
 * statistics only when Summary is called. Summary makes separate passes over the stored frames:
 * step times, gaps between pictures, phases, slowest frames, scene starts. Frames stay in the
 * order they were added, and their index is the frame number in the report, so sorting is done on
 * copies or on lists of indexes.
 */
#include "engine/runner/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace eng {

void FrameStatsRecorder::Add(const FrameTimes& f, double gameTime, const std::string& scene) {
    int id = -1;
    // A scene's name is stored once and frames hold its index. A scene that is entered again gets
    // its old index, so its median covers every visit.
    for (size_t i = 0; i < mScenes.size(); ++i)
        if (mScenes[i] == scene) id = int(i);
    if (id < 0) {
        mScenes.push_back(scene);
        id = int(mScenes.size()) - 1;
    }
    mFrames.push_back({f, gameTime, id});
}

// Takes its own copy to sort: callers' lists must keep their order, as intervals has to stay in
// step with intervalFrame.
double FrameStatsRecorder::Percentile(std::vector<double> v, double pct) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // For 5 values the 50th percentile has rank ceil(2.5) = 3, the third smallest. A pct of 0
    // gives rank 0, which the clamp lifts to 1 so that the index does not wrap below zero.
    size_t rank = size_t(std::ceil(pct / 100.0 * double(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

namespace {
// Keeps three decimals (16.66667 becomes 16.667); used for times in seconds and for ratios too.
double Round(double ms) {
    return std::round(ms * 1000.0) / 1000.0;
}
double Mean(const std::vector<double>& v) {
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}
}  // namespace

nlohmann::ordered_json FrameStatsRecorder::Summary() const {
    nlohmann::ordered_json j;
    // With no frames the figures come out as 0 and the lists empty; the present intervals are left
    // out.
    std::vector<double> ms;
    ms.reserve(mFrames.size());
    int drawn = 0, over16 = 0, over700 = 0;
    for (auto& f : mFrames) {
        double m = f.times.frame * 1e3;
        ms.push_back(m);
        drawn += f.times.drawn ? 1 : 0;
        over16 += m > 1000.0 / 60.0 ? 1 : 0;
        over700 += m > 700.0 ? 1 : 0;
    }
    j["frames"] = mFrames.size();
    j["drawn"] = drawn;
    j["clock"] = "wall";
    j["frame_ms"] = {{"median", Round(Percentile(ms, 50))},
                     {"p90", Round(Percentile(ms, 90))},
                     {"p99", Round(Percentile(ms, 99))},
                     {"max", Round(ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()))},
                     {"mean", Round(Mean(ms))}};
    j["over_16_7ms"] = over16;
    j["over_700ms"] = over700;
    // What the player sees: the time from one picture going up to the next.
    std::vector<double> intervals;
    std::vector<size_t> intervalFrame;  // the frame whose present ended the interval
    double lastPresent = 0;
    for (size_t i = 0; i < mFrames.size(); ++i) {
        double at = mFrames[i].times.presentedAt;
        // A frame without a present time is skipped and lastPresent stays, so the next interval
        // spans it: presents at 1.00, none, 1.05 give one interval of 50 ms, credited to the third
        // frame.
        if (at <= 0) continue;
        if (lastPresent > 0) {
            intervals.push_back((at - lastPresent) * 1e3);
            intervalFrame.push_back(i);
        }
        lastPresent = at;
    }
    if (!intervals.empty()) {
        double median = Percentile(intervals, 50);
        // Strictly more than twice: with a median of 16 ms, 33 counts and 32 does not.
        long over2x = std::count_if(intervals.begin(), intervals.end(),
                                    [&](double v) { return v > 2 * median; });
        j["present_interval_ms"] = {
            {"count", intervals.size()},
            {"median", Round(median)},
            {"p90", Round(Percentile(intervals, 90))},
            {"p99", Round(Percentile(intervals, 99))},
            {"max", Round(*std::max_element(intervals.begin(), intervals.end()))},
            {"mean", Round(Mean(intervals))},
            {"over_2x_median", over2x}};
        // The longest waits between pictures and the frame that ended each: a hitch the
        // player sees, even where the step itself was quick.
        std::vector<size_t> byLength(intervals.size());
        // Indexes into intervals, not frame numbers; intervalFrame turns them into frames below.
        std::iota(byLength.begin(), byLength.end(), 0);
        size_t n = std::min<size_t>(8, byLength.size());
        // Only the first n places are put in order, which is all the loop below reads.
        std::partial_sort(byLength.begin(), byLength.begin() + long(n), byLength.end(),
                          [&](size_t a, size_t b) { return intervals[a] > intervals[b]; });
        nlohmann::ordered_json longest = nlohmann::ordered_json::array();
        for (size_t k = 0; k < n; ++k) {
            auto& f = mFrames[intervalFrame[byLength[k]]];
            longest.push_back({{"frame", intervalFrame[byLength[k]]},
                               {"t", Round(f.t)},
                               {"ms", Round(intervals[byLength[k]])},
                               {"scene", mScenes[size_t(f.scene)]}});
        }
        j["longest_present_intervals"] = longest;
    }
    nlohmann::ordered_json phases = nlohmann::ordered_json::object();
    for (int p = 0; p < kFramePhaseCount; ++p) {
        std::vector<double> v;
        v.reserve(mFrames.size());
        // A negative phase time counts as 0, here and in phasesOf.
        for (auto& f : mFrames) v.push_back(std::max(0.0, f.times.seconds[size_t(p)]) * 1e3);
        phases[FramePhaseName(FramePhase(p))] = {{"mean", Round(Mean(v))},
                                                 {"median", Round(Percentile(v, 50))},
                                                 {"p99", Round(Percentile(v, 99))}};
    }
    j["phases_ms"] = phases;
    // The slowest frames and where they happened: a level start that hitches shows here.
    std::vector<size_t> order(mFrames.size());
    std::iota(order.begin(), order.end(), 0);
    size_t top = std::min<size_t>(8, order.size());
    std::partial_sort(
        order.begin(), order.begin() + long(top), order.end(),
        [&](size_t a, size_t b) { return mFrames[a].times.frame > mFrames[b].times.frame; });
    auto phasesOf = [](const Frame& f) {
        nlohmann::ordered_json parts = nlohmann::ordered_json::object();
        for (int p = 0; p < kFramePhaseCount; ++p)
            parts[FramePhaseName(FramePhase(p))] =
                Round(std::max(0.0, f.times.seconds[size_t(p)]) * 1e3);
        return parts;
    };
    nlohmann::ordered_json worst = nlohmann::ordered_json::array();
    for (size_t i = 0; i < top; ++i) {
        auto& f = mFrames[order[i]];
        worst.push_back({{"frame", order[i]},
                         {"t", Round(f.t)},
                         {"ms", Round(f.times.frame * 1e3)},
                         {"scene", mScenes[size_t(f.scene)]},
                         {"phases_ms", phasesOf(f)}});
    }
    j["worst"] = worst;

    // The usual frame time of each scene over the whole run, its start frames included; the scene
    // starts below are measured against it.
    std::vector<double> sceneMedian(mScenes.size());
    for (size_t s = 0; s < mScenes.size(); ++s) {
        std::vector<double> v;
        for (auto& f : mFrames)
            if (f.scene == int(s)) v.push_back(f.times.frame * 1e3);
        sceneMedian[s] = Percentile(v, 50);
    }
    nlohmann::ordered_json starts = nlohmann::ordered_json::array();
    for (size_t i = 0; i < mFrames.size(); ++i) {
        // The run's first frame always counts as a start, and so does each return to an earlier
        // scene.
        if (i > 0 && mFrames[i].scene == mFrames[i - 1].scene) continue;
        // end is one past the window: a start at frame 100 looks at frames 100 to 130, or fewer
        // when the run ends sooner. A scene change inside the window does not cut it short.
        size_t end = std::min(mFrames.size(), i + 1 + START_WINDOW), at = i;
        // Of equally slow frames the earliest is kept.
        for (size_t k = i; k < end; ++k)
            if (mFrames[k].times.frame > mFrames[at].times.frame) at = k;
        double maxMs = mFrames[at].times.frame * 1e3;
        // A slowest frame of 45 ms over a median of 10 gives a ratio of 4.5; a median of 0 gives 0
        // instead of a division by zero.
        double median = sceneMedian[size_t(mFrames[i].scene)];
        nlohmann::ordered_json first = nlohmann::ordered_json::array();
        for (size_t k = i; k < std::min(end, i + 3); ++k)
            first.push_back(Round(mFrames[k].times.frame * 1e3));
        starts.push_back({{"scene", mScenes[size_t(mFrames[i].scene)]},
                          {"frame", i},
                          {"t", Round(mFrames[i].t)},
                          {"first_ms", first},
                          {"max_ms", Round(maxMs)},
                          {"max_frame", at},
                          {"ratio", median > 0 ? Round(maxMs / median) : 0.0},
                          {"phases_ms", phasesOf(mFrames[at])}});
    }
    j["scene_starts"] = starts;
    return j;
}

}  // namespace eng
