#pragma once
// On the root of every crash layout: the taps the player gets and the figures it holds.

#include "engine/core/Component.h"

namespace crumble {

class CrashLevelProperty : public eng::Component {
    ENG_COMPONENT(CrashLevelProperty)
public:
    int step = 5;         // taps
    int peopleCount = 5;  // figures; must equal the figures of the layout

    void Reflect(eng::FieldVisitor& v) override;
};

}  // namespace crumble
