/*
 * Maps a locale string or a language name to one of a fixed set of languages, and a language back
 * to its name. The current language is worked out anew on each request: a stored override wins,
 * otherwise the environment's locale string is parsed. Parsing cuts the string at its first
 * separator and looks the code before it up in a table, while Chinese also needs the subtags after
 * it. The override is one static value shared by both setters and the getter, with no lock around
 * it.
 */
#include "engine/platform/SystemLanguage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "engine/core/Log.h"

namespace eng {
namespace {

// Indexed by the enum's value, so the order here must match the enum in the header. Unknown must
// stay last: its value, 42, gives the array its 43 entries, and LanguageName falls back to the
// last one.
constexpr std::array<std::string_view, static_cast<size_t>(SystemLanguage::Unknown) + 1> NAMES = {
    "Afrikaans",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "Chinese",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
    "German",
    "Greek",
    "Hebrew",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latvian",
    "Lithuanian",
    "Norwegian",
    "Polish",
    "Portuguese",
    "Romanian",
    "Russian",
    "SerboCroatian",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
    "ChineseSimplified",
    "ChineseTraditional",
    "Hungarian",
    "Unknown"};

using L = SystemLanguage;
// ISO 639-1 codes (and the old codes iw, in, ji still seen in the wild) to languages.
constexpr std::pair<std::string_view, SystemLanguage> CODES[] = {
    {"af", L::Afrikaans},     {"ar", L::Arabic},        {"eu", L::Basque},
    {"be", L::Belarusian},    {"bg", L::Bulgarian},     {"ca", L::Catalan},
    {"cs", L::Czech},         {"da", L::Danish},        {"nl", L::Dutch},
    {"en", L::English},       {"et", L::Estonian},      {"fo", L::Faroese},
    {"fi", L::Finnish},       {"fr", L::French},        {"de", L::German},
    {"el", L::Greek},         {"he", L::Hebrew},        {"iw", L::Hebrew},
    {"is", L::Icelandic},     {"id", L::Indonesian},    {"in", L::Indonesian},
    {"it", L::Italian},       {"ja", L::Japanese},      {"ko", L::Korean},
    {"lv", L::Latvian},       {"lt", L::Lithuanian},    {"no", L::Norwegian},
    {"nb", L::Norwegian},     {"nn", L::Norwegian},     {"pl", L::Polish},
    {"pt", L::Portuguese},    {"ro", L::Romanian},      {"ru", L::Russian},
    {"sr", L::SerboCroatian}, {"hr", L::SerboCroatian}, {"bs", L::SerboCroatian},
    {"sh", L::SerboCroatian}, {"sk", L::Slovak},        {"sl", L::Slovenian},
    {"es", L::Spanish},       {"sv", L::Swedish},       {"th", L::Thai},
    {"tr", L::Turkish},       {"uk", L::Ukrainian},     {"vi", L::Vietnamese},
    {"hu", L::Hungarian}};

std::string Lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char holding a UTF-8 byte may have.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Returned by reference, so the same function serves for reading and for writing the override.
std::optional<SystemLanguage>& LanguageOverride() {
    static std::optional<SystemLanguage> o;
    return o;
}

SystemLanguage ChineseVariant(std::string_view rest) {
    // `rest` is what follows "zh": subtags such as "_cn", "-hant-tw", "_tw.utf-8".
    std::string r = Lower(rest);
    // With one separator left, the test below has a single boundary to look for: "-hant-tw"
    // becomes "_hant_tw".
    for (char& c : r)
        if (c == '-' || c == '.' || c == '@') c = '_';
    // Matches whole subtags only. In "_cnx" the tag "cn" is found at 1 but followed by 'x', so the
    // search goes on behind it.
    auto has = [&](std::string_view tag) {
        size_t pos = 0;
        while ((pos = r.find(tag, pos)) != std::string::npos) {
            bool startOk = pos > 0 && r[pos - 1] == '_';
            size_t end = pos + tag.size();
            bool endOk = end == r.size() || r[end] == '_';
            if (startOk && endOk) return true;
            pos = end;
        }
        return false;
    };
    // A script subtag says it outright; otherwise the region decides.
    if (has("hans")) return L::ChineseSimplified;
    // Both scripts are tested before any region, so "zh-Hant-CN" gives ChineseTraditional.
    if (has("hant")) return L::ChineseTraditional;
    if (has("cn") || has("sg")) return L::ChineseSimplified;
    if (has("tw") || has("hk") || has("mo")) return L::ChineseTraditional;
    return L::Chinese;
}

}  // namespace

std::string_view LanguageName(SystemLanguage lang) {
    // A negative value turns into a huge index here, so the one upper bound check covers both
    // ends.
    auto i = static_cast<size_t>(lang);
    return i < NAMES.size() ? NAMES[i] : NAMES.back();
}

std::optional<SystemLanguage> LanguageFromName(std::string_view name) {
    std::string wanted = Lower(name);
    // "Unknown" is in the table too, so that name returns SystemLanguage::Unknown and not an empty
    // result.
    for (size_t i = 0; i < NAMES.size(); ++i)
        if (Lower(NAMES[i]) == wanted) return static_cast<SystemLanguage>(i);
    return std::nullopt;
}

SystemLanguage LanguageFromLocale(std::string_view locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C."))
        return L::English;
    // "pt-BR" splits into "pt" and "-BR". Without a separator `end` is npos, and substr then takes
    // the whole string as the code.
    size_t end = locale.find_first_of("_-.@");
    std::string code = Lower(locale.substr(0, end));
    std::string_view rest = end == std::string_view::npos ? std::string_view{} : locale.substr(end);
    if (code == "zh") return ChineseVariant(rest);
    for (auto& [c, lang] : CODES)
        if (c == code) return lang;
    return L::Unknown;
}

SystemLanguage Language::System() {
    if (LanguageOverride()) return *LanguageOverride();
    return LanguageFromLocale(EnvironmentLocale());
}

void Language::SetOverride(std::optional<SystemLanguage> lang) {
    LanguageOverride() = lang;
}

bool Language::SetOverride(std::string_view name) {
    auto lang = LanguageFromName(name);
    if (!lang) {
        Log::Warn("Language: unknown language name '{}'; keeping {}", name, SystemName());
        return false;
    }
    LanguageOverride() = lang;
    return true;
}

std::string Language::EnvironmentLocale() {
    // The first variable that is set and not empty wins, so an empty LC_ALL does not hide LANG. If
    // none qualifies, the empty result reads as English in LanguageFromLocale.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return {};
}

}  // namespace eng
