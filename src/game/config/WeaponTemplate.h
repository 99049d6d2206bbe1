#pragma once
// Tools and the level that unlocks each. Loaded with the other tables; no part of the game
// reads it.

#include <string>
#include <string_view>
#include <tuple>

#include "game/config/TemplateTable.h"

namespace crumble {

struct WeaponTemplate : TemplateTable<WeaponTemplate> {
    int unlockLevel = 0;
    static constexpr std::string_view TABLE_NAME = "WeaponTemplate";
    static constexpr auto Fields() { return std::tuple{&WeaponTemplate::unlockLevel}; }
};

}  // namespace crumble
