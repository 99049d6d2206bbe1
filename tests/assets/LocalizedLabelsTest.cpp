// Every label a player sees in a shipped scene or template is named "@<key>" or set by code;
// each "@" key (and each key the code formats) must have a row in both string tables, or the
// player reads a placeholder in one of the languages.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <map>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/ProcessState.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "game/config/ConfigManager.h"
#include "game/config/LocalizedLabels.h"
#include "game/config/StringTemplate.h"
#include "game/core/TolvaUtils.h"
#include "game/gameplay/crash/CrashLevelProperty.h"
#include "game/ui/HomePanel.h"
#include "game/ui/WinPanel.h"

namespace fs = std::filesystem;

namespace {

const fs::path ROOT = fs::path(CRUMBLE_SOURCE_DIR) / "assets";

// "@key" -> where it was found, from the live objects of the engine.
void CollectKeys(eng::Engine& engine, const std::string& where,
                 std::map<std::string, std::string>& keys) {
    for (auto* label : engine.FindComponentsOfType<eng::Text>(true)) {
        const std::string& name = label->Owner()->Name();
        if (!name.empty() && name[0] == '@')
            keys.emplace(name, where + ": " + label->Owner()->Path());
    }
    for (auto* win : engine.FindComponentsOfType<crumble::WinPanel>(true))
        for (const std::string* key : {&win->failTitle, &win->failMessage, &win->savedMessage})
            if (!key->empty())
                keys.emplace(*key, where + ": " + win->Owner()->Path() + " (result texts)");
    // A crash layout's hint, shown on the home panel where a new idea arrives.
    for (auto* prop : engine.FindComponentsOfType<crumble::CrashLevelProperty>(true))
        if (!prop->hint.empty())
            keys.emplace(prop->hint, where + ": " + prop->Owner()->Path() + " (hint)");
}

bool IsTemplate(const fs::path& file) {
    auto text = eng::Resources::ReadFile(file);
    if (!text) return false;
    auto j = nlohmann::json::parse(*text, nullptr, false);
    return !j.is_discarded() && j.is_object() && j.contains("objects");
}

}  // namespace

TEST(LocalizedLabels, EveryAtLabelOfEverySceneAndTemplateHasARowInBothTables) {
    std::map<std::string, std::string> keys;  // key -> first place it is used
    for (auto& e : fs::directory_iterator(ROOT / "Scenes")) {
        if (e.path().extension() != ".json") continue;
        eng::ResetProcessState();
        eng::EngineConfig cfg;
        cfg.assetsDir = ROOT;
        eng::Engine engine(cfg);
        ASSERT_NE(engine.Scenes().LoadSceneNow(e.path().stem().string()), nullptr) << e.path();
        CollectKeys(engine, "scene " + e.path().stem().string(), keys);
    }
    for (auto& e : fs::recursive_directory_iterator(ROOT / "Resources")) {
        if (e.path().extension() != ".json" || !IsTemplate(e.path())) continue;
        eng::ResetProcessState();
        eng::EngineConfig cfg;
        cfg.assetsDir = ROOT;
        eng::Engine engine(cfg);
        auto path = fs::relative(e.path(), ROOT / "Resources").replace_extension().string();
        auto t = eng::Resources::Load<eng::Template>(path);
        ASSERT_TRUE(t) << path;
        t->Instantiate(nullptr);
        CollectKeys(engine, "template " + path, keys);
    }
    eng::ResetProcessState();
    keys.emplace(crumble::HomePanel::LEVEL_FORMAT_KEY, "HomePanel (level number format)");

    // The panels of both modes are localized, not only a corner of them.
    for (const char* expected : {"@start", "@next", "@result:complete", "@stone:pieces",
                                 "@crash:taps", "@loading", "@result:fail_title"})
        EXPECT_TRUE(keys.count(expected)) << expected << " is no longer used by any panel";

    for (const char* table : {"StringTemplate", "StringTemplate_Chinese"}) {
        std::string text = crumble::ConfigManager::GetConfigText(table);
        ASSERT_FALSE(text.empty()) << table;
        crumble::StringTemplate::SetSerializeCsv(text, table);
        for (auto& [key, where] : keys) {
            auto row = crumble::StringTemplate::Tem(key);
            EXPECT_TRUE(row && !row->text.empty())
                << table << " has no row " << key << " (used by " << where << ")";
        }
        auto level = crumble::StringTemplate::Tem(crumble::HomePanel::LEVEL_FORMAT_KEY);
        ASSERT_TRUE(level);
        EXPECT_NE(level->text.find("{0}"), std::string::npos)
            << table << ": the level format needs {0}";
    }
    crumble::ConfigManager::Reset();
}

