/*
 * Breaks a tower block by swapping it for a template chosen by its kind. Both break methods test
 * and set isBreak, spawn the replacement, play a randomly picked sound and request the owner's
 * destruction. The spawn comes before that request because the replacement takes its parent and
 * placement from the block. KindName supplies the word that completes each resource path.
 */
#include "game/gameplay/crash/ItemBase.h"
#include "engine/core/Reflect.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "game/audio/Sound2D.h"
#include "game/core/TolvaUtils.h"
#include "game/gameplay/crash/BreakItem.h"

namespace crumble {

ENG_REGISTER_COMPONENT(ItemBase);

const char* ItemBase::KindName(ItemName kind) {
    switch (kind) {
        case ItemName::Pillar:
            return "Pillar";
        case ItemName::Platform:
            return "Platform";
        case ItemName::Roof:
            return "Roof";
        case ItemName::Square:
            return "Square";
        case ItemName::Triangle:
            return "Triangle";
    }
    // Reached for a value outside the enum, which then counts as a Pillar.
    return "Pillar";
}

std::string ItemBase::ParticlePath(ItemName kind) {
    return std::string("Effect/BreakParticle_") + KindName(kind);
}

std::string ItemBase::BreakPath(ItemName kind) {
    return std::string("Entities/Prefabs/Blocks/") + KindName(kind) + "_Break";
}

void ItemBase::Reflect(eng::FieldVisitor& v) {
    // The names stand in the order of the enum values 0 to 4 and are spelled as in KindName; a new
    // kind has to be added to all three.
    v.Enum("itemName", itemName, {"Pillar", "Platform", "Roof", "Square", "Triangle"});
    v.Field("isBreak", isBreak);
}

void ItemBase::DumpState(nlohmann::json& out) const {
    out["itemName"] = KindName(itemName);
    out["isBreak"] = isBreak;
}

eng::SceneObject* ItemBase::SpawnReplacement(const std::string& path) {
    eng::SceneObject& self = *Owner();
    eng::SceneObject* parent = self.Parent();
    eng::SceneObject* made = parent ? TolvaUtils::InstantiateTemplate(path, parent)
                                    : TolvaUtils::InstantiateTemplate(path);
    if (!made) {
        eng::Log::Error("ItemBase on {}: no template at {}", self.Path(), path);
        return nullptr;
    }
    // The local scale carries over unchanged because the replacement hangs under the same parent
    // as the block.
    made->SetPositionAndRotation(self.Position(), self.Rotation());
    made->SetLocalScale(self.LocalScale());
    return made;
}

void ItemBase::BreakToParticle() {
    if (isBreak) return;
    isBreak = true;
    // The result is not needed: if the template is missing, SpawnReplacement logs it and the block
    // still sounds and disappears.
    SpawnReplacement(ParticlePath(itemName));
    Sound2D::PlayEffect(fmt::format("Audio/fragmentation0{}", eng::Random::Range(1, 2)));
    eng::Destroy(Owner());
}

void ItemBase::BreakToChip() {
    if (isBreak) return;
    isBreak = true;
    glm::vec3 position = Owner()->Position();
    if (eng::SceneObject* broken = SpawnReplacement(BreakPath(itemName))) {
        // Outward from the world origin; a block exactly at the origin gives no push.
        float len = glm::length(position);
        // Normalised by hand so that a zero length does not divide. A block at (3, 4, 0) has
        // length 5 and throws its chips along (0.6, 0.8, 0).
        glm::vec3 direction = len > 0 ? position / len : glm::vec3(0);
        if (auto* item = broken->GetComponent<BreakItem>())
            item->ShowRandomChip(direction);
        else
            eng::Log::Error("ItemBase: {} has no BreakItem", BreakPath(itemName));
    }
    eng::Destroy(Owner());
    Sound2D::PlayEffect(fmt::format("Audio/bomm0{}", eng::Random::Range(1, 3)));
}

}  // namespace crumble
