#include "game/services/VXUtils.h"

#include "engine/platform/SystemLanguage.h"

namespace crumble::VX {

std::string VXUtils::GetLanguage() {
    return LanguageLabel(eng::Language::SystemName());
}

std::string VXUtils::LanguageLabel(std::string_view systemLanguageName) {
    std::string label(systemLanguageName);
    for (char& c : label) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (label == "chinese" || label == "chinesesimplified") return "chinese";
    return label;
}

}  // namespace crumble::VX
