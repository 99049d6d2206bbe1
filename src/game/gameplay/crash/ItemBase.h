#pragma once
// A block of a crash tower. A block breaks once, in one of two ways: into particles (a dust
// effect of its kind replaces it and no body is left) or into chips (the broken-block
// template of its kind replaces it and throws its chip bodies outward). Taps break into
// particles; hard contacts decide through CrashCheck / KeepBlockCrashCheck.
//
// Resources by kind: "Effect/BreakParticle_<Kind>" and "Entities/Prefabs/Blocks/<Kind>_Break".
//
// Units: metres, kilograms, N·s. Block masses are set in the block templates
// (tools/crashlayouts) and recorded there with the reasoning behind them.

#include <string>

#include "engine/core/Component.h"

namespace crumble {

class ItemBase : public eng::Component {
    ENG_COMPONENT(ItemBase)
public:
    enum class ItemName { Pillar = 0, Platform = 1, Roof = 2, Square = 3, Triangle = 4 };

    ItemName itemName = ItemName::Pillar;
    // Set by the first break request; every later one is ignored.
    bool isBreak = false;

    // Replaces the block by its dust effect and a crack sound; destroyed at the end of the
    // frame. Does nothing on a block that already broke.
    void BreakToParticle();
    // Replaces the block by its chips, pushed away from the world origin, and a crash sound.
    void BreakToChip();

    // "Pillar" .. "Triangle".
    static const char* KindName(ItemName kind);
    static std::string ParticlePath(ItemName kind);
    static std::string BreakPath(ItemName kind);

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

private:
    // Creates the template under the block's parent and gives it the block's placement.
    eng::SceneObject* SpawnReplacement(const std::string& path);
};

}  // namespace crumble
