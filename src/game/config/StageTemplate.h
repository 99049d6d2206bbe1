#pragma once
// Stages: three maps, a mode and a visual style each. Loaded with the other tables; no part
// of the game reads it.

#include <string>
#include <string_view>
#include <tuple>

#include "game/config/TemplateTable.h"

namespace crumble {

struct StageTemplate : TemplateTable<StageTemplate> {
    std::string map1;
    std::string map2;
    std::string map3;
    std::string type;
    std::string style;
    static constexpr std::string_view TABLE_NAME = "StageTemplate";
    static constexpr auto Fields() {
        return std::tuple{&StageTemplate::map1, &StageTemplate::map2, &StageTemplate::map3,
                          &StageTemplate::type, &StageTemplate::style};
    }
};

}  // namespace crumble
