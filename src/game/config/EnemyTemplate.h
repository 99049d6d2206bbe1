#pragma once
// Enemy stats by kind: base values and their growth per level. Loaded with the other
// tables; no part of the game reads it.

#include <string>
#include <string_view>
#include <tuple>

#include "game/config/TemplateTable.h"

namespace crumble {

struct EnemyTemplate : TemplateTable<EnemyTemplate> {
    int BaseHp = 0;
    float HpPower = 0;
    int BaseAttack = 0;
    float AttackPower = 0;
    int BaseGold = 0;
    float GoldPower = 0;
    static constexpr std::string_view TABLE_NAME = "EnemyTemplate";
    static constexpr auto Fields() {
        return std::tuple{&EnemyTemplate::BaseHp,     &EnemyTemplate::HpPower,
                          &EnemyTemplate::BaseAttack, &EnemyTemplate::AttackPower,
                          &EnemyTemplate::BaseGold,   &EnemyTemplate::GoldPower};
    }
};

}  // namespace crumble
