#include "game/Version.h"

namespace crumble {
// Anchors the game library so that it always has an object file.
const char* GameVersion() {
    return GAME_VERSION;
}
}  // namespace crumble
