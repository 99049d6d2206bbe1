#pragma once
// The platform layer's utility class. For now it holds the language detection that the
// data tables use to pick their string table.

#include <string>
#include <string_view>

namespace crumble::VX {

class VXUtils {
public:
    // The device's system language as a lower-case label ("english", "german", ...), with
    // "chinese" for both Chinese and Simplified Chinese; Traditional Chinese stays
    // "chinesetraditional". `--language NAME` overrides the system language.
    static std::string GetLanguage();

    // The label for a system language name as the engine spells it ("ChineseSimplified"):
    // lower-cased, and "chinese" for "chinese" or "chinesesimplified".
    static std::string LanguageLabel(std::string_view systemLanguageName);
};

}  // namespace crumble::VX
