// The tables the game ships: every one loads without a complaint in both languages, both
// string tables carry the same keys, and every key the game looks up is there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "game/config/ConfigManager.h"
#include "game/config/EnemyTemplate.h"
#include "game/config/GoldTemplate.h"
#include "game/config/LevelTemplate.h"
#include "game/config/MapTemplate.h"
#include "game/config/SoundTemplate.h"
#include "game/config/StageTemplate.h"
#include "game/config/StringTemplate.h"
#include "game/config/TemplateCsv.h"
#include "game/config/UpgradeTemplate.h"
#include "game/config/WeaponTemplate.h"

using namespace crumble;

namespace {

class ShippedTables : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Resources::SetAssetsRoot(std::string(CRUMBLE_SOURCE_DIR) + "/assets");
    }
    void TearDown() override { ConfigManager::onLanguageConvert = nullptr; }

    // Loads the tables for `language` and builds every one of them.
    static void LoadAll(const std::string& language) {
        ConfigManager::onLanguageConvert = [language](const std::string&) { return language; };
        ConfigManager::Reset();
        EnemyTemplate::Serialize();
        GoldTemplate::Serialize();
        LevelTemplate::Serialize();
        MapTemplate::Serialize();
        SoundTemplate::Serialize();
        StageTemplate::Serialize();
        StringTemplate::Serialize();
        UpgradeTemplate::Serialize();
        WeaponTemplate::Serialize();
    }

    static std::vector<std::string> StringKeys() {
        std::vector<std::string> keys;
        for (const auto& [key, row] : StringTemplate::Dic()) keys.push_back(key);
        return keys;
    }
};

// Warnings and errors only: the registry's debug line is not a complaint.
class ProblemLog {
public:
    ProblemLog() {
        mId = eng::Log::AddSink([this](eng::LogLevel level, std::string_view line) {
            if (level >= eng::LogLevel::Warning) mLines.emplace_back(line);
        });
    }
    ~ProblemLog() { eng::Log::RemoveSink(mId); }
    const std::vector<std::string>& Lines() const { return mLines; }

private:
    int mId;
    std::vector<std::string> mLines;
};

bool HasOuterBlank(const std::string& s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return !s.empty() && (blank(s.front()) || blank(s.back()));
}

TEST_F(ShippedTables, LoadCleanlyInBothLanguages) {
    for (const char* language : {"english", "chinese"}) {
        ProblemLog log;
        LoadAll(language);
        EXPECT_TRUE(log.Lines().empty())
            << language << ": " << ::testing::PrintToString(log.Lines());
        EXPECT_GE(EnemyTemplate::Dic().size(), 2u);
        EXPECT_GE(GoldTemplate::Dic().size(), 2u);
        EXPECT_GE(LevelTemplate::Dic().size(), 2u);
        EXPECT_GE(MapTemplate::Dic().size(), 2u);
        EXPECT_GE(StageTemplate::Dic().size(), 2u);
        EXPECT_GE(UpgradeTemplate::Dic().size(), 2u);
        EXPECT_GE(WeaponTemplate::Dic().size(), 2u);
        for (const auto& [key, row] : StringTemplate::Dic()) {
            EXPECT_FALSE(key.empty()) << language;
            EXPECT_FALSE(HasOuterBlank(key)) << language << " key '" << key << "'";
            EXPECT_FALSE(row->text.empty()) << language << " " << key;
            EXPECT_FALSE(HasOuterBlank(row->text)) << language << " " << key;
        }
    }
}

TEST_F(ShippedTables, BothStringTablesHaveTheSameKeys) {
    LoadAll("english");
    const auto english = StringKeys();
    const auto englishHello = StringTemplate::Tem("@next")->text;
    LoadAll("chinese");
    EXPECT_EQ(StringKeys(), english);
    EXPECT_NE(StringTemplate::Tem("@next")->text, englishHello);  // really the other table
}

TEST_F(ShippedTables, KeysTheGameLooksUp) {
    for (const char* language : {"english", "chinese"}) {
        LoadAll(language);
        for (const char* key : {"notify:nextday", "notify:thirdday", "notify:fourthday"}) {
            auto row = StringTemplate::Tem(key);
            ASSERT_TRUE(row) << language << " " << key;
            // Several reminders share a text, so each offers a few to pick from.
            const auto pieces = TemplateCsv::Split(row->text, "|||");
            EXPECT_GE(pieces.size(), 2u) << language << " " << key;
            for (auto piece : pieces) EXPECT_FALSE(piece.empty()) << language << " " << key;
        }
        for (const char* key : {"tips:noad", "Share:Text1", "@level", "@tap_to_start", "@start",
                                "@next", "@retry", "@settings", "@music", "@sound", "@vibrate",
                                "@share", "@rate", "@privacy", "@rules", "@feedback"}) {
            EXPECT_TRUE(StringTemplate::Tem(key)) << language << " " << key;
        }
    }
}

TEST_F(ShippedTables, SoundsTheGamePlays) {
    LoadAll("english");
    for (const char* key : {"Button1", "FlyGold"}) {
        auto row = SoundTemplate::Tem(key);
        ASSERT_TRUE(row) << key;
        // The clip is a shipped sound (audio clips load from .wav or .ogg).
        EXPECT_FALSE(eng::Resources::Resolve(row->ClipPath, {".wav", ".ogg"}).empty())
            << key << " plays missing clip " << row->ClipPath;
        EXPECT_GT(row->volume, 0.0f) << key;
        EXPECT_LE(row->volume, 1.0f) << key;
        EXPECT_FALSE(row->IsLoop) << key;  // one-shot UI sounds
    }
}

TEST_F(ShippedTables, MusicLoopDecodesAndLoopsWithoutASeam) {
    LoadAll("english");
    auto row = SoundTemplate::Tem("BGM");
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->IsLoop);
    const auto file = eng::Resources::Resolve(row->ClipPath, eng::AudioClip::Extensions());
    ASSERT_FALSE(file.empty()) << row->ClipPath;
    // Loaded directly, not through the resource cache, so no other test sees it.
    auto clip = eng::AudioClip::LoadFile(file, row->ClipPath);
    ASSERT_TRUE(clip) << file;
    ASSERT_EQ(clip->Channels(), 1);
    // Sixteen beats at 120 a minute to the sample: a loop a few samples short drifts off beat.
    EXPECT_EQ(clip->FrameCount(), size_t(8 * clip->Frequency()));
    // The step from the last sample back to the first is no bigger than the loop's own
    // steps; a click at the seam would be.
    const auto s = clip->Samples();
    int largestStep = 0;
    for (size_t i = 1; i < s.size(); ++i)
        largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep / 4);
}

}  // namespace
