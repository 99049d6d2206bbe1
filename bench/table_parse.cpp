// Parsing a text table pasted twice (every key repeated once, a broken table's worst
// case): the cost per row must not grow with the number of rows. The ratio of 20,000
// repeats to 2,000 is about 10 for a linear parse (about 100 when every repeat searched
// the rows before it for the first one).

#include <string>

#include "BenchReport.h"
#include "engine/core/Log.h"
#include "game/config/GoldTemplate.h"

namespace {

std::string Repeats(int repeats) {
    std::string csv;
    for (int i = 0; i < 2 * repeats; ++i) {
        if (i) csv += "%-%";
        csv += "key" + std::to_string(i % repeats) + "%^%" + std::to_string(i);
    }
    return csv;
}

void BM_DuplicateKeys(benchmark::State& state) {
    eng::Log::SetEnabled(false);  // one warning per repeated row
    std::string csv = Repeats(int(state.range(0)));
    for (auto _ : state) {
        crumble::GoldTemplate::SetSerializeCsv(csv);
        crumble::GoldTemplate::Serialize();
        benchmark::DoNotOptimize(crumble::GoldTemplate::Dic().size());
    }
}
BENCHMARK(BM_DuplicateKeys)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchreport::Main(argc, argv, {{"BM_DuplicateKeys/20000", "BM_DuplicateKeys/2000"}});
}
