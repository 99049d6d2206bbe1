#pragma once
// The registry of the data tables: on the first use of any table it fetches every table's
// text at once (choosing the string table by the device language) and hands each text to
// its template class, which parses it lazily on its own first use. Static only; main thread.

#include <functional>
#include <string>

namespace crumble {

class ConfigManager {
public:
    // Whether the texts have been fetched. Set before the fetch starts, so a failing fetch
    // still counts as done and is not retried on every lookup.
    static inline bool sInitialized = false;
    // Optional rewrite of the detected language before the string table is chosen.
    // The game leaves it unset; it is there for builds that map languages differently.
    static inline std::function<std::string(const std::string&)> onLanguageConvert;

    // Fetches every table's text once; later calls do nothing. Template classes call it.
    static void Initialize();
    // Forgets the fetch and runs Initialize() again: the language is detected anew and every
    // table is rebuilt from a fresh text on its next use.
    static void Reset();
    // The text of the top-level text resource `name` ("StringTemplate"), read straight from
    // the resource file and not kept in the resource cache. A missing or unreadable resource
    // is logged with its name and gives the empty text.
    static std::string GetConfigText(const std::string& name);
    // The string table's resource for a language label: "StringTemplate_Chinese" for exactly
    // "chinese", else "StringTemplate".
    static std::string StringTableName(const std::string& language);
};

}  // namespace crumble
