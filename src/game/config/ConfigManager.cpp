#include "game/config/ConfigManager.h"

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/data/Resources.h"
#include "game/config/DeviceLanguage.h"
#include "game/config/EnemyTemplate.h"
#include "game/config/GoldTemplate.h"
#include "game/config/LevelTemplate.h"
#include "game/config/MapTemplate.h"
#include "game/config/SoundTemplate.h"
#include "game/config/StageTemplate.h"
#include "game/config/StringTemplate.h"
#include "game/config/UpgradeTemplate.h"
#include "game/config/WeaponTemplate.h"

namespace crumble {
namespace {

template <class T>
void Hand(const std::string& resourceName) {
    T::SetSerializeCsv(ConfigManager::GetConfigText(resourceName), resourceName);
}

}  // namespace

// The tables are fetched again on their next use (the language and assets root may differ).
ENG_REGISTER_RESET("ConfigManager", [] { ConfigManager::sInitialized = false; });

void ConfigManager::Initialize() {
    if (sInitialized) return;
    sInitialized = true;

    std::string language = DeviceLanguage();
    if (onLanguageConvert) language = onLanguageConvert(language);
    const std::string stringTable = StringTableName(language);
    eng::Log::Debug("Config tables: language '{}', string table {}", language, stringTable);

    // Every text at once, in a fixed order, even for tables nothing reads.
    Hand<EnemyTemplate>(std::string(EnemyTemplate::TABLE_NAME));
    Hand<GoldTemplate>(std::string(GoldTemplate::TABLE_NAME));
    Hand<LevelTemplate>(std::string(LevelTemplate::TABLE_NAME));
    Hand<MapTemplate>(std::string(MapTemplate::TABLE_NAME));
    Hand<SoundTemplate>(std::string(SoundTemplate::TABLE_NAME));
    Hand<StageTemplate>(std::string(StageTemplate::TABLE_NAME));
    Hand<StringTemplate>(stringTable);
    Hand<UpgradeTemplate>(std::string(UpgradeTemplate::TABLE_NAME));
    Hand<WeaponTemplate>(std::string(WeaponTemplate::TABLE_NAME));
}

void ConfigManager::Reset() {
    sInitialized = false;
    Initialize();
}

std::string ConfigManager::GetConfigText(const std::string& name) {
    // Read the file directly rather than through the resource cache: the text is copied out
    // once, so there is nothing worth keeping loaded.
    const auto file = eng::Resources::Resolve(name, eng::TextAsset::Extensions());
    if (file.empty()) {
        eng::Log::Error("Config table resource '{}' is missing (under {})", name,
                        eng::Resources::ResourcesRoot().string());
        return {};
    }
    const auto asset = eng::TextAsset::LoadFile(file, name);
    if (!asset) {
        eng::Log::Error("Config table resource '{}' could not be read ({})", name, file.string());
        return {};
    }
    std::string text = asset->text;
    // Editors like to add a byte-order mark; it would otherwise become part of the first key.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

std::string ConfigManager::StringTableName(const std::string& language) {
    return language == "chinese" ? "StringTemplate_Chinese" : "StringTemplate";
}

}  // namespace crumble
