/*
 * Keeps the app's identifier and URL opener in function-local statics that the methods share;
 * Reset, also registered as a process-state reset, puts both back to their defaults.
 */
#include "engine/platform/AppInfo.h"

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace eng {

namespace {
// Built on first use, so a call made during another file's static initialization still finds a
// constructed string.
std::string& Id() {
    static std::string id = AppInfo::DEFAULT_IDENTIFIER;
    return id;
}
AppInfo::UrlOpener& Opener() {
    static AppInfo::UrlOpener opener;
    return opener;
}
}  // namespace

void AppInfo::OpenURL(const std::string& url) {
    if (Opener())
        Opener()(url);
    else
        Log::Info("OpenURL: {} (no opener on this platform)", url);
}

void AppInfo::SetUrlOpener(UrlOpener opener) {
    Opener() = std::move(opener);
}

const std::string& AppInfo::Identifier() {
    return Id();
}

void AppInfo::SetIdentifier(std::string identifier) {
    Id() = identifier.empty() ? std::string(DEFAULT_IDENTIFIER) : std::move(identifier);
}

void AppInfo::Reset() {
    Id() = DEFAULT_IDENTIFIER;
    Opener() = nullptr;
}
ENG_REGISTER_RESET("AppInfo", &AppInfo::Reset);

}  // namespace eng
