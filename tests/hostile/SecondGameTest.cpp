// Two games on one data folder used to take progress back: each keeps the whole store in
// memory, and the last to write wins. The second game now stops before it reads anything.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/platform/DataFolderLock.h"
#include "engine/platform/Paths.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "engine/runner/Runner.h"
#include "support/GameBinary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using eng::DataFolderLock;

namespace {

class SecondGameTest : public ::testing::Test {
protected:
    void TearDown() override { eng::Paths::ResetOverrides(); }
    fs::path Data() const { return mDir.Path() / "data"; }
    void StoreStage(int stage) {
        fs::create_directories(Data());
        eng::SqlitePreferenceStore store(Data() / eng::SqlitePreferenceStore::FILE_NAME);
        ASSERT_TRUE(store.Set("StageLevel", stage));
    }
    int StoredStage() {
        eng::SqlitePreferenceStore store(Data() / eng::SqlitePreferenceStore::FILE_NAME);
        auto v = store.Get("StageLevel");
        return v ? std::get<int32_t>(*v) : -1;
    }
    test::TempDir mDir;
};

TEST_F(SecondGameTest, ASecondGameOnAHeldFolderSaysSoAndExitsFiveLeavingTheStore) {
    StoreStage(6);
    DataFolderLock held(Data());
    ASSERT_EQ(held.GetState(), DataFolderLock::State::Held);

    auto o =
        test::RunGameBinary("--headless --seconds 1 --data-dir '" + mDir.Path().string() + "'");
    EXPECT_EQ(o.status, eng::EXIT_FOLDER_IN_USE) << o.output;
    EXPECT_NE(o.output.find("another game is running on the data folder " + Data().string() +
                            " (process " + std::to_string(getpid()) + ")"),
              std::string::npos)
        << o.output;
    EXPECT_NE(o.output.find("--data-dir"), std::string::npos);
    EXPECT_EQ(StoredStage(), 6);

    // In this process too: a run does not share the folder with a lock held elsewhere.
    eng::RunOptions opt;
    opt.headless = true;
    opt.assetsDir = CRUMBLE_TEST_DATA;
    opt.scene = "Plain";
    opt.frames = 2;
    opt.dataDir = mDir.Path().string();
    EXPECT_EQ(eng::RunGame(opt, {}), eng::EXIT_FOLDER_IN_USE);
}

TEST_F(SecondGameTest, WhileOneGameRunsASecondIsTurnedAwayAndTheFirstEndsCleanly) {
    const std::string args =
        "--headless --real-time --seconds 3 --data-dir '" + mDir.Path().string() + "'";
    test::GameRun first;
    std::thread runner([&] { first = test::RunGameBinary(args); });
    // Wait until the first game holds the folder.
    bool heldByFirst = false;
    for (int i = 0; i < 200 && !heldByFirst; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!fs::exists(Data() / DataFolderLock::FILE_NAME)) continue;
        DataFolderLock probe(Data());
        heldByFirst = probe.GetState() == DataFolderLock::State::Busy;
    }
    EXPECT_TRUE(heldByFirst);
    auto second = test::RunGameBinary(args);
    runner.join();
    EXPECT_EQ(second.status, eng::EXIT_FOLDER_IN_USE) << second.output;
    EXPECT_EQ(first.status, 0) << first.output;
    // Once the first has ended the folder is free again.
    EXPECT_EQ(DataFolderLock(Data()).GetState(), DataFolderLock::State::Held);
}

TEST_F(SecondGameTest, ALockFileLeftByAKilledGameDoesNotHoldTheFolder) {
    // A game killed with SIGKILL leaves its lock file with its process id; the lock went
    // with the process. The holder here is a shell that locks the file as the game does.
    fs::create_directories(Data());
    auto file = (Data() / DataFolderLock::FILE_NAME).string();
    std::string script =
        "exec 9>>'" + file + "' && flock 9 && echo $$ >'" + file + "' && exec sleep 60";
    const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ),
              0);
    bool busy = false;
    for (int i = 0; i < 300 && !busy; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        DataFolderLock probe(Data());
        busy = probe.GetState() == DataFolderLock::State::Busy;
    }
    EXPECT_TRUE(busy);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(DataFolderLock(Data()).GetState(), DataFolderLock::State::Held);
}

TEST_F(SecondGameTest, ALockFileThatIsNoFileIsReportedAndTheGameStillRuns) {
    fs::create_directories(Data());
    ASSERT_EQ(mkfifo((Data() / DataFolderLock::FILE_NAME).c_str(), 0600), 0);
    DataFolderLock lock(Data());
    EXPECT_EQ(lock.GetState(), DataFolderLock::State::Unlockable);
    EXPECT_EQ(lock.Why(), "it is not a regular file");
    auto o =
        test::RunGameBinary("--headless --frames 2 -v --data-dir '" + mDir.Path().string() + "'");
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("cannot lock"), std::string::npos) << o.output;
}

}  // namespace
