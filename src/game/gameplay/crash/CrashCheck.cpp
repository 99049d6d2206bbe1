/*
 * Turns the impulse of each new contact into break requests on the blocks involved. Both
 * components look up the ItemBase beside them at creation and compare impulses against their own
 * thresholds.
 */
#include "game/gameplay/crash/CrashCheck.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Contact.h"
#include "game/gameplay/crash/ItemBase.h"

namespace crumble {

ENG_REGISTER_COMPONENT(CrashCheck);
ENG_REGISTER_COMPONENT(KeepBlockCrashCheck);

namespace {
// A missing ItemBase is only logged; the contact handlers then skip their own side.
ItemBase* OwnItem(eng::Component& c) {
    auto* item = c.Owner()->GetComponent<ItemBase>();
    if (!item) eng::Log::Warn("{} on {}: no ItemBase beside it", c.TypeName(), c.Owner()->Path());
    return item;
}
}  // namespace

void CrashCheck::OnCreate() {
    itemBase = OwnItem(*this);
}

void CrashCheck::OnContactBegin(const eng::Contact& contact) {
    float m = contact.impulse;
    // The limit itself does not break: 350 does nothing, and 900 still gives chips.
    if (m <= crashForce) return;
    eng::SceneObject* other = contact.OtherObject();
    bool ground = other && other->CompareTag("Ground");
    ItemBase* self = itemBase.Get();
    if (m > toChipFoce) {
        // The search goes up the parents, so a hit on a child object still finds its block.
        if (!ground && other)
            if (auto* item = other->GetComponentInParent<ItemBase>()) item->BreakToParticle();
        if (self) self->BreakToParticle();
        return;
    }
    // Chips are spared only in this middle range; above 900 just the floor is.
    if (!ground && other && !other->CompareTag("ChipBlock"))
        if (auto* item = other->GetComponentInParent<ItemBase>()) item->BreakToChip();
    if (self) self->BreakToChip();
}

void KeepBlockCrashCheck::OnCreate() {
    itemBase = OwnItem(*this);
}

void KeepBlockCrashCheck::OnContactBegin(const eng::Contact& contact) {
    if (contact.impulse > crashForce)
        if (ItemBase* self = itemBase.Get()) self->BreakToChip();
}

}  // namespace crumble
