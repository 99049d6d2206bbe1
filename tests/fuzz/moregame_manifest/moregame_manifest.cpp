// The more-games manifest downloaded from the content server, and the file-name check that
// decides whether an entry may write into the cache.
#include "FuzzSupport.h"
#include "game/promo/VXMoreGame.h"
#include "game/promo/VXMoreGameData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    std::string error;
    std::vector<std::string> warnings;
    auto manifest = crumble::VX::VXMoreGameData::Parse(fuzz::Text(data, size), error, &warnings);
    if (!manifest) return 0;
    for (auto& e : manifest->info) {
        e.Completed = e.HasUsableFileName();
        if (e.Completed && e.gifFileName.find('/') != std::string::npos) __builtin_trap();
    }
    std::int64_t sum = 0;
    for (auto& e : manifest->info)
        if (e.Completed) sum += e.priority;
    for (std::int64_t r : {std::int64_t(0), sum / 2, sum > 0 ? sum - 1 : 0}) {
        std::size_t i = crumble::VX::VXMoreGame::ChooseEntry(*manifest, r);
        if (!manifest->info.empty() && i >= manifest->info.size()) __builtin_trap();
    }
    return 0;
}
