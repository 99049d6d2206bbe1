#pragma once
// Put on a canvas (or any panel root): when it is created, every label below it named
// "@<key>", inactive panels included, takes its text from the string table of the player's
// language. Labels set by code (level number, counters) keep plain names.

#include "engine/core/Component.h"

namespace crumble {

class LabelLocalizer : public eng::Component {
    ENG_COMPONENT(LabelLocalizer)
protected:
    void OnCreate() override;
};

}  // namespace crumble
