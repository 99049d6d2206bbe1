#pragma once
// A pause panel slot kept for the scenes that carry one; no flow of the game opens it yet.

#include "engine/core/Component.h"

namespace crumble {

class PausePanel : public eng::Component {
    ENG_COMPONENT(PausePanel)
};

}  // namespace crumble
