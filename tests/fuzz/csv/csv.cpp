// Data tables: the row and cell format, every cell type (text, int, float, bool) and lookups.
#include "FuzzSupport.h"
#include "game/config/ConfigManager.h"
#include "game/config/EnemyTemplate.h"
#include "game/config/SoundTemplate.h"
#include "game/config/TemplateCsv.h"

using namespace crumble;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    ConfigManager::Initialize();  // first, or it would hand out the shipped texts over ours
    std::string text = fuzz::Text(data, size);
    SoundTemplate::SetSerializeCsv(text, "fuzz");
    EnemyTemplate::SetSerializeCsv(text, "fuzz");
    // Lookups of the first rows only: every lookup walks the table, and a few are enough to
    // reach the key code.
    auto sounds = SoundTemplate::Lis();
    for (size_t i = 0; i < sounds.size() && i < 8; ++i) SoundTemplate::Tem(sounds[i]->key);
    auto enemies = EnemyTemplate::Lis();
    for (size_t i = 0; i < enemies.size() && i < 8; ++i) EnemyTemplate::Lis(enemies[i]->key);
    for (auto cell : TemplateCsv::Split(text, TemplateCsv::CELL_SEPARATOR)) {
        TemplateCsv::ParseFloat(cell);
        TemplateCsv::Quoted(cell);
    }
    return 0;
}
