#pragma once
// The device's language as the game sees it: one of a fixed set of English language names
// written as one word ("English", "ChineseSimplified", ...). On the desktop it comes from the
// POSIX locale (LC_ALL, then LC_MESSAGES, then LANG); `--language NAME` overrides it.

#include <optional>
#include <string>
#include <string_view>

namespace eng {

enum class SystemLanguage {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Hungarian,
    Unknown
};

// "English" for SystemLanguage::English, and so on.
std::string_view LanguageName(SystemLanguage lang);
// The language of a name, ignoring letter case; nothing for a name not in the set.
std::optional<SystemLanguage> LanguageFromName(std::string_view name);
// The language of a locale string such as "de_DE.UTF-8", "zh_TW", "pt-BR" or "sr@latin".
// Chinese: CN/SG (or script Hans) give ChineseSimplified, TW/HK/MO (or Hant) give
// ChineseTraditional, plain "zh" gives Chinese. "C", "POSIX" and "" give English (the
// desktop's untranslated default); a language outside the set gives Unknown.
SystemLanguage LanguageFromLocale(std::string_view locale);

class Language {
public:
    // The override if set, else the language of the process environment's locale.
    static SystemLanguage System();
    static std::string_view SystemName() { return LanguageName(System()); }
    // Forces the language (`--language`); std::nullopt returns to the locale.
    static void SetOverride(std::optional<SystemLanguage> lang);
    // Sets the override from a name; an unknown name is logged and leaves it unchanged.
    static bool SetOverride(std::string_view name);
    // The locale string the desktop reads (LC_ALL, LC_MESSAGES, LANG: first non-empty).
    static std::string EnvironmentLocale();
};

}  // namespace eng
