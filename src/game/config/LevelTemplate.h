#pragma once
// Levels: the layout each one uses and the coins it rewards. Loaded with the other tables;
// no part of the game reads it (layouts are chosen from the stage number).

#include <string>
#include <string_view>
#include <tuple>

#include "game/config/TemplateTable.h"

namespace crumble {

struct LevelTemplate : TemplateTable<LevelTemplate> {
    std::string mapLayout;
    int rewardCoin = 0;
    static constexpr std::string_view TABLE_NAME = "LevelTemplate";
    static constexpr auto Fields() {
        return std::tuple{&LevelTemplate::mapLayout, &LevelTemplate::rewardCoin};
    }
};

}  // namespace crumble
