#include "game/services/VXUtils.h"

namespace crumble::VX {
namespace {
// The engine's name of the device language; English until the platform layer reports it.
std::string_view SystemLanguageName() {
    return "English";
}
}  // namespace

std::string VXUtils::GetLanguage() {
    return LanguageLabel(SystemLanguageName());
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
