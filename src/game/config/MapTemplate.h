#pragma once
// Map layouts by name. Loaded with the other tables; no part of the game reads it.

#include <string>
#include <string_view>
#include <tuple>

#include "game/config/TemplateTable.h"

namespace crumble {

struct MapTemplate : TemplateTable<MapTemplate> {
    std::string mapLayout;
    static constexpr std::string_view TABLE_NAME = "MapTemplate";
    static constexpr auto Fields() { return std::tuple{&MapTemplate::mapLayout}; }
};

}  // namespace crumble