#include "engine/core/Utf8.h"
#include "engine/ui/Font.h"

// The UI ships cut-down fonts: a table row with a character they lack would show the
// replacement glyph. Adding such a text means cutting the fonts again.
TEST(LocalizedLabels, EveryCharacterOfBothTablesHasAGlyphInTheShippedFonts) {
    eng::FontLibrary& lib = eng::FontLibrary::Get();
    for (const char* table : {"StringTemplate", "StringTemplate_Chinese"}) {
        auto text = eng::Resources::ReadFile(ROOT / "Resources" / (std::string(table) + ".txt"));
        ASSERT_TRUE(text) << table;
        std::set<char32_t> lacking;
        for (char32_t c : eng::DecodeUtf8(*text)) {
            if (c < 0x20) continue;
            for (bool bold : {false, true})
                if (!lib.Covers(lib.FaceFor("", bold, c), c)) lacking.insert(c);
        }
        std::string list;
        for (char32_t c : lacking) list += fmt::format(" U+{:04X}", uint32_t(c));
        EXPECT_TRUE(lacking.empty())
            << table
            << " uses characters the shipped fonts lack (run tools/fonts/subset_fonts):" << list;
    }
}

#include "engine/platform/SystemLanguage.h"

// Players read every panel in their own language: no label may spill out of its box, in
// either table, including the texts code fills in (a four-digit level, the lost-level texts).
TEST(LocalizedLabels, EveryLabelFitsItsBoxInEnglishAndChinese) {
    struct Restore {
        ~Restore() {
            eng::Language::SetOverride(std::nullopt);
            crumble::ConfigManager::Reset();
            eng::ResetProcessState();
        }
    } restore;
    for (const char* language : {"english", "chinese"}) {
        ASSERT_TRUE(eng::Language::SetOverride(std::string_view(language)));
        for (const char* scene : {"GameScene2", "GameScene1", "LoadingScene2"}) {
            eng::ResetProcessState();
            eng::EngineConfig cfg;
            cfg.assetsDir = ROOT;
            eng::Engine engine(cfg);
            crumble::ConfigManager::Reset();  // the table of this language, from these assets
            ASSERT_NE(engine.Scenes().LoadSceneNow(scene), nullptr) << scene;
            if (std::string_view(scene) == "GameScene2") {
                auto t = eng::Resources::Load<eng::Template>("Prefabs/WaittingDialog");
                ASSERT_TRUE(t);
                auto* overlay = t->InstantiateRoot(nullptr);
                crumble::TolvaUtils::AutoSetLabel(overlay);
            }
            for (auto* home : engine.FindComponentsOfType<crumble::HomePanel>(true))
                home->InitWithLevelProperty(9999);
            int checked = 0;
            for (auto* label : engine.FindComponentsOfType<eng::Text>(true)) {
                if (label->Owner()->Name() == "@start") {
                    EXPECT_EQ(label->GetText(),
                              language == std::string_view("chinese") ? "开始" : "START");
                }
                // The lost-level texts replace the result heading and message: try them too.
                std::vector<std::string> texts{label->GetText()};
                for (auto* win : engine.FindComponentsOfType<crumble::WinPanel>(true)) {
                    if (label == win->mTitleText.Get() && !win->failTitle.empty())
                        texts.push_back(crumble::LocalizedText(win->failTitle));
                    if (label == win->mMessageText.Get() && !win->failMessage.empty())
                        texts.push_back(crumble::LocalizedText(win->failMessage));
                    if (label == win->mMessageText.Get() && !win->savedMessage.empty())
                        texts.push_back(crumble::LocalizedText(win->savedMessage));
                }
                for (auto& text : texts) {
                    label->SetText(text);
                    EXPECT_FALSE(label->Layout().overflows)
                        << language << " " << scene << ": \"" << text << "\" spills out of "
                        << label->Owner()->Path() << " (" << label->Layout().size.x << " x "
                        << label->Layout().size.y << ")";
                    ++checked;
                }
            }
            EXPECT_GT(checked, 0) << scene;
        }
    }
}
