// Another program holding the preference store (an open transaction, a backup tool) used to
// freeze the frame for 2 s per write and then drop the change for good.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "support/GameBinary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using eng::SqlitePreferenceStore;

namespace {

// Another program's connection holding the store's write lock until Release.
class Holder {
public:
    explicit Holder(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &mDb), SQLITE_OK);
        EXPECT_EQ(
            sqlite3_exec(mDb, "BEGIN EXCLUSIVE; INSERT OR REPLACE INTO prefs VALUES('other', 0, 1)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
            << sqlite3_errmsg(mDb);
    }
    ~Holder() { Release(); }
    void Release() {
        if (!mDb) return;
        sqlite3_exec(mDb, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(mDb);
        mDb = nullptr;
    }

private:
    sqlite3* mDb = nullptr;
};

class LockedStoreTest : public ::testing::Test {
protected:
    fs::path File() const { return mDir.Path() / SqlitePreferenceStore::FILE_NAME; }
    void SetUp() override {
        SqlitePreferenceStore store(File());
        ASSERT_TRUE(store.SetInt("StageLevel", 6));
        ASSERT_TRUE(store.SetInt("coin", 300));
        ASSERT_TRUE(store.SetInt("is_vibrate_on", 1));
    }
    template <class T>
    T Stored(const std::string& key, T def) {
        SqlitePreferenceStore store(File());
        auto v = store.Get(key);
        return v && std::holds_alternative<T>(*v) ? std::get<T>(*v) : def;
    }
    test::TempDir mDir;
};

TEST_F(LockedStoreTest, ChangesMadeWhileHeldAreKeptAndSavedAtTheNextWriteOrSave) {
    SqlitePreferenceStore store(File());
    eng::LogCapture log;
    {
        Holder other(File());
        EXPECT_FALSE(store.SetInt("IsBackgroundMute", 1));
        EXPECT_FALSE(store.SetInt("StageLevel", 7));
        EXPECT_FALSE(store.DeleteKey("coin"));
        EXPECT_EQ(store.UnsavedCount(), 3u);
        EXPECT_EQ(store.GetInt("StageLevel"), 7);  // this run sees its own changes
        EXPECT_TRUE(log.Contains("is held by another program; 1 change(s) kept"));
        // Writing a value the key already holds writes nothing, so it cannot fail.
        EXPECT_TRUE(store.SetInt("is_vibrate_on", 1));
        EXPECT_EQ(store.UnsavedCount(), 3u);
    }
    EXPECT_TRUE(store.SetInt("StageLevel", 8));  // the next write takes the kept ones along
    EXPECT_EQ(store.UnsavedCount(), 0u);
    EXPECT_TRUE(log.Contains("is free again; the 3 kept change(s) are saved"));
    EXPECT_EQ(Stored<int32_t>("IsBackgroundMute", 0), 1);
    EXPECT_EQ(Stored<int32_t>("StageLevel", 0), 8);
    EXPECT_EQ(Stored<int32_t>("coin", -1), -1);
    EXPECT_EQ(Stored<int32_t>("other", 0), 1);  // the other program's write stays

    // Save() retries too.
    {
        Holder other(File());
        EXPECT_FALSE(store.SetString("name", "stone"));
        store.Save();
        EXPECT_EQ(store.UnsavedCount(), 1u);
    }
    store.Save();
    EXPECT_EQ(store.UnsavedCount(), 0u);
    EXPECT_EQ(Stored<std::string>("name", ""), "stone");
}

TEST_F(LockedStoreTest, TheEndOfARunWaitsForTheStoreAndReportsWhatItCouldNotSave) {
    {
        SqlitePreferenceStore store(File());
        Holder other(File());
        EXPECT_FALSE(store.SetInt("StageLevel", 9));
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other.Release();
        });
        EXPECT_TRUE(store.SaveBeforeExit(5000));
        release.join();
    }
    EXPECT_EQ(Stored<int32_t>("StageLevel", 0), 9);

    eng::LogCapture log;
    {
        SqlitePreferenceStore store(File());
        Holder other(File());
        EXPECT_FALSE(store.SetInt("StageLevel", 10));
        EXPECT_FALSE(store.SetFloat("volume", 0.5f));
        EXPECT_FALSE(store.SaveBeforeExit(50));
        EXPECT_TRUE(log.Contains("could not save 'StageLevel' = 10 to"));
        EXPECT_TRUE(log.Contains("could not save 'volume' = 0.5 to"));
    }
    EXPECT_EQ(Stored<int32_t>("StageLevel", 0), 9);

    // A store closed once the other program let go saves what it kept.
    {
        SqlitePreferenceStore store(File());
        {
            Holder other(File());
            EXPECT_FALSE(store.SetInt("StageLevel", 11));
        }
    }
    EXPECT_EQ(Stored<int32_t>("StageLevel", 0), 11);
}

// The whole game: the store is held from before the start to 4 s in; the music is switched
// off at 1.5 s. No frame waits for the store, and the switch is saved once it is free.
TEST_F(LockedStoreTest, AGameOnAHeldStoreKeepsItsFramesAndItsMusicSwitch) {
    auto data = mDir.Path() / "root" / "data";
    fs::create_directories(data);
    fs::rename(File(), data / SqlitePreferenceStore::FILE_NAME);
    auto script = mDir.Path() / "music.json";
    std::ofstream(script) << R"([{"t": 1.0, "tap_ui": "Canvas/SettingLayer/SettingUI/settingBtn"},
                                 {"t": 1.5, "tap_ui": "Canvas/SettingLayer/SettingUI/Music"}])";
    auto stats = mDir.Path() / "stats.json";
    auto store = data / SqlitePreferenceStore::FILE_NAME;
    std::string cmd = "timeout 60 '" + test::GameBinary().string() +
                      "' --headless --real-time --scene GameScene2 --seconds 6 --data-dir '" +
                      (mDir.Path() / "root").string() + "' --script '" + script.string() +
                      "' --frame-stats '" + stats.string() + "' 2>&1";
    int status = -1;
    {
        Holder other(store);
        std::thread game([&] { status = std::system(cmd.c_str()); });
        std::this_thread::sleep_for(std::chrono::seconds(4));
        other.Release();
        game.join();
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(stats);
    auto j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["over_700ms"], 0) << j.dump();
    SqlitePreferenceStore after(store);
    EXPECT_EQ(after.GetInt("IsBackgroundMute", 0), 1);
    EXPECT_EQ(after.GetInt("StageLevel", 0), 6);
}

}  // namespace
