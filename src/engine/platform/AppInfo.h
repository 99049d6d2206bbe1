#pragma once
// What the platform knows about the running app: its package identifier (the store id that
// servers file the app's content under), whether it runs inside an editor, and how it opens
// a page with the system (browser or store app). The desktop takes the identifier from its
// native settings and installs its opener; tests set both. Main thread only.

#include <functional>
#include <string>

namespace eng {

class AppInfo {
public:
    static constexpr const char* DEFAULT_IDENTIFIER = "com.vudeve.crumble";

    static const std::string& Identifier();
    // An empty identifier returns to the default.
    static void SetIdentifier(std::string identifier);
    // Our engine has no editor: always false. Kept so that callers state both cases.
    static bool IsEditor() { return false; }
    // Opens `url` with the system through the installed opener; without one it is logged.
    static void OpenURL(const std::string& url);
    using UrlOpener = std::function<void(const std::string&)>;
    static void SetUrlOpener(UrlOpener opener);
    // Default identifier, no opener.
    static void Reset();
};

}  // namespace eng
