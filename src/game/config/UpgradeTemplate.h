#pragma once
// Upgrades: price and effect per step. Loaded with the other tables; no part of the game
// reads it.

#include <string>
#include <string_view>
#include <tuple>

#include "game/config/TemplateTable.h"

namespace crumble {

struct UpgradeTemplate : TemplateTable<UpgradeTemplate> {
    int price = 0;
    float value = 0;
    static constexpr std::string_view TABLE_NAME = "UpgradeTemplate";
    static constexpr auto Fields() {
        return std::tuple{&UpgradeTemplate::price, &UpgradeTemplate::value};
    }
};

}  // namespace crumble
