/*
 * Loads a shared library at the first symbol lookup, trying each name in turn, and remembers the
 * outcome for later lookups.
 */
#include "engine/platform/LazyLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include "engine/core/Log.h"

namespace eng {

namespace {
std::mutex& OpenMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

bool LazyLibrary::Open() {
    std::lock_guard<std::mutex> lock(OpenMutex());
    if (mTried) return mHandle != nullptr;
    // Set before trying, so a failed load is final: later lookups return null without another
    // dlopen or load error in the log.
    mTried = true;
    std::string errors;
    for (const std::string& name : mNames) {
        // RTLD_NOW makes an unresolved function fail here, not at its first call.
        mHandle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (mHandle) return true;
        if (const char* e = dlerror()) errors += std::string(errors.empty() ? "" : "; ") + e;
    }
    Log::Error("Cannot load {}: {}", mNames.empty() ? "a library" : mNames.front(), errors);
    return false;
}

void* LazyLibrary::Symbol(const char* symbol) {
    if (!Open()) return nullptr;
    void* p = dlsym(mHandle, symbol);
    if (!p) Log::Error("{} has no {}", mNames.front(), symbol);
    return p;
}

}  // namespace eng
