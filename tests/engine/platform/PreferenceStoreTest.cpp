/*
 * Runs the SQLite-backed preference store against real files in a temporary directory. Most tests
 * write through one store object, destroy it, and open a second one on the same path, so that what
 * they read has been through the file. Others kill a writing process with SIGKILL or damage the
 * file first, then check what the next open finds. The last test goes through the static facade,
 * whose bound store and data root are shared by the whole process and must be reset at the end.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "support/TempDir.h"

namespace {

using eng::SqlitePreferenceStore;

class PreferenceStoreTest : public ::testing::Test {
protected:
    test::TempDir mDir;
    // The directory belongs to the fixture object, which is new for each test, so no test sees
    // another's file.
    std::filesystem::path File() const { return mDir.Path() / SqlitePreferenceStore::FILE_NAME; }
};

TEST_F(PreferenceStoreTest, TypedValuesSurviveReopenAndKeepTheirType) {
    // Non-ASCII bytes, a comma and double quotes must come back unchanged, which fails if text is
    // re-encoded or pasted into SQL.
    const std::string unicode = "\xe9\x87\x91\xe5\xb8\x81 coins, \"quoted\"";
    {
        // The inner scope destroys the store, so the reads further down come from a fresh open and
        // not from values held in memory.
        SqlitePreferenceStore store(File());
        ASSERT_TRUE(store.IsPersistent());
        EXPECT_TRUE(store.SetInt("max", std::numeric_limits<std::int32_t>::max()));
        EXPECT_TRUE(store.SetInt("min", std::numeric_limits<std::int32_t>::min()));
        EXPECT_TRUE(store.SetFloat("tenth", 0.1f));
        EXPECT_TRUE(store.SetString("text", unicode));
        EXPECT_TRUE(store.SetString("empty", ""));
        EXPECT_TRUE(store.SetInt("retyped", 5));
        EXPECT_TRUE(store.SetFloat("retyped", 2.5f));  // another type replaces the value
    }
    SqlitePreferenceStore store(File());
    EXPECT_EQ(store.GetInt("max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(store.GetInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(store.GetFloat("tenth"), 0.1f);  // bit-exact, not just close
    EXPECT_EQ(store.GetString("text"), unicode);
    // An empty string counts as a stored value: the key exists, and the default passed on the next
    // line must not replace it.
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "dflt"), "");
    EXPECT_EQ(store.GetFloat("retyped"), 2.5f);

    // Absent keys and keys of another type give the caller's default.
    EXPECT_EQ(store.GetInt("absent", 7), 7);
    // The key now holds the float 2.5, and an int read does not convert it to 2; it returns the
    // default.
    EXPECT_EQ(store.GetInt("retyped", -1), -1);
    EXPECT_EQ(store.GetString("max", "d"), "d");
    EXPECT_EQ(store.GetFloat("text", 1.5f), 1.5f);
}

TEST_F(PreferenceStoreTest, DeletesArePersistent) {
    {
        SqlitePreferenceStore store(File());
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetString("c", "three");
        EXPECT_TRUE(store.DeleteKey("a"));
        // Deleting a key that does not exist counts as success, so callers need not check for it
        // first.
        EXPECT_TRUE(store.DeleteKey("never-there"));
        EXPECT_FALSE(store.HasKey("a"));
    }
    {
        SqlitePreferenceStore store(File());
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("b"), 2);
        EXPECT_TRUE(store.DeleteAll());
        // Written after DeleteAll through the same open store, which shows that clearing leaves
        // the store usable and does not remove later writes.
        store.SetInt("after", 9);
    }
    SqlitePreferenceStore store(File());
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("c"));
    EXPECT_EQ(store.GetInt("after"), 9);
}

// A child process writes a counter as fast as it can and reports each acknowledged value;
// the parent kills it with SIGKILL at once after an acknowledgement. Every acknowledged
// write must be in the file afterwards.
TEST_F(PreferenceStoreTest, AcknowledgedWritesSurviveKill) {
    for (int trial = 0; trial < 10; ++trial) {
        // The child writes acknowledgements to ack[1] and the parent reads them from ack[0]; each
        // side closes the end it does not use.
        int ack[2];
        ASSERT_EQ(pipe(ack), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ack[0]);
            // The child opens its own store after the fork, since an SQLite connection must not be
            // carried across one. The parent's store from the previous trial is already closed by
            // then.
            SqlitePreferenceStore store(File());
            for (std::int32_t k = 1;; ++k) {
                store.SetInt("counter", k);
                store.SetString("label", "value " + std::to_string(k));
                // Sent after both writes have returned, so a number in the pipe vouches for the
                // counter and the label. _exit leaves without running the test framework's exit
                // code a second time in the child.
                if (write(ack[1], &k, sizeof k) != sizeof k) _exit(1);
            }
        }
        // While the parent held a write end, read would never report end of file, and a child that
        // died early would hang the test.
        close(ack[1]);
        std::int32_t acked = 0;
        // Runs from 5 acknowledgements in trial 0 to 5 + 9 * 37 = 338 in trial 9.
        const int wanted = 5 + trial * 37;  // kill at different points of the run
        int got = 0;
        while (got < wanted && read(ack[0], &acked, sizeof acked) == (ssize_t)sizeof acked) ++got;
        kill(child, SIGKILL);  // before any assertion: a failed test must not leave it running
        int status = 0;
        // Waits until the child is really gone, so its file locks are released before the parent
        // opens the store.
        waitpid(child, &status, 0);
        close(ack[0]);
        ASSERT_EQ(got, wanted) << "the writer stopped early";
        // Confirms that the signal ended the child; a normal exit could have closed the store
        // properly and proved nothing.
        ASSERT_TRUE(WIFSIGNALED(status));

        SqlitePreferenceStore store(File());
        std::int32_t seen = store.GetInt("counter", -1);
        // The child keeps writing until the signal lands, so the stored value may be ahead of the
        // last one read, but not behind it.
        EXPECT_GE(seen, acked) << "trial " << trial;
        // The string written just before that acknowledgement is there too.
        EXPECT_EQ(store.GetString("label").rfind("value ", 0), 0u);
        // Skips the six characters of "value ". The label may trail the counter by one if the kill
        // fell between the two writes, yet it still reaches the acknowledged number.
        EXPECT_GE(std::stoi(store.GetString("label").substr(6)), acked);
        // Stops a leftover counter from this trial, perhaps higher than the next one needs, from
        // hiding a lost write.
        store.DeleteAll();
    }
}

// One way to break the file. The name becomes part of the test name, so it must keep to letters,
// digits and underscores.
struct Corruption {
    const char* name;
    void (*damage)(const std::filesystem::path& file);
};

void WriteGarbage(const std::filesystem::path& file) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a store opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << "this is no database, just text that got here";
}

// Keeps the header valid and scribbles over the table's pages.
void DamagePages(const std::filesystem::path& file) {
    {
        SqlitePreferenceStore store(file);
        // 400 values of 40 bytes are at least 16000 bytes, so the file reaches well past the
        // stretch overwritten below.
        for (int i = 0; i < 400; ++i)
            store.SetString("key" + std::to_string(i), std::string(40, 'x'));
        store.Save();  // fold the log into the main file
    }
    // A leftover log could supply intact copies of the pages and hide the damage, so both side
    // files go before the main file is touched.
    std::filesystem::remove(file.string() + "-wal");
    std::filesystem::remove(file.string() + "-shm");
    // Opening for both input and output keeps the existing content; output alone would truncate
    // the file.
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    // Overwrites bytes 4104 to 7103, which leaves the database header at the start of the file as
    // it was.
    f.seekp(4096 + 8);
    std::string junk(3000, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

class CorruptPreferenceFile : public PreferenceStoreTest,
                              public ::testing::WithParamInterface<Corruption> {};

TEST_P(CorruptPreferenceFile, IsLoggedMovedAsideAndReplaced) {
    GetParam().damage(File());
    std::string damaged;
    {
        // Must be read before the store opens, because opening moves the damaged file away from
        // this path.
        std::ifstream in(File(), std::ios::binary);
        damaged.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Has to exist before the store is constructed, since the corruption is found and logged
    // during that open.
    eng::LogCapture log;
    {
        SqlitePreferenceStore store(File());
        EXPECT_TRUE(log.Contains("corrupt")) << "no log line names the corruption";
        ASSERT_TRUE(store.IsPersistent());
        EXPECT_TRUE(store.SetInt("fresh", 1));
    }
    // The broken file is kept, byte for byte, beside the new one.
    std::vector<std::filesystem::path> aside;
    // The log side file may be moved aside under a similar name, so it is skipped and just the
    // main file is counted.
    for (auto& e : std::filesystem::directory_iterator(mDir.Path()))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos &&
            !e.path().filename().string().ends_with("-wal"))
            aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);

    // A second open shows that the replacement is a sound database on disk and that the value
    // written to it was kept.
    SqlitePreferenceStore reopened(File());
    EXPECT_EQ(reopened.GetInt("fresh"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CorruptPreferenceFile,
                         ::testing::Values(Corruption{"NotADatabase", WriteGarbage},
                                           Corruption{"DamagedPages", DamagePages}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, FacadeFollowsTheDataDirectory) {
    eng::Paths::SetDataRoot(mDir.Path());
    // Drops a store that may still be bound from earlier, so the next call opens one under the new
    // data root.
    eng::Prefs::Unbind();
    eng::Prefs::SetInt("stage", 4);
    eng::Prefs::SetString("name", "stone");
    EXPECT_TRUE(std::filesystem::exists(mDir.Path() / "data" / SqlitePreferenceStore::FILE_NAME));

    eng::Prefs::Unbind();  // closes; the next call reopens the same file
    EXPECT_EQ(eng::Prefs::GetInt("stage"), 4);
    EXPECT_EQ(eng::Prefs::GetString("name"), "stone");

    auto memory = std::make_shared<eng::MemoryPreferenceStore>();
    // After binding, the facade works on this very object: the earlier key is gone, and the float
    // can be read back through the local pointer.
    eng::Prefs::Bind(memory);
    EXPECT_FALSE(eng::Prefs::HasKey("stage"));
    eng::Prefs::SetFloat("volume", 0.5f);
    EXPECT_EQ(memory->GetFloat("volume"), 0.5f);

    // Releases the bound store and restores the paths, as both would otherwise reach later tests
    // and point at a deleted directory.
    eng::Prefs::Unbind();
    eng::Paths::ResetOverrides();
}

}  // namespace
