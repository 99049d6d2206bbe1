/*
 * Checks what becomes of an analytics event between CustomEvent and its receivers: a file sink
 * writing one JSON object per line, a memory sink, and observers. Parameters must keep their order
 * and types on the way. Sinks and observers are registered on static state, so the fixture resets
 * it after each test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/Analytics.h"
#include "support/TempDir.h"

namespace {

using eng::Analytics;
using eng::AnalyticsParams;

class AnalyticsTest : public ::testing::Test {
protected:
    // Runs before mDir is destroyed, so the registrations are dropped while the directory still
    // exists.
    void TearDown() override { Analytics::Reset(); }
    test::TempDir mDir;
};

TEST_F(AnalyticsTest, FileLinesKeepParameterOrderAndTypes) {
    auto file = mDir.Path() / "analytics.jsonl";
    Analytics::AddSink(std::make_shared<eng::FileAnalyticsSink>(file));

    AnalyticsParams p;
    p.Add("zeta", "first")  // added first: stays first although it sorts last
        .Add("level", 3)
        .Add("score", std::int64_t{5000000000})
        .Add("Time", 0.1f)
        .Add("ratio", 0.25)
        .Add("isopen", true)
        .Add("none", nullptr)
        .Add("level", 4);  // an existing key keeps its place
    Analytics::CustomEvent("LevelFinish", p);
    Analytics::CustomEvent("AdImpression");
    Analytics::CustomEvent("empty", AnalyticsParams{});

    // The sink is still registered here, so each line must have reached the file by the time
    // CustomEvent returns.
    std::ifstream in(file);
    std::vector<nlohmann::ordered_json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::ordered_json::parse(line));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["name"], "LevelFinish");
    EXPECT_TRUE(lines[0]["time"].is_number());
    // The float must print as 0.1; simply widened to double it would read 0.10000000149011612.
    EXPECT_EQ(
        lines[0]["params"].dump(),
        R"({"zeta":"first","level":4,"score":5000000000,"Time":0.1,"ratio":0.25,"isopen":true,"none":null})");
    EXPECT_TRUE(lines[0]["params"]["level"].is_number_integer());
    EXPECT_TRUE(lines[0]["params"]["Time"].is_number_float());
    // No map and an empty map are different events.
    EXPECT_TRUE(lines[1]["params"].is_null());
    EXPECT_EQ(lines[2]["params"].dump(), "{}");
}

TEST_F(AnalyticsTest, MemorySinkAndObserversSeeTypedValues) {
    auto memory = std::make_shared<eng::MemoryAnalyticsSink>();
    Analytics::AddSink(memory);
    std::vector<std::string> seen;
    int id = Analytics::AddObserver([&](const eng::AnalyticsEvent& e) { seen.push_back(e.name); });

    Analytics::CustomEvent(
        "setting", AnalyticsParams().Add("type", "Music").Add("isopen", false).Add("n", 2.0f));
    // Removed between the two events: the observer sees only the first, the memory sink both.
    Analytics::RemoveObserver(id);
    Analytics::CustomEvent("rate");

    ASSERT_EQ(memory->Events().size(), 2u);
    const auto& params = *memory->Events()[0].params;
    std::vector<std::string> types;
    for (auto& [k, v] : params.Entries()) types.push_back(k + ":" + eng::TypeName(v));
    EXPECT_EQ(types, (std::vector<std::string>{"type:string", "isopen:bool", "n:float"}));
    EXPECT_EQ(eng::ToJson(*params.Find("n")).dump(), "2.0");  // a float stays a float in JSON
    EXPECT_FALSE(memory->Events()[1].params.has_value());
    EXPECT_EQ(seen, std::vector<std::string>{"setting"});
}

}  // namespace
