#include "engine/platform/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace eng {

DataFolderLock::DataFolderLock(const std::filesystem::path& dir) : mFile(dir / FILE_NAME) {
    // O_NONBLOCK and O_NOFOLLOW: a FIFO or a link planted in its place cannot block or
    // redirect the open.
    mFd = ::open(mFile.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                 0644);
    if (mFd < 0) {
        mWhy = std::strerror(errno);
        return;
    }
    struct stat st {};
    if (::fstat(mFd, &st) != 0 || !S_ISREG(st.st_mode)) {
        mWhy = "it is not a regular file";
        ::close(mFd);
        mFd = -1;
        return;
    }
    if (::flock(mFd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        if (err == EWOULDBLOCK) {
            mState = State::Busy;
            char buf[32] = {};
            ssize_t n = ::pread(mFd, buf, sizeof buf - 1, 0);
            if (n > 0) mHolderPid = std::strtol(buf, nullptr, 10);
        } else {
            mWhy = std::strerror(err);
        }
        ::close(mFd);
        mFd = -1;
        return;
    }
    mState = State::Held;
    // For the message of a second game: which process holds the folder.
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(mFd, 0) != 0 || ::pwrite(mFd, pid.data(), pid.size(), 0) < 0) {
        // The lock holds all the same; only the message loses the process id.
    }
}

DataFolderLock::~DataFolderLock() {
    if (mFd >= 0) ::close(mFd);  // closing the file releases the lock
}

}  // namespace eng
