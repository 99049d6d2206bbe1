#pragma once
// The root of a broken-block template: each child is one complete, inactive set of chip
// bodies (an alternative way for the block to fall apart). Showing the block broken picks
// one set, switches it on and pushes every chip outward.

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace crumble {

class BreakItem : public eng::Component {
    ENG_COMPONENT(BreakItem)
public:
    // Newtons, acting for one physics step on each chip (times a random 0.8..1.3).
    float force = 500;

    // Activates a random chip set and gives each of its bodies direction x force x factor as
    // a continuous force over the next physics step. Returns the set shown, or nullptr when
    // the template has no child.
    eng::SceneObject* ShowRandomChip(const glm::vec3& direction);

    void Reflect(eng::FieldVisitor& v) override;
};

}  // namespace crumble
