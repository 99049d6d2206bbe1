#pragma once
// Shared main for our benchmarks: runs Google Benchmark and prints one line per figure,
// "bench <name> <value> <unit>", and one per ratio against a baseline measured in the same
// run, "ratio <name> <value>". Machines here are shared and noisy: only ratios are compared,
// and with --benchmark_repetitions only the median of the repetitions is printed.

#include <benchmark/benchmark.h>

#include "engine/runner/EngineParts.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchreport {

class LineReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;  // real time per iteration, nanoseconds
    void ReportRuns(const std::vector<Run>& runs) override {
        for (auto& r : runs) {
            if (r.error_occurred) continue;
            // Repeated runs report their median only: one noisy repetition moves no ratio.
            std::string name = r.benchmark_name();
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name != "median") continue;
                name = r.run_name.str();
            }
            double perIter = r.GetAdjustedRealTime();  // in the run's time unit
            double scale = r.time_unit == benchmark::kMillisecond   ? 1e6
                           : r.time_unit == benchmark::kMicrosecond ? 1e3
                           : r.time_unit == benchmark::kSecond      ? 1e9
                                                                    : 1.0;
            ns[name] = perIter * scale;
            std::printf("bench %s %.1f ns\n", name.c_str(), perIter * scale);
        }
    }
};

// ratios: (figure, baseline) benchmark names.
inline int Main(int argc, char** argv,
                const std::vector<std::pair<std::string, std::string>>& ratios) {
    eng::InstallEngineParts();
    benchmark::Initialize(&argc, argv);
    LineReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    for (auto& [fig, base] : ratios) {
        auto a = rep.ns.find(fig), b = rep.ns.find(base);
        if (a != rep.ns.end() && b != rep.ns.end() && b->second > 0)
            std::printf("ratio %s %.3f\n", fig.c_str(), a->second / b->second);
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchreport
