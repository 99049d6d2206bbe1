/*
 * Looks sprites up through two levels of cache: atlas type to loaded atlas, then sprite name to
 * sprite. GetSprite fills both on demand, and AtlasName supplies the resource path and the log
 * text. Failures are cached as well, so a name that was missing once stays null until ResetStatics
 * clears the map.
 */
#include "game/ui/toolkit/GuiAtlas.h"

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/data/Resources.h"
#include "engine/ui/Sprite.h"

namespace crumble {

std::map<GuiAtlas::AtlasType, GuiAtlas::SpriteAtlasInfo> GuiAtlas::atlas;
ENG_REGISTER_RESET("GuiAtlas::atlas", &GuiAtlas::ResetStatics);

const char* GuiAtlas::AtlasName(AtlasType type) {
    switch (type) {
        case AtlasType::Game:
            return "Game";
        case AtlasType::Background:
            return "Background";
        case AtlasType::PhysicsObject:
            return "PhysicsObject";
    }
    return "Game";
}

std::shared_ptr<eng::Sprite> GuiAtlas::GetSprite(AtlasType type, const std::string& name) {
    auto found = atlas.find(type);
    if (found == atlas.end()) {
        SpriteAtlasInfo info;
        std::string path = std::string("UI/") + AtlasName(type);
        info.spriteAtlas = eng::Resources::Load<eng::SpriteAtlas>(path);
        if (!info.spriteAtlas) eng::Log::Warn("GuiAtlas: no sprite atlas {}", path);
        // Stored even when the load failed, so later calls neither load again nor repeat the
        // warning.
        found = atlas.emplace(type, std::move(info)).first;
    }
    SpriteAtlasInfo& info = found->second;
    auto sprite = info.sprites.find(name);
    if (sprite == info.sprites.end()) {
        std::shared_ptr<eng::Sprite> s;
        if (info.spriteAtlas) s = info.spriteAtlas->GetSprite(name);
        // Without an atlas the warning above has already been logged, so single names stay quiet.
        if (!s && info.spriteAtlas)
            eng::Log::Warn("GuiAtlas: no sprite {} in UI/{}", name, AtlasName(type));
        // A null sprite is stored too, which keeps the warning to one per name.
        sprite = info.sprites.emplace(name, std::move(s)).first;
    }
    return sprite->second;
}

}  // namespace crumble
