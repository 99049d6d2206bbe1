#pragma once
// Sprites by name from the three sprite atlases under "UI/" (Game, Background,
// PhysicsObject), each loaded on its first use and kept, with every looked-up sprite, for
// the life of the app. A missing atlas or sprite gives nullptr (logged once).

#include <map>
#include <memory>
#include <string>

namespace eng {
class Sprite;
class SpriteAtlas;
}  // namespace eng

namespace crumble {

class GuiAtlas {
public:
    enum class AtlasType { Game = 0, Background = 1, PhysicsObject = 2 };
    struct SpriteAtlasInfo {
        std::shared_ptr<eng::SpriteAtlas> spriteAtlas;
        std::map<std::string, std::shared_ptr<eng::Sprite>> sprites;
    };
    static std::map<AtlasType, SpriteAtlasInfo> atlas;

    static std::shared_ptr<eng::Sprite> GetSprite(AtlasType type, const std::string& name);
    static const char* AtlasName(AtlasType type);
    // A fresh run (tests): forgets every atlas.
    static void ResetStatics() { atlas.clear(); }
};

}  // namespace crumble
