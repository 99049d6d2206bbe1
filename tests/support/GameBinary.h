#pragma once
// The game binary that the build puts next to every test binary, for tests that run the
// whole game as a player's command line would.

#include <unistd.h>

#include <filesystem>
#include <string>

namespace test {

// The path of "crumble" beside the running test binary; empty when it cannot be told.
inline std::filesystem::path GameBinary() {
    char self[4096] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    return std::filesystem::path(std::string(self, size_t(n))).parent_path() / "crumble";
}

}  // namespace test
