#pragma once
// On the root of every crash layout: the taps the player gets and the figures it holds, and
// optionally the home panel's line under the level number for this layout (a string-table
// key; the first layout explains the stars there).

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace crumble {

class CrashLevelProperty : public eng::Component {
    ENG_COMPONENT(CrashLevelProperty)
public:
    int step = 5;         // taps
    int peopleCount = 5;  // figures; must equal the figures of the layout
    std::string hint;     // "@crash:first_hint"; empty keeps the scene's own line
    // The blocks, in order, of a three-star line the level checker found (every figure
    // alive 10 s after the last tap): the bot plays it.
    std::vector<std::string> line;

    void Reflect(eng::FieldVisitor& v) override;
};

}  // namespace crumble
