#pragma once
// Collision rules of the blocks. Both sides of a contact run their own rule; the isBreak
// guard of ItemBase makes a second request on the same block harmless.
//
// CrashCheck (ordinary blocks), on each contact that begins, with m = |total impulse| (N·s):
//   m <= 350          nothing
//   350 < m <= 900    this block and the other body's block (if any) break into chips,
//                     unless the other is the floor ("Ground") or a chip ("ChipBlock"), in
//                     which case only this block breaks
//   m > 900           this block and the other body's block break into particles; the floor
//                     is never broken
// KeepBlockCrashCheck (sturdy blocks): m > 400 breaks this block into chips; it never breaks
// the other body and never turns to dust from a collision.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace crumble {

class ItemBase;

class CrashCheck : public eng::Component {
    ENG_COMPONENT(CrashCheck)
public:
    static constexpr float crashForce = 350;
    static constexpr float toChipFoce = 900;

    eng::Ref<ItemBase> itemBase;  // the block's own, taken at creation

    // The rule above for one contact of this block.
    void OnContactBegin(const eng::Contact& contact) override;

protected:
    void OnCreate() override;
};

class KeepBlockCrashCheck : public eng::Component {
    ENG_COMPONENT(KeepBlockCrashCheck)
public:
    static constexpr float crashForce = 400;

    eng::Ref<ItemBase> itemBase;

    void OnContactBegin(const eng::Contact& contact) override;

protected:
    void OnCreate() override;
};

}  // namespace crumble
