// Faults of the data folder that used to lose the player's progress without a word.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "support/TempDir.h"

using eng::SqlitePreferenceStore;
namespace fs = std::filesystem;

namespace {

// Each test gets its own fixture object and with it a new, empty folder, so files damaged by one
// test are not seen by another.
class DataDirFaultsTest : public ::testing::Test {
protected:
    fs::path File() const { return mDir.Path() / SqlitePreferenceStore::FILE_NAME; }
    // The store is closed on return, so the file is complete on disk before a test tampers with
    // it.
    void StoreStage(int stage) {
        SqlitePreferenceStore store(File());
        ASSERT_TRUE(store.IsPersistent());
        ASSERT_TRUE(store.SetInt("StageLevel", stage));
    }
    // Matches part of the name, because files moved aside get a further ending after the marker.
    size_t FilesContaining(const std::string& part) const {
        size_t n = 0;
        for (auto& e : fs::directory_iterator(mDir.Path()))
            n += e.path().filename().string().find(part) != std::string::npos;
        return n;
    }
    test::TempDir mDir;
};

// A -wal written by another database, kept while that database is still open.
void WriteForeignWal(const fs::path& other, const fs::path& walOut) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; CREATE TABLE scores(v); "
                           "INSERT INTO scores VALUES(1), (2), (3);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Copied before the close: when the last connection closes, SQLite normally moves the log into
    // the database and deletes the -wal file.
    fs::copy_file(fs::path(other.string() + "-wal"), walOut, fs::copy_options::overwrite_existing);
    sqlite3_close(db);
}

TEST_F(DataDirFaultsTest, AStrayWalFromAnotherDatabaseIsMovedAsideAndTheStageKept) {
    StoreStage(7);
    // SQLite looks for a database's log under its own name plus -wal, so the copy poses as the
    // store's log.
    WriteForeignWal(mDir.Path() / "other.sqlite", fs::path(File().string() + "-wal"));
    // Capture starts before the store is opened, since the message is logged during opening.
    eng::LogCapture log;
    {
        SqlitePreferenceStore store(File());
        EXPECT_EQ(store.GetInt("StageLevel", 1), 7);
        EXPECT_TRUE(log.Contains("its -wal belongs to another database")) << log.Lines().size();
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_TRUE(store.SetInt("coin", 5));
    }
    EXPECT_EQ(FilesContaining("-wal.foreign-"), 1u);
    // A second store reads the file afresh, which shows that both values reached the disk and not
    // just the first store's memory.
    SqlitePreferenceStore reopened(File());
    EXPECT_EQ(reopened.GetInt("StageLevel", 1), 7);
    EXPECT_EQ(reopened.GetInt("coin", 0), 5);
}

TEST_F(DataDirFaultsTest, AStoreFileWithoutThePreferenceTableIsMovedAsideLikeACorruptOne) {
    {
        sqlite3* db = nullptr;
        // This is a valid SQLite database, so it opens without error; only the absence of the
        // expected table gives it away.
        ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE scores(v); INSERT INTO scores VALUES(1);", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    eng::LogCapture log;
    {
        SqlitePreferenceStore store(File());
        EXPECT_TRUE(log.Contains("holds no preference table"));
        EXPECT_TRUE(log.Contains("moved it to"));
        EXPECT_TRUE(store.IsPersistent());
    }
    EXPECT_EQ(FilesContaining(".corrupt-"), 1u);
}

// Read-only for this process: as root, permissions bind only once the effective user is
// someone else.
class ReadOnlyFolder {
public:
    // The order matters: modes are changed while this process still has the right to do so, and
    // root is given up last. Without write permission on the folder, SQLite cannot create its side
    // files there either.
    explicit ReadOnlyFolder(const fs::path& dir) : mDir(dir) {
        for (auto& e : fs::directory_iterator(dir)) chmod(e.path().c_str(), 0444);
        chmod(dir.c_str(), 0555);
        if (geteuid() == 0) mSwitched = seteuid(65534) == 0;
    }
    // Root comes back first, because the other user may not change these modes. The folder and
    // files then become writable again, before the fixture deletes them.
    ~ReadOnlyFolder() {
        if (mSwitched) (void)!seteuid(0);
        chmod(mDir.c_str(), 0755);
        for (auto& e : fs::directory_iterator(mDir)) chmod(e.path().c_str(), 0644);
    }
    // Root passes permission checks regardless of mode, so the folder is read-only in effect only
    // under another user: an ordinary one from the start, or the one switched to.
    bool Works() const { return geteuid() != 0; }

private:
    fs::path mDir;
    bool mSwitched = false;
};

TEST_F(DataDirFaultsTest, AReadOnlyFolderShowsTheStoredStageAndLogsEveryWrite) {
    StoreStage(7);
    chmod(mDir.Path().c_str(), 0755);  // the user below must reach the folder to read it
    // Declared before the store, so it is destroyed after it: the store closes while the folder is
    // still locked.
    ReadOnlyFolder readOnly(mDir.Path());
    if (!readOnly.Works()) GTEST_SKIP() << "cannot drop root rights here";
    eng::LogCapture log;
    SqlitePreferenceStore store(File());
    EXPECT_TRUE(store.IsReadOnly());
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_EQ(store.GetInt("StageLevel", 1), 7);
    EXPECT_TRUE(log.Contains("can only be read here"));
    // Cleared so that the next check can only be met by the failed write's own message.
    log.Clear();
    EXPECT_FALSE(store.SetInt("StageLevel", 8));
    EXPECT_TRUE(log.Contains("cannot save 'StageLevel'"));
    EXPECT_EQ(store.GetInt("StageLevel", 1), 8);  // the run goes on with the new value
}

}  // namespace
