#pragma once
// One game per data folder. Each process keeps the whole preference store in memory and
// writes what it changes, so two games on one folder take each other's progress back (the
// one that exits last wins). A run takes an advisory lock (flock) on a file in the
// persistent-data directory and holds it until it ends; the system drops it when the
// process dies, so a killed game never leaves the folder locked.

#include <filesystem>
#include <string>

namespace eng {

class DataFolderLock {
public:
    static constexpr const char* FILE_NAME = "game.lock";

    enum class State {
        Held,        // this process holds the folder
        Busy,        // another process (or another lock in this one) holds it
        Unlockable,  // the lock file cannot be made or locked (read-only folder, no flock)
    };

    // Tries once, without waiting.
    explicit DataFolderLock(const std::filesystem::path& dir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    State GetState() const { return mState; }
    // The process id the holder wrote into the lock file (Busy), or 0 when it cannot be told.
    long HolderPid() const { return mHolderPid; }
    // Why the lock could not be made (Unlockable).
    const std::string& Why() const { return mWhy; }
    const std::filesystem::path& File() const { return mFile; }

private:
    std::filesystem::path mFile;
    int mFd = -1;
    State mState = State::Unlockable;
    long mHolderPid = 0;
    std::string mWhy;
};

}  // namespace eng
