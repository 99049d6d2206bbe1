#pragma once
// Coin amounts: packs and their prices, and what a won level pays by its stars
// ("stars:1" to "stars:3", read by GameManager::CoinsForStars).

#include <string>
#include <string_view>
#include <tuple>

#include "game/config/TemplateTable.h"

namespace crumble {

struct GoldTemplate : TemplateTable<GoldTemplate> {
    int price = 0;
    static constexpr std::string_view TABLE_NAME = "GoldTemplate";
    static constexpr auto Fields() { return std::tuple{&GoldTemplate::price}; }
};

}  // namespace crumble
