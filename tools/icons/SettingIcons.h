#pragma once
// The settings menu's round buttons (GameTexture/home/setting/): a coloured disc with a white
// glyph, 168 px (84 canvas units), one per button kind and state.

#include <vector>

#include "Draw.h"

namespace icons {

// Every sprite of the settings menu, its own gear button first.
std::vector<Sprite> SettingIcons();

}  // namespace icons
