#pragma once
// Runs the game binary headless in a child process, as a player's command line would.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace runnertest {

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The exit status of `crumble --headless args...`; its output goes to `log`.
inline int RunCrumble(const std::vector<std::string>& args, const std::filesystem::path& log) {
    std::string cmd = Quote(CRUMBLE_BIN) + " --headless";
    for (auto& a : args) cmd += " " + Quote(a);
    cmd += " >" + Quote(log.string()) + " 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A fresh folder for one test, removed with the object.
struct ScratchDir {
    explicit ScratchDir(const std::string& name)
        : path(std::filesystem::temp_directory_path() /
               ("crumble_" + name + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::filesystem::path operator/(const std::string& leaf) const { return path / leaf; }
    std::filesystem::path path;
};

}  // namespace runnertest
