#include "engine/core/ProcessState.h"

#include <utility>

namespace eng {
namespace {
struct Entry {
    const char* what;
    ResetFn fn;
};
// Built on first use: registrations run from other files' static initialisers.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
}  // namespace

bool RegisterReset(const char* what, ResetFn fn) {
    if (fn) Entries().push_back({what, fn});
    return true;
}

void ResetProcessState() {
    for (const Entry& e : Entries()) e.fn();
}

std::vector<std::string> RegisteredResets() {
    std::vector<std::string> names;
    names.reserve(Entries().size());
    for (const Entry& e : Entries()) names.emplace_back(e.what);
    return names;
}

}  // namespace eng
