#pragma once

namespace crumble {
// Shown in logs and sent with analytics; bump with every release.
inline constexpr const char* GAME_VERSION = "0.1.0";
}  // namespace crumble
