#pragma once
// Opens a page with the desktop's opener (xdg-open), passing the URL as one argument of an
// argument list: nothing is ever handed to a shell.

#include <string>

namespace crumble::desktop {

class UrlOpener {
public:
    // Starts the opener; false (logged) when it cannot be started.
    static bool Open(const std::string& url);
    // Collects openers that have finished (no zombies); called once per frame.
    static void Reap();
    // "mailto:" URL with every field percent-encoded.
    static std::string MailTo(const std::string& recipients, const std::string& subject,
                              const std::string& body);
    static std::string PercentEncode(const std::string& text);
};

}  // namespace crumble::desktop
