#pragma once
// Sound effects by key ("Button1", "FlyGold"): the keyed sound layer plays them.

#include <string>
#include <string_view>
#include <tuple>

#include "game/config/TemplateTable.h"

namespace crumble {

struct SoundTemplate : TemplateTable<SoundTemplate> {
    std::string ClipPath;  // audio clip resource path, as the 2D player loads it
    float Delay = 0;       // seconds before the effect starts; 0 or less starts it at once
    float volume = 0;      // 0 to 1
    bool IsLoop = false;   // repeats until stopped
    static constexpr std::string_view TABLE_NAME = "SoundTemplate";
    static constexpr auto Fields() {
        return std::tuple{&SoundTemplate::ClipPath, &SoundTemplate::Delay, &SoundTemplate::volume,
                          &SoundTemplate::IsLoop};
    }
};

}  // namespace crumble
