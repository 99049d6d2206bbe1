/*
 * Starts one xdg-open process per URL and keeps its pid until Reap finds that it has ended. Open
 * and Reap share one unlocked list, so both belong on the same thread. Open passes the URL on
 * unchanged; encoding is up to the caller, with the helpers below.
 */
#include "native/desktop/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "engine/core/Log.h"

extern char** environ;

namespace crumble::desktop {

namespace {
std::vector<pid_t>& Children() {
    static std::vector<pid_t> pids;
    return pids;
}
}  // namespace

bool UrlOpener::Open(const std::string& url) {
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        eng::Log::Warn("cannot start xdg-open for {} (error {})", url, err);
        return false;
    }
    Children().push_back(pid);
    return true;
}

void UrlOpener::Reap() {
    auto& pids = Children();
    for (size_t i = 0; i < pids.size();) {
        int status = 0;
        // waitpid gives 0 while the child still runs; its pid or -1 both mean there is nothing
        // left to wait for. After an erase i stays, because the next pid has moved into its place.
        if (waitpid(pids[i], &status, WNOHANG) != 0) {
            pids.erase(pids.begin() + long(i));
        } else {
            ++i;
        }
    }
}

std::string UrlOpener::PercentEncode(const std::string& text) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    // Encodes byte by byte, so the UTF-8 pair C3 A9 becomes %C3%A9. The unsigned type keeps c >> 4
    // within 0 to 15.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~' || c == '@') {
            out += char(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

std::string UrlOpener::MailTo(const std::string& recipients, const std::string& subject,
                              const std::string& body) {
    return "mailto:" + PercentEncode(recipients) + "?subject=" + PercentEncode(subject) +
           "&body=" + PercentEncode(body);
}

}  // namespace crumble::desktop
