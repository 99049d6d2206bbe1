#pragma once
// The desktop preference store: one SQLite 3 database file in WAL mode with
// synchronous=NORMAL. Every Set/Delete is one auto-committed prepared statement, so when it
// returns the change is in the write-ahead log and survives the process being killed at any
// later moment (a power cut may lose the last commits; that is the NORMAL trade-off: a write
// costs ~50 us instead of ~250 us with FULL). Reads come from an in-memory copy loaded at
// open.
//
// A database file that SQLite reports as corrupt (or that is not a database at all) is
// logged and renamed aside ("<file>.corrupt-<time>", with its -wal), and a fresh one takes
// its place; a corruption found while writing also re-writes the values this run holds, so
// nothing is lost beyond what only the broken file held. A store that opens without its
// table although the file held data (a -wal left over from another database makes SQLite
// show that database instead) is not written over: the stray -wal is moved aside
// ("<file>-wal.foreign-<time>") and the file read without it; if the table is still missing
// the file is moved aside like a corrupt one. A store that can only be read (a read-only
// data folder) is read, and every write logs an error and holds for this run only. If no
// database can be opened at all the store logs it and keeps values in memory for this run.
//
// No write waits for the file: a store another program holds (an open transaction, a
// backup) makes the write fail at once, on the main thread as in a frame. The change is
// kept, with every other unsaved one, and written at the next write, at Save() and at the
// end of the run (SaveBeforeExit, which may wait); what still cannot be saved then is
// logged key by key. A write of the value a key already holds writes nothing.
// Thread-safe; one instance per file per process.

#include <filesystem>
#include <map>
#include <mutex>

#include "engine/platform/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class SqlitePreferenceStore : public PreferenceStore {
public:
    // The file name used under the persistent-data directory.
    static constexpr const char* FILE_NAME = "prefs.sqlite";

    // Opens (or creates) the database at `file`; never throws, never fails: see above.
    explicit SqlitePreferenceStore(std::filesystem::path file);
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    std::optional<PrefValue> Get(const std::string& key) const override;
    bool Set(const std::string& key, PrefValue value) override;
    bool DeleteKey(const std::string& key) override;
    bool DeleteAll() override;
    void Save() override;
    bool SaveBeforeExit(int waitMs) override;
    // Changes kept for a later write (the store was held by another program).
    std::size_t UnsavedCount() const;

    const std::filesystem::path& File() const { return mFile; }
    // False when no database could be opened, or only for reading: changes live in memory only.
    bool IsPersistent() const;
    // True when the stored values were read but the file cannot be written.
    bool IsReadOnly() const;

private:
    enum class OpenResult { Ok, Corrupt, Foreign, Failed };
    OpenResult Open();
    // Reads the values of a file this process may not write (read-only folder or file).
    OpenResult OpenReadOnly();
    OpenResult ReadAll(bool quiet);
    void MoveForeignWalAside();
    void OpenOrRecover();
    void Close();
    void MoveAside();
    bool IsCorruption(int rc) const;
    // Writes every unsaved change (one transaction when there are several); on corruption
    // recovers and rewrites the cache; when the store is held, keeps them. Caller holds the lock.
    bool WriteUnsaved(const char* what, const std::string& key);
    bool RewriteAll();
    // Logs each change still unsaved, then lets them go (they hold for this run only).
    void ReportUnsaved();
    // Logs and returns true when the store is read-only (the write is not made).
    bool RefuseReadOnly(const std::string& key) const;

    std::filesystem::path mFile;
    mutable std::mutex mMutex;
    sqlite3* mDb = nullptr;
    sqlite3_stmt* mUpsert = nullptr;
    sqlite3_stmt* mDelete = nullptr;
    sqlite3_stmt* mDeleteAll = nullptr;
    std::map<std::string, PrefValue> mCache;
    // Changes not yet in the file: a value, or nothing for a deleted key; and whether every
    // key was deleted before them.
    std::map<std::string, std::optional<PrefValue>> mUnsaved;
    bool mUnsavedDeleteAll = false;
    bool mReportedHeld = false;
    bool mRecovering = false;
    bool mReadOnly = false;
};

}  // namespace eng
