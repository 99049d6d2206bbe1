// Texts that are not UTF-8 (a table edited in the wrong encoding, a name from a native
// message) reach files that hold JSON: they are written with the bad bytes replaced.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/Engine.h"
#include "engine/data/JsonText.h"
#include "engine/data/Resources.h"
#include "engine/platform/Paths.h"
#include "engine/runner/EventLog.h"
#include "engine/runner/Runner.h"
#include "engine/scene/SceneManager.h"
#include "native/desktop/NotificationSchedule.h"
#include "support/TempDir.h"

namespace {

// Neither 0xFF nor 0xFE can occur in UTF-8, so each byte is a bad sequence of its own.
const char* BAD = "stage \xff\xfe done";
// Two bad bytes give two U+FFFD characters, each spelled EF BF BD. A writer that merged them into
// one would fail here.
const char* REPLACED = "stage \xEF\xBF\xBD\xEF\xBF\xBD done";

std::string ReadAll(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TextOutputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The assets root is process-wide and the scene test runs with its own assets directory,
        // so the old root is kept for TearDown.
        mOldAssets = eng::Resources::AssetsRoot();
        eng::Paths::SetDataRoot(mDir.Path());
    }
    void TearDown() override {
        eng::Paths::ResetOverrides();
        eng::Resources::SetAssetsRoot(mOldAssets);
    }
    std::filesystem::path mOldAssets;
    test::TempDir mDir;
};

TEST_F(TextOutputsTest, NotificationScheduleKeepsReadingAndWriting) {
    using crumble::desktop::NotificationSchedule;
    NotificationSchedule::Add(BAD, 60);
    NotificationSchedule::Add("next", 120);
    // The second entry shows that bad text in one entry does not spoil those written after it.
    auto entries = NotificationSchedule::Read();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, REPLACED);
    EXPECT_EQ(entries[1].text, "next");

    // A hand-edited file with entries of the wrong shape: those are skipped.
    std::ofstream(NotificationSchedule::File())
        << R"({"notifications": [{"text": 5}, {"text": "ok", "waitSecond": "soon"}, {"text": "kept", "waitSecond": 9}]})";
    // The first entry has a number for its text and the second a word for its wait; the third has
    // the right type for both.
    entries = NotificationSchedule::Read();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "kept");
}

TEST_F(TextOutputsTest, EventsLogLinesStayJson) {
    auto file = mDir.Path() / "events.jsonl";
    ASSERT_TRUE(eng::EventLog::Open(file.string()));
    eng::EventLog::Write("analytics", {{"name", BAD}});
    // Closed before reading, so the line is on disk. One event was written, hence the whole file
    // parses as one JSON value.
    eng::EventLog::Close();
    auto line = eng::ParseJson(ReadAll(file));
    ASSERT_TRUE(line);
    EXPECT_EQ((*line)["name"], REPLACED);
}

TEST_F(TextOutputsTest, SceneDumpOfAnObjectWithABadName) {
    auto dump = mDir.Path() / "dump.json";
    eng::RunOptions opt;
    opt.headless = true;
    opt.assetsDir = CRUMBLE_TEST_DATA;
    opt.scene = "Plain";
    opt.frames = 2;
    opt.dataDir = mDir.Path().string();
    opt.dumps.push_back({dump.string(), -1});
    eng::RunnerHooks hooks;
    // The hook renames the first root, which must happen before the dump is written for the last
    // check to hold.
    hooks.finished = [](eng::Engine& e) {
        auto roots = e.Scenes().ActiveScene()->Roots();
        if (!roots.empty()) roots[0]->SetName(BAD);
        return false;
    };
    EXPECT_EQ(eng::RunGame(opt, hooks), 0);
    auto j = eng::ParseJson(ReadAll(dump));
    ASSERT_TRUE(j) << ReadAll(dump);
    // dump() leaves non-ASCII characters unescaped by default, so the replacement bytes can be
    // searched for as they are.
    EXPECT_NE(j->dump().find(REPLACED), std::string::npos);
}

}  // namespace
