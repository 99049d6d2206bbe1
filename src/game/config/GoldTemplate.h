#pragma once
// Coin packs and their prices. Loaded with the other tables; no part of the game reads it.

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
