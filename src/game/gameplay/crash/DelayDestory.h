#pragma once
// Destroys its object destroyTime seconds (game time) after the component starts: effects
// and chips clean themselves up.

#include "engine/core/Component.h"

namespace crumble {

class DelayDestory : public eng::Component {
    ENG_COMPONENT(DelayDestory)
public:
    float destroyTime = 10;

    void Reflect(eng::FieldVisitor& v) override;

protected:
    void OnStart() override;
};

}  // namespace crumble
