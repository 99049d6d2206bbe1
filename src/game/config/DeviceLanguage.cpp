/*
 * Turns the system's language name into the lowercase label that picks the string table.
 */
#include "game/config/DeviceLanguage.h"

#include "engine/platform/SystemLanguage.h"

namespace crumble {

std::string DeviceLanguage() {
    return LanguageLabel(eng::Language::SystemName());
}

// Only ASCII letters are lowered; "ChineseSimplified" becomes "chinese", other names keep their
// own label.
std::string LanguageLabel(std::string_view systemLanguageName) {
    std::string label(systemLanguageName);
    for (char& c : label) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (label == "chinese" || label == "chinesesimplified") return "chinese";
    return label;
}

}  // namespace crumble
