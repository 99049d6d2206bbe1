#pragma once
// The game binary that the build puts next to every test binary, for tests that run the
// whole game as a player's command line would.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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

// What a run of the game binary with `args` (shell words) returned and printed, stdout and
// stderr together. A run that blocks is ended after 60 s (status 124).
struct GameRun {
    int status = -1;
    std::string output;
};
inline GameRun RunGameBinary(const std::string& args) {
    std::string cmd = "timeout 60 '" + GameBinary().string() + "' " + args + " 2>&1";
    GameRun run;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) run.output.append(buf, n);
    int rc = pclose(p);
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return run;
}

}  // namespace test
