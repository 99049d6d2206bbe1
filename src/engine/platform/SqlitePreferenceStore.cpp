/*
 * Keeps preferences in a SQLite file with a full copy in memory. The constructor opens, repairs or
 * replaces the file and loads it into mCache, which answers the reads. A change goes to mCache
 * first, then to the unsaved set, and WriteUnsaved tries to write that set at once; what a busy
 * database refuses waits there for the next write or save. Corruption found while writing moves
 * the file aside and rebuilds it from mCache. Public methods take mMutex, and the helpers they
 * call run under it.
 */
#include "engine/platform/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/data/FileRead.h"

namespace eng {
namespace {

// Stored next to the value so that an int 1 and a float 1.0 stay distinct.
enum StoredType { TYPE_INT = 0, TYPE_FLOAT = 1, TYPE_STRING = 2 };

// Local time to the second: eight digits, a dash and six digits, 15 characters in all. Two calls
// in one second give the same text, so callers add a counter when the name is taken.
std::string TimeStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

static_assert(TYPE_INT == 0 && TYPE_FLOAT == 1 && TYPE_STRING == 2, "type ids follow PrefValue");

// Binds key, type and value to parameters 1 to 3. The variant's index is the stored type, so int 1
// goes in as type 0 and float 1.0 as type 1; reordering PrefValue would misread existing files.
// SQLITE_TRANSIENT makes SQLite copy the text, so the strings need not outlive the call.
void BindUpsert(sqlite3_stmt* st, const std::string& key, const PrefValue& value) {
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, static_cast<int>(value.index()));
    if (auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(st, 3, *i);
    } else if (auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_double(st, 3, *f);  // float -> double -> float round-trips exactly
    } else {
        auto& s = std::get<std::string>(value);
        sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
}

// Appends to the whole name, as SQLite names its side files: "a.db" with "-wal" gives "a.db-wal".
std::filesystem::path Sibling(const std::filesystem::path& file, const char* suffix) {
    return std::filesystem::path(file.string() + suffix);
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path file) : mFile(std::move(file)) {
    std::lock_guard lock(mMutex);
    OpenOrRecover();
}

// A last try for changes still kept back; the busy timeout is 0 by now, so it does not wait for
// another program.
SqlitePreferenceStore::~SqlitePreferenceStore() {
    std::lock_guard lock(mMutex);
    if (mDb && !mReadOnly && !WriteUnsaved("saving", "*")) ReportUnsaved();
    Close();
}

bool SqlitePreferenceStore::IsPersistent() const {
    std::lock_guard lock(mMutex);
    return mDb != nullptr && !mReadOnly;
}

bool SqlitePreferenceStore::IsReadOnly() const {
    std::lock_guard lock(mMutex);
    return mDb != nullptr && mReadOnly;
}

// Extended codes carry the primary code in the low byte: 267 is 11 + 256, and 267 & 0xff gives 11,
// SQLITE_CORRUPT.
bool SqlitePreferenceStore::IsCorruption(int rc) const {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

void SqlitePreferenceStore::OpenOrRecover() {
    // SQLite opens the store and its log with a plain open(): a FIFO there would block the
    // game for good, and a directory or device is nothing to recover by moving it aside.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        auto path = Sibling(mFile, suffix);
        auto check = CheckRegularFile(path);
        if (check.fault != FileFault::None && check.fault != FileFault::Missing) {
            Log::Error("Preferences: {} {}; values of this run stay in memory only", path.string(),
                       check.why);
            return;
        }
    }
    // Each stage acts on the result the one before left: a foreign log is moved off and the open
    // repeated, a corrupt store is moved aside and a fresh one opened, and an open that fails
    // otherwise falls back to reading. If none gives Ok, mDb stays null and the object works from
    // mCache alone.
    OpenResult r = Open();
    if (r == OpenResult::Foreign) {
        MoveForeignWalAside();
        r = Open();
        if (r == OpenResult::Foreign) {
            Log::Error("Preferences: {} holds no preference table", mFile.string());
            r = OpenResult::Corrupt;
        }
    }
    if (r == OpenResult::Corrupt) {
        MoveAside();
        r = Open();
    }
    if (r == OpenResult::Failed) {
        std::error_code ec;
        if (std::filesystem::exists(mFile, ec)) r = OpenReadOnly();
        if (r == OpenResult::Ok)
            Log::Error(
                "Preferences: {} can only be read here; the stored values are used, and "
                "changes hold for this run only",
                mFile.string());
    }
    if (r != OpenResult::Ok)
        Log::Error("Preferences: no database at {}; values of this run stay in memory only",
                   mFile.string());
}

void SqlitePreferenceStore::MoveForeignWalAside() {
    std::error_code ec;
    auto wal = Sibling(mFile, "-wal");
    auto aside = Sibling(wal, (".foreign-" + TimeStamp()).c_str());
    for (int n = 1; std::filesystem::exists(aside, ec); ++n)
        aside = Sibling(wal, (".foreign-" + TimeStamp() + "-" + std::to_string(n)).c_str());
    std::filesystem::rename(wal, aside, ec);
    if (ec) {
        Log::Error(
            "Preferences: {} shows no preference table and its -wal cannot be moved "
            "aside: {}",
            mFile.string(), ec.message());
        return;
    }
    // The -shm file indexes the log just moved; SQLite builds a new one.
    std::filesystem::remove(Sibling(mFile, "-shm"), ec);
    Log::Error(
        "Preferences: {} opened without its preference table: its -wal belongs to another "
        "database; moved it to {} and read the store without it",
        mFile.string(), aside.string());
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::OpenReadOnly() {
    // A WAL database opens read-only when its -shm can be used; else it is read as it is on
    // disk (immutable), which is complete after a clean shutdown.
    for (bool immutable : {false, true}) {
        std::string uri = "file:" + mFile.string() + (immutable ? "?immutable=1" : "");
        int rc =
            sqlite3_open_v2(uri.c_str(), &mDb, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(mDb, 1);
            if (ReadAll(/*quiet=*/!immutable) == OpenResult::Ok) {
                mReadOnly = true;
                return OpenResult::Ok;
            }
        }
        // sqlite3_open_v2 can leave a handle even when it fails, so a failed try is closed before
        // the next one overwrites mDb.
        Close();
    }
    return OpenResult::Failed;
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::Open() {
    std::error_code ec;
    std::filesystem::create_directories(mFile.parent_path(), ec);
    mReadOnly = false;
    // Whether the store held data before this open: a store of ours always has its table.
    auto nonEmpty = [&ec](const std::filesystem::path& p) {
        // file_size answers the largest integer on an error, which passes the > 0 test, so `ec` is
        // checked as well.
        return std::filesystem::exists(p, ec) && std::filesystem::file_size(p, ec) > 0 && !ec;
    };
    // Measured before SQLite opens the file, because opening may itself create files.
    const bool hadWal = nonEmpty(Sibling(mFile, "-wal"));
    const bool hadData = nonEmpty(mFile) || hadWal;

    int rc =
        sqlite3_open_v2(mFile.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Logs before Close(), because the message belongs to the handle that Close() drops.
    auto fail = [&](const char* step, int code) {
        bool corrupt = IsCorruption(code);
        Log::Error("Preferences: {} failed for {}: {}", step, mFile.string(),
                   mDb ? sqlite3_errmsg(mDb) : sqlite3_errstr(code));
        Close();
        return corrupt ? OpenResult::Corrupt : OpenResult::Failed;
    };
    if (rc != SQLITE_OK) return fail("open", rc);
    sqlite3_extended_result_codes(mDb, 1);
    // Opening reads only (a store in WAL mode is read while another program writes); a short
    // wait covers the rare open that must write. After it, no write waits at all.
    sqlite3_busy_timeout(mDb, 250);

    // Check before anything is written: a write would make the stray database's pages ours.
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(mDb, "SELECT count(*) FROM sqlite_master WHERE name = 'prefs'", -1, &st,
                            nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    bool hasTable = rc == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return fail("reading the schema", rc);
    // A new or empty file without the table is normal and goes on to get it. With data but no
    // table, a non-empty log is blamed first (Foreign), since the file may be sound without it;
    // with no log the file itself is Corrupt.
    if (!hasTable && hadData) {
        // Closing would checkpoint the stray log into the file; leave both as they are.
        sqlite3_db_config(mDb, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Close();
        if (hadWal) return OpenResult::Foreign;
        Log::Error("Preferences: {} holds no preference table", mFile.string());
        return OpenResult::Corrupt;
    }

    // journal_mode answers with a row naming the mode now in force.
    rc = sqlite3_prepare_v2(mDb, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    std::string mode =
        rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return fail("setting WAL mode", rc);
    if (mode != "wal")
        Log::Warn("Preferences: {} runs in journal mode '{}', not WAL", mFile.string(), mode);

    // `value` has no declared type, so SQLite stores it as bound: a string "12" stays text instead
    // of turning into a number.
    rc = sqlite3_exec(mDb,
                      "PRAGMA synchronous=NORMAL;"
                      "CREATE TABLE IF NOT EXISTS prefs("
                      " key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail("creating the table", rc);

    // A damaged page may not show until it is read: check the whole (small) file once.
    rc = sqlite3_prepare_v2(mDb, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    std::string check =
        rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return fail("integrity check", rc);
    // A sound file gives a single row "ok"; otherwise the first row already names a problem, and
    // logging that one is enough.
    if (check != "ok") {
        Log::Error("Preferences: integrity check of {} failed: {}", mFile.string(), check);
        Close();
        return OpenResult::Corrupt;
    }

    const char* sql[] = {"INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)",
                         "DELETE FROM prefs WHERE key = ?1", "DELETE FROM prefs"};
    // Same order as `sql`: out[i] receives the statement compiled from sql[i]. They live until
    // Close(), which is why they are prepared as persistent.
    sqlite3_stmt** out[] = {&mUpsert, &mDelete, &mDeleteAll};
    for (int i = 0; i < 3; ++i) {
        rc = sqlite3_prepare_v3(mDb, sql[i], -1, SQLITE_PREPARE_PERSISTENT, out[i], nullptr);
        if (rc != SQLITE_OK) return fail("preparing statements", rc);
    }
    auto read = ReadAll(false);
    if (mDb) sqlite3_busy_timeout(mDb, 0);
    return read;
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::ReadAll(bool quiet) {
    auto fail = [&](const char* step, int code) {
        bool corrupt = IsCorruption(code);
        if (!quiet)
            Log::Error("Preferences: {} failed for {}: {}", step, mFile.string(),
                       mDb ? sqlite3_errmsg(mDb) : sqlite3_errstr(code));
        Close();
        return corrupt ? OpenResult::Corrupt : OpenResult::Failed;
    };
    // Load into a fresh map and only then merge: values this run wrote while recovering win.
    std::map<std::string, PrefValue> loaded;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(mDb, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail("reading", rc);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        switch (sqlite3_column_int(st, 1)) {
            case TYPE_INT:
                loaded[key] = static_cast<std::int32_t>(sqlite3_column_int(st, 2));
                break;
            case TYPE_FLOAT:
                loaded[key] = static_cast<float>(sqlite3_column_double(st, 2));
                break;
            case TYPE_STRING: {
                // A NULL in the column gives a null pointer and length 0, which reads as an empty
                // string. The byte count keeps text after an embedded zero.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                loaded[key] =
                    std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st, 2)));
                break;
            }
            default:
                Log::Warn("Preferences: key '{}' in {} has unknown type {}; ignored", key,
                          mFile.string(), sqlite3_column_int(st, 1));
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail("reading", rc);
    // On the first open mCache is empty; on a reopen after corruption its entries replace the
    // file's. With 5 in the file and 7 in mCache for one key, 7 stays.
    for (auto& [k, v] : mCache) loaded[k] = std::move(v);
    mCache = std::move(loaded);
    return OpenResult::Ok;
}

// Statements go before the connection they belong to. All the pointers are nulled, so a second
// call does nothing.
void SqlitePreferenceStore::Close() {
    for (sqlite3_stmt** s : {&mUpsert, &mDelete, &mDeleteAll}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (mDb) sqlite3_close_v2(mDb);
    mDb = nullptr;
}

// Moves the file and its log under one new name, so they stay a pair: "a.db.corrupt-" plus the
// stamp, and that name plus "-wal". A log left behind would be taken for the fresh store's own. If
// the rename fails the file is deleted, since the next Open() needs the path free.
void SqlitePreferenceStore::MoveAside() {
    Close();
    std::error_code ec;
    auto aside = Sibling(mFile, (".corrupt-" + TimeStamp()).c_str());
    for (int n = 1; std::filesystem::exists(aside, ec); ++n)
        aside = Sibling(mFile, (".corrupt-" + TimeStamp() + "-" + std::to_string(n)).c_str());
    std::filesystem::rename(mFile, aside, ec);
    if (ec) {
        Log::Error("Preferences: cannot move corrupt {} aside: {}; deleting it", mFile.string(),
                   ec.message());
        std::filesystem::remove(mFile, ec);
    } else {
        Log::Error("Preferences: {} is corrupt; moved it to {} and started a fresh store",
                   mFile.string(), aside.string());
    }
    // The log belongs to the broken file: keep it beside it; the shared-memory index is rebuilt.
    if (std::filesystem::exists(Sibling(mFile, "-wal"), ec))
        std::filesystem::rename(Sibling(mFile, "-wal"), Sibling(aside, "-wal"), ec);
    std::filesystem::remove(Sibling(mFile, "-shm"), ec);
}

std::optional<PrefValue> SqlitePreferenceStore::Get(const std::string& key) const {
    std::lock_guard lock(mMutex);
    auto it = mCache.find(key);
    if (it == mCache.end()) return std::nullopt;
    return it->second;
}

// Tries to write the whole unsaved set and returns true only when nothing is left. `what` and
// `key` serve the error log alone. Order matters: a pending delete-all goes first, then the
// per-key changes made after it, an empty optional being a deletion. Needs an open, writable mDb;
// callers check that.
bool SqlitePreferenceStore::WriteUnsaved(const char* what, const std::string& key) {
    if (mUnsaved.empty() && !mUnsavedDeleteAll) return true;
    // The reset frees the statement for the next key and ends its hold on the database; clearing
    // the bindings drops the copied text.
    auto step = [](sqlite3_stmt* st) {
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    // A single change commits by itself; two or more share a transaction, so they land together or
    // not at all. A delete-all plus one later key counts as 1 + 1 = 2. BEGIN IMMEDIATE asks for
    // the write lock up front, so a busy store shows before any change is made.
    const bool several = mUnsaved.size() + (mUnsavedDeleteAll ? 1 : 0) > 1;
    int rc = several ? sqlite3_exec(mDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) : SQLITE_OK;
    if (rc == SQLITE_OK && mUnsavedDeleteAll) rc = step(mDeleteAll);
    for (auto it = mUnsaved.begin(); rc == SQLITE_OK && it != mUnsaved.end(); ++it) {
        if (it->second) {
            BindUpsert(mUpsert, it->first, *it->second);
            rc = step(mUpsert);
        } else {
            sqlite3_bind_text(mDelete, 1, it->first.data(), static_cast<int>(it->first.size()),
                              SQLITE_TRANSIENT);
            rc = step(mDelete);
        }
    }
    if (several && rc == SQLITE_OK) rc = sqlite3_exec(mDb, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        if (mReportedHeld)
            Log::Info("Preferences: {} is free again; the {} kept change(s) are saved",
                      mFile.string(), mUnsaved.size() + (mUnsavedDeleteAll ? 1 : 0));
        mUnsaved.clear();
        mUnsavedDeleteAll = false;
        mReportedHeld = false;
        return true;
    }
    // sqlite3_get_autocommit is 0 only inside a transaction. A BEGIN that failed, or an error that
    // already rolled back, leaves nothing to undo, and ROLLBACK would then be an error itself.
    if (!sqlite3_get_autocommit(mDb)) sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
    const int primary = rc & 0xff;
    // The store is held elsewhere: the unsaved set stays as it is for a later try. The warning
    // comes once per spell, until a successful write clears the flag.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        if (!mReportedHeld)
            Log::Warn(
                "Preferences: {} is held by another program; {} change(s) kept, saved at the "
                "next write",
                mFile.string(), mUnsaved.size() + (mUnsavedDeleteAll ? 1 : 0));
        mReportedHeld = true;
        return false;
    }
    Log::Error("Preferences: {} of '{}' in {} failed: {}", what, key, mFile.string(),
               sqlite3_errstr(rc));
    // Anything else but corruption (a full disk, an I/O error) may pass too: keep the changes.
    if (!IsCorruption(rc) || mRecovering) return false;
    // The file broke under us: start a fresh one holding everything this run knows.
    mRecovering = true;
    // MoveAside closes the database, OpenOrRecover loads whatever the new one holds beneath
    // mCache, and RewriteAll stores all of mCache. The pending changes are already in mCache, so
    // on success the unsaved set can go.
    MoveAside();
    OpenOrRecover();
    bool ok = mDb && !mReadOnly && RewriteAll();
    mRecovering = false;
    if (ok) {
        mUnsaved.clear();
        mUnsavedDeleteAll = false;
    }
    return ok;
}

// Makes the table equal to mCache in one transaction: a failure on the way rolls back, so the file
// is not left half filled.
bool SqlitePreferenceStore::RewriteAll() {
    if (sqlite3_exec(mDb, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    bool ok = sqlite3_exec(mDb, "DELETE FROM prefs", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (auto& [key, value] : mCache) {
        if (!ok) break;
        BindUpsert(mUpsert, key, value);
        ok = sqlite3_step(mUpsert) == SQLITE_DONE;
        sqlite3_reset(mUpsert);
        sqlite3_clear_bindings(mUpsert);
    }
    ok = ok && sqlite3_exec(mDb, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        Log::Error("Preferences: rewriting {} failed: {}", mFile.string(), sqlite3_errmsg(mDb));
        sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return ok;
}

// Returns true when the change must stop here. mCache has been changed already, so reads of this
// run see it.
bool SqlitePreferenceStore::RefuseReadOnly(const std::string& key) const {
    if (!mReadOnly) return false;
    Log::Error(
        "Preferences: cannot save '{}' to {}: the store can only be read; the change "
        "holds for this run only",
        key, mFile.string());
    return true;
}

bool SqlitePreferenceStore::Set(const std::string& key, PrefValue value) {
    std::lock_guard lock(mMutex);
    auto it = mCache.find(key);
    // Equality includes the type: int 1 and float 1.0 differ, so a change of type is written.
    const bool same = it != mCache.end() && it->second == value;
    mCache[key] = value;
    if (!mDb || RefuseReadOnly(key)) return false;
    // Only what changed is written: the file may hold another program's newer keys.
    if (same && !mUnsaved.count(key) && !mUnsavedDeleteAll) return true;
    // A key still unsaved gets here even with an equal value, so setting it again retries the
    // write.
    mUnsaved[key] = std::move(value);
    return WriteUnsaved("writing", key);
}

bool SqlitePreferenceStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mMutex);
    mCache.erase(key);
    if (!mDb || RefuseReadOnly(key)) return false;
    // Queued even if mCache never had the key, since another program may have added it to the file
    // after the load.
    mUnsaved[key] = std::nullopt;
    return WriteUnsaved("deleting", key);
}

bool SqlitePreferenceStore::DeleteAll() {
    std::lock_guard lock(mMutex);
    mCache.clear();
    if (!mDb || RefuseReadOnly("*")) return false;
    // Earlier pending changes are void now. Later ones join the emptied map and are written after
    // the delete-all.
    mUnsaved.clear();
    mUnsavedDeleteAll = true;
    return WriteUnsaved("deleting", "*");
}

void SqlitePreferenceStore::Save() {
    std::lock_guard lock(mMutex);
    if (!mDb || mReadOnly) return;
    // The log is folded back only once every kept change is in the database. PASSIVE copies what
    // it can without waiting for readers or writers, and its result is ignored because the changes
    // are already committed.
    if (WriteUnsaved("saving", "*"))
        sqlite3_wal_checkpoint_v2(mDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

std::size_t SqlitePreferenceStore::UnsavedCount() const {
    std::lock_guard lock(mMutex);
    return mUnsaved.size() + (mUnsavedDeleteAll ? 1 : 0);
}

bool SqlitePreferenceStore::SaveBeforeExit(int waitMs) {
    std::lock_guard lock(mMutex);
    if (!mDb || mReadOnly) return true;  // already reported when each change was made
    // Writes normally give up at once on a held store; here they may wait. A negative `waitMs`
    // counts as 0.
    sqlite3_busy_timeout(mDb, std::max(waitMs, 0));
    bool ok = WriteUnsaved("saving", "*");
    if (mDb) sqlite3_busy_timeout(mDb, 0);
    if (ok) return true;
    ReportUnsaved();
    return false;
}

void SqlitePreferenceStore::ReportUnsaved() {
    if (mUnsavedDeleteAll)
        Log::Error("Preferences: could not save to {}: the deletion of every key", mFile.string());
    for (auto& [key, value] : mUnsaved) {
        std::string text = !value ? "(deleted)"
                           : std::holds_alternative<std::int32_t>(*value)
                               ? std::to_string(std::get<std::int32_t>(*value))
                           : std::holds_alternative<float>(*value)
                               ? fmt::format("{}", std::get<float>(*value))
                               : "\"" + std::get<std::string>(*value) + "\"";
        Log::Error(
            "Preferences: could not save '{}' = {} to {}; the change holds for this run "
            "only",
            key, text, mFile.string());
    }
    // Emptied so that the destructor neither tries these changes again nor reports them twice.
    mUnsaved.clear();
    mUnsavedDeleteAll = false;
}

}  // namespace eng
