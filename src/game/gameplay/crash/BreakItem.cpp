/*
 * Shows a block as broken by switching on one randomly drawn child of its owner and pushing each
 * body inside.
 */
#include "game/gameplay/crash/BreakItem.h"
#include "engine/core/Reflect.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"

namespace crumble {

ENG_REGISTER_COMPONENT(BreakItem);

void BreakItem::Reflect(eng::FieldVisitor& v) {
    v.Field("force", force);
}

eng::SceneObject* BreakItem::ShowRandomChip(const glm::vec3& direction) {
    eng::SceneObject& root = *Owner();
    if (root.ChildCount() == 0) {
        eng::Log::Error("BreakItem on {}: no chip set to show", root.Path());
        return nullptr;
    }
    // The upper end is included, hence the minus one; the empty case has already returned.
    int index = eng::Random::Range(0, int(root.ChildCount()) - 1);
    eng::SceneObject* set = root.Child(size_t(index));
    set->SetActive(true);
    for (eng::Rigidbody* body : set->GetComponentsInChildren<eng::Rigidbody>()) {
        // Drawn anew per body: with force 500 and a unit direction, pushes range from 400 to 650.
        float factor = eng::Random::Range(0.8f, 1.3f);
        body->AddForce(direction * force * factor, eng::ForceMode::Force);
    }
    return set;
}

}  // namespace crumble
