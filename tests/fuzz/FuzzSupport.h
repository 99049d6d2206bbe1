#pragma once
// Shared set-up of the fuzz harnesses: the shipped assets as resource root (templates nest
// shipped blocks, tables name shipped sounds) and the engine log silenced, since a malformed
// input is expected to log and every log line costs executions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"

namespace fuzz {

inline void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::Log::SetEnabled(false);
    eng::Resources::SetAssetsRoot(std::string(CRUMBLE_SOURCE_DIR) + "/assets");
}

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
