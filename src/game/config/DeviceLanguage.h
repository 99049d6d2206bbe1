#pragma once
// The device's language as the tables choose by it. It sits with the tables because the
// string table is picked by it; the services' VXUtils::GetLanguage reports the same label.

#include <string>
#include <string_view>

namespace crumble {

// The system language as a lower-case label ("english", "german", ...), with "chinese" for
// both Chinese and Simplified Chinese; Traditional Chinese stays "chinesetraditional".
// `--language NAME` overrides the system language.
std::string DeviceLanguage();
// The label for a system language name as the engine spells it ("ChineseSimplified"):
// lower-cased, and "chinese" for "chinese" or "chinesesimplified".
std::string LanguageLabel(std::string_view systemLanguageName);

}  // namespace crumble
