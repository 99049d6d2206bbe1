/*
 * Checks how the config tables get their texts and turn them into rows. ConfigManager fetches the
 * text of each table in one go and picks the string table by language; a table parses its text
 * only when it is first looked up. All of this is static state, which the ConfigTest fixture
 * resets before each test. A test that changes the language, the convert hook or the assets root
 * must do so before it calls Reset, because the fetch reads them there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ConfigFixture.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/platform/SystemLanguage.h"
#include "game/config/EnemyTemplate.h"
#include "game/config/GoldTemplate.h"
#include "game/config/LevelTemplate.h"
#include "game/config/MapTemplate.h"
#include "game/config/SoundTemplate.h"
#include "game/config/StageTemplate.h"
#include "game/config/StringTemplate.h"
#include "game/config/UpgradeTemplate.h"
#include "game/config/WeaponTemplate.h"
#include "game/services/VXUtils.h"

using namespace crumble;

namespace {

using ConfigManagerTest = ConfigTest;

// The text of the row "hello" in each of the two string tables. Whichever comes back from a lookup
// tells which table was loaded.
const char* ENGLISH_HELLO = "Hello from the English table";
const char* CHINESE_HELLO = "来自中文表的问候";

// A label is the name in lower case, except that ChineseSimplified shares the label "chinese".
// ChineseTraditional keeps a label of its own, so it does not select the Chinese table.
TEST(VXUtilsTest, LanguageLabels) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Chinese", "chinese"},
        {"ChineseSimplified", "chinese"},
        {"ChineseTraditional", "chinesetraditional"},
        {"English", "english"},
        {"SerboCroatian", "serbocroatian"},
        {"Unknown", "unknown"},
        {"CHINESE", "chinese"},
    };
    for (const auto& [name, label] : cases)
        EXPECT_EQ(VX::VXUtils::LanguageLabel(name), label) << name;
}

TEST_F(ConfigManagerTest, StringTableFollowsTheLanguage) {
    struct Case {
        std::string systemLanguage;
        std::string label;
        const char* hello;
    };
    const std::vector<Case> cases = {
        {"Chinese", "chinese", CHINESE_HELLO},
        {"ChineseSimplified", "chinese", CHINESE_HELLO},
        {"ChineseTraditional", "chinesetraditional", ENGLISH_HELLO},
        {"English", "english", ENGLISH_HELLO},
        {"Unknown", "unknown", ENGLISH_HELLO},
    };
    for (const auto& c : cases) {
        // The language is set before Reset, since the fetch picks the string table. Without the
        // Reset the lookup would still answer from the table of the previous case.
        ASSERT_TRUE(eng::Language::SetOverride(std::string_view(c.systemLanguage)));
        EXPECT_EQ(VX::VXUtils::GetLanguage(), c.label);
        ConfigManager::Reset();
        auto row = StringTemplate::Tem("hello");
        ASSERT_TRUE(row) << c.systemLanguage;
        EXPECT_EQ(row->text, c.hello) << c.systemLanguage;
        // Only the string table depends on the language.
        EXPECT_EQ(GoldTemplate::Tem("pack")->price, 99) << c.systemLanguage;
    }
}

TEST_F(ConfigManagerTest, LanguageConvertSeesTheDetectedLanguage) {
    eng::Language::SetOverride(eng::SystemLanguage::German);
    std::string seen;
    // The hook receives the detected label and its return value replaces it: "german" goes in,
    // "chinese" comes out, and the Chinese table is loaded on a German device. It refers to a
    // local variable, so it must not be called after this test; the fixture clears it.
    ConfigManager::onLanguageConvert = [&](const std::string& lang) {
        seen = lang;
        return std::string("chinese");
    };
    ConfigManager::Reset();
    EXPECT_EQ(seen, "german");
    EXPECT_EQ(StringTemplate::Tem("hello")->text, CHINESE_HELLO);
}

// The comparison is exact and case-sensitive. It expects a finished label, so even the name
// "Chinese" with its capital gets the default table.
TEST_F(ConfigManagerTest, OnlyExactlyChineseSelectsTheChineseTable) {
    EXPECT_EQ(ConfigManager::StringTableName("chinese"), "StringTemplate_Chinese");
    for (const char* other :
         {"Chinese", "chinesesimplified", "chinesetraditional", "english", ""}) {
        EXPECT_EQ(ConfigManager::StringTableName(other), "StringTemplate") << other;
    }
}

// The Reset in the fixture's SetUp has already done the fetch that is examined here.
TEST_F(ConfigManagerTest, FetchesEveryTextOnceAndParsesLazily) {
    // After a fetch every table has a text and none is built yet.
    EXPECT_TRUE(ConfigManager::sInitialized);
    EXPECT_FALSE(EnemyTemplate::sCSV.empty());
    EXPECT_FALSE(GoldTemplate::sCSV.empty());
    EXPECT_FALSE(LevelTemplate::sCSV.empty());
    EXPECT_FALSE(MapTemplate::sCSV.empty());
    EXPECT_FALSE(SoundTemplate::sCSV.empty());
    EXPECT_FALSE(StageTemplate::sCSV.empty());
    EXPECT_FALSE(StringTemplate::sCSV.empty());
    EXPECT_FALSE(UpgradeTemplate::sCSV.empty());
    EXPECT_FALSE(WeaponTemplate::sCSV.empty());
    EXPECT_FALSE(GoldTemplate::sInitialized);
    EXPECT_FALSE(WeaponTemplate::sInitialized);

    // The first lookup builds the weapon table and no other. The gold table stays unparsed until
    // the last line of this test.
    EXPECT_EQ(WeaponTemplate::Tem("hammer")->unlockLevel, 3);
    EXPECT_TRUE(WeaponTemplate::sInitialized);
    EXPECT_FALSE(GoldTemplate::sInitialized);  // untouched tables stay unparsed

    // A second Initialize does not fetch again, even when the resources moved away.
    const auto empty = std::filesystem::temp_directory_path() / "crumble_config_none";
    // An empty folder: a second fetch from here would find no tables. As the gold table is not
    // parsed yet, its row must come from the text kept from the first fetch.
    std::filesystem::create_directories(empty);
    eng::Resources::SetAssetsRoot(empty);
    ConfigManager::Initialize();
    EXPECT_EQ(GoldTemplate::Tem("pack")->price, 99);
}

TEST_F(ConfigManagerTest, FirstLookupRunsTheRegistry) {
    // Puts the registry back to the state before any fetch. The lookup then has to start the fetch
    // itself, which overwrites the text set by hand before the table parses it.
    ConfigManager::sInitialized = false;
    StringTemplate::SetSerializeCsv("stale%^%never used");
    auto row = StringTemplate::Tem("hello");  // the registry hands out the resource's text
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text, ENGLISH_HELLO);
    EXPECT_TRUE(ConfigManager::sInitialized);
    EXPECT_FALSE(StringTemplate::Tem("stale"));
}

TEST_F(ConfigManagerTest, ResetRebuildsEveryTableFromFreshText) {
    // One row of two cells, parted by "%^%", with "changed" as its key. It takes the place of the
    // whole table text, and Reset must drop both this text and the row built from it.
    GoldTemplate::SetSerializeCsv("changed%^%1");
    EXPECT_TRUE(GoldTemplate::Tem("changed"));
    ConfigManager::Reset();
    EXPECT_FALSE(GoldTemplate::Tem("changed"));
    EXPECT_EQ(GoldTemplate::Tem("pack")->price, 99);
}

TEST_F(ConfigManagerTest, RowsOfEveryTable) {
    // Fields next to each other expect different values, so cells read one place off would show.
    auto enemy = EnemyTemplate::Tem("slime");
    ASSERT_TRUE(enemy);
    EXPECT_EQ(enemy->BaseHp, 10);
    EXPECT_FLOAT_EQ(enemy->HpPower, 1.5f);
    EXPECT_EQ(enemy->BaseAttack, 2);
    EXPECT_FLOAT_EQ(enemy->AttackPower, 1.25f);
    EXPECT_EQ(enemy->BaseGold, 3);
    EXPECT_FLOAT_EQ(enemy->GoldPower, 2.0f);
    // Level and upgrade rows are looked up by a text and a number together, stage rows by a number
    // alone.
    EXPECT_EQ(LevelTemplate::Tem("stone", 1)->rewardCoin, 20);
    auto stage = StageTemplate::Tem(1);
    ASSERT_TRUE(stage);
    // Joining the three cells checks their order as well: swapping the first two, for example,
    // would give "bac".
    EXPECT_EQ(stage->map1 + stage->map2 + stage->map3, "abc");
    EXPECT_EQ(stage->type, "stone");
    EXPECT_EQ(stage->style, "marble");
    EXPECT_FLOAT_EQ(UpgradeTemplate::Tem("power", 1)->value, 1.5f);
    auto sound = SoundTemplate::Tem("Button1");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->ClipPath, "Audio/test_click");
    EXPECT_FLOAT_EQ(sound->Delay, 0.5f);
    EXPECT_FLOAT_EQ(sound->volume, 0.25f);
    EXPECT_TRUE(sound->IsLoop);
}

TEST_F(ConfigManagerTest, ByteOrderMarkIsNotPartOfTheFirstKey) {
    // A mark left at the start of the text would become part of the first cell, and the lookup of
    // "first" would find nothing.
    ASSERT_TRUE(MapTemplate::Tem("first"));
    EXPECT_EQ(MapTemplate::Tem("first")->mapLayout, "Layouts/B");
}

TEST_F(ConfigManagerTest, MissingResourcesAreLoggedByName) {
    const auto empty = std::filesystem::temp_directory_path() / "crumble_config_none";
    std::filesystem::create_directories(empty);
    eng::Resources::SetAssetsRoot(empty);
    // The capture must exist before Reset, because the missing tables are reported during the
    // fetch and not at the lookups.
    eng::LogCapture log;
    ConfigManager::Reset();
    for (const char* name :
         {"EnemyTemplate", "GoldTemplate", "LevelTemplate", "MapTemplate", "SoundTemplate",
          "StageTemplate", "StringTemplate", "UpgradeTemplate", "WeaponTemplate"}) {
        EXPECT_TRUE(log.Contains(std::string("Config table resource '") + name + "' is missing"))
            << name;
    }
    EXPECT_TRUE(ConfigManager::sInitialized);  // a failed fetch still counts as done
    // Lookups go on: no rows, no crash.
    EXPECT_FALSE(StringTemplate::Tem("hello"));
    EXPECT_FALSE(SoundTemplate::Tem("Button1"));
    // With no rows, a single lookup gives an empty result and a list lookup gives a list of size
    // 0.
    EXPECT_EQ(GoldTemplate::Lis("pack").size(), 0u);
}

TEST_F(ConfigManagerTest, MissingChineseTableIsLoggedByItsName) {
    const auto dir = std::filesystem::temp_directory_path() / "crumble_config_no_chinese";
    // Clears what an interrupted earlier run may have left, since copy_file fails if the target
    // already exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Resources");
    // Only the default string table is supplied, and it does hold "hello". A fall back to it would
    // therefore make the lookup below succeed and fail the test.
    std::filesystem::copy_file(
        std::filesystem::path(CRUMBLE_TEST_DATA) / "Resources" / "StringTemplate.txt",
        dir / "Resources" / "StringTemplate.txt");
    eng::Resources::SetAssetsRoot(dir);
    // The device stays English; the hook alone makes the registry ask for the Chinese table.
    ConfigManager::onLanguageConvert = [](const std::string&) { return std::string("chinese"); };
    eng::LogCapture log;
    ConfigManager::Reset();
    EXPECT_TRUE(log.Contains("Config table resource 'StringTemplate_Chinese' is missing"));
    EXPECT_FALSE(StringTemplate::Tem("hello"));  // no silent fall back to another language
    // The assets root still names this folder afterwards, which does no harm as SetUp points it
    // back at the test data before the next test.
    std::filesystem::remove_all(dir);
}

}  // namespace
