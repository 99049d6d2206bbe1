// Reading every shipped asset whole through the asset streams (SDL's file streams, as on a
// phone) against the plain-file reader of the data folder: the streams must cost about the
// same (ratio near 1), since a level start reads dozens of assets.

#include <filesystem>
#include <vector>

#include "BenchReport.h"
#include "engine/data/FileRead.h"

namespace {

std::vector<std::filesystem::path> ShippedFiles() {
    std::vector<std::filesystem::path> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(CRUMBLE_SOURCE_DIR) / "assets"))
        if (e.is_regular_file()) out.push_back(e.path());
    return out;
}

void BM_AssetStreams(benchmark::State& state) {
    const auto files = ShippedFiles();
    for (auto _ : state)
        for (auto& f : files) benchmark::DoNotOptimize(eng::ReadAssetFile(f).bytes.size());
    state.counters["files"] = double(files.size());
}
BENCHMARK(BM_AssetStreams)->Unit(benchmark::kMillisecond);

void BM_PlainFiles(benchmark::State& state) {
    const auto files = ShippedFiles();
    for (auto _ : state)
        for (auto& f : files)
            benchmark::DoNotOptimize(eng::ReadRegularFile(f, eng::FileKind::Asset).bytes.size());
}
BENCHMARK(BM_PlainFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchreport::Main(argc, argv, {{"BM_AssetStreams", "BM_PlainFiles"}});
}
