// The reminders of a real run: the game binary headless in Chinese, leaving and coming back
// by scripted focus events, the native calls in the events log and the desktop's schedule.

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/data/Resources.h"
#include "game/config/ConfigManager.h"
#include "game/config/TemplateCsv.h"
#include "game/core/GameTest.h"
#include "support/GameBinary.h"
#include "support/TempDir.h"

namespace {

using test::GameBinary;
// The "|||" alternatives of a key of the Chinese string table, read from its resource.
std::set<std::string> ChineseAlternatives(const std::string& key) {
    eng::Resources::SetAssetsRoot(gametest::GameAssets());
    const std::string csv = crumble::ConfigManager::GetConfigText("StringTemplate_Chinese");
    namespace TemplateCsv = crumble::TemplateCsv;
    for (auto row : TemplateCsv::Split(csv, TemplateCsv::ROW_SEPARATOR)) {
        auto cells = TemplateCsv::Split(row, TemplateCsv::CELL_SEPARATOR);
        if (cells.size() < 2 || cells[0] != key) continue;
        std::set<std::string> out;
        std::string text(cells[1]);
        for (size_t at; (at = text.find("|||")) != std::string::npos; text.erase(0, at + 3))
            out.insert(text.substr(0, at));
        out.insert(text);
        return out;
    }
    return {};
}

// Seconds past midnight of a "YYYY-MM-DD HH:MM:SS" text.
int ClockSeconds(const std::string& due) {
    return std::stoi(due.substr(11, 2)) * 3600 + std::stoi(due.substr(14, 2)) * 60 +
           std::stoi(due.substr(17, 2));
}
}  // namespace

TEST(HeadlessReminders, LeavingInChineseSchedulesSevenAndComingBackWithdrawsThem) {
    const auto game = GameBinary();
    if (!std::filesystem::exists(game)) GTEST_SKIP() << "no game binary next to the tests";
    test::TempDir dir;
    const auto script = dir.Path() / "focus.json";
    const auto events = dir.Path() / "events.jsonl";
    // Leave, come back, leave again.
    std::ofstream(script) << R"([{"t": 1, "focus": false}, {"t": 1.5, "focus": true},
                                 {"t": 2, "focus": false}])";
    const std::string cmd = "'" + game.string() + "' --headless --seconds 2.5 --language chinese" +
                            " --script '" + script.string() + "' --data-dir '" +
                            dir.Path().string() + "' --events-out '" + events.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    // The reminder calls in order: C = withdraw all, A = add one.
    std::string sequence;
    std::vector<std::string> texts;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        if (j["kind"] != "native_call") continue;
        if (j["method"] == "ClearAllLocalNotifications") sequence += 'C';
        if (j["method"] == "AddLocalNotification") {
            sequence += 'A';
            texts.push_back(j["args"][0]["value"]);
            EXPECT_EQ(j["args"][1]["type"], "float");
        }
    }
    EXPECT_EQ(sequence,
              "CAAAAAAA"
              "C"
              "CAAAAAAA");
    ASSERT_EQ(texts.size(), 14u);
    const auto nextDay = ChineseAlternatives("notify:nextday");
    const auto thirdDay = ChineseAlternatives("notify:thirdday");
    const auto fourthDay = ChineseAlternatives("notify:fourthday");
    ASSERT_GE(nextDay.size(), 2u);
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto& from = i % 7 == 0 ? nextDay : i % 7 < 4 ? thirdDay : fourthDay;
        EXPECT_TRUE(from.contains(texts[i])) << "#" << i << ": " << texts[i];
    }

    // The desktop's schedule: the second leaving's seven, each due at its time of day (the
    // native side dates them by its own clock, a second or so after the game read its own).
    std::ifstream file(dir.Path() / "data" / "notifications.json");
    ASSERT_TRUE(file) << "no schedule file";
    auto list = nlohmann::json::parse(file)["notifications"];
    ASSERT_EQ(list.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(list[i]["text"], texts[7 + i]);
        const int at = ClockSeconds(list[i]["due"]);
        if (i == 0) {
            const bool day = list[i]["waitSecond"] == 86400;
            EXPECT_TRUE(day || std::abs(at - 22 * 3600) <= 2) << list[i].dump();
        } else {
            const int expected = (i < 4 ? 12 * 3600 : 18 * 3600) + 15 * 60;
            EXPECT_LE(std::abs(at - expected), 2) << list[i].dump();
        }
        if (i > 1 && i != 4) {
            EXPECT_GT(list[i]["due"], list[i - 1]["due"]) << "later days";
        }
    }
}
