#include "engine/data/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fmt/format.h>

namespace eng {
namespace {
constexpr std::size_t MiB = std::size_t(1) << 20;

// Exact, so that a file one byte over a cap does not read as the cap itself.
std::string Bytes(unsigned long long n) {
    if (n >= MiB && n % MiB == 0) return fmt::format("{} MiB", n / MiB);
    return fmt::format("{} bytes", n);
}

const char* TypeName(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

FileRead Fault(FileFault fault, std::string why) {
    FileRead r;
    r.fault = fault;
    r.why = std::move(why);
    return r;
}

FileRead FromErrno(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return Fault(FileFault::Missing, "does not exist");
        case ELOOP:
            return Fault(FileFault::LinkLoop, "is a link loop (too many levels of links)");
        // A socket, or a device without its driver: an open answers ENXIO/ENODEV.
        case ENXIO:
        case ENODEV:
            return Fault(FileFault::NotRegular, "is not a regular file");
        default:
            return Fault(FileFault::Unreadable,
                         fmt::format("cannot be read: {}", std::strerror(err)));
    }
}

FileRead CheckStat(const struct stat& st, FileKind kind, bool checkSize) {
    if (!S_ISREG(st.st_mode))
        return Fault(FileFault::NotRegular, fmt::format("is {}, not a file", TypeName(st.st_mode)));
    if (checkSize && static_cast<unsigned long long>(st.st_size) > MaxFileBytes(kind))
        return Fault(FileFault::TooLarge,
                     fmt::format("is {}, over the {} a {} may have",
                                 Bytes(static_cast<unsigned long long>(st.st_size)),
                                 Bytes(MaxFileBytes(kind)), FileKindName(kind)));
    return {};
}
}  // namespace

std::size_t MaxFileBytes(FileKind kind) {
    switch (kind) {
        case FileKind::Asset:
            return 64 * MiB;
        case FileKind::Table:
            return 8 * MiB;
        case FileKind::Script:
            return 16 * MiB;
        case FileKind::Settings:
            return 4 * MiB;
    }
    return 4 * MiB;
}

const char* FileKindName(FileKind kind) {
    switch (kind) {
        case FileKind::Asset:
            return "resource file";
        case FileKind::Table:
            return "table";
        case FileKind::Script:
            return "script";
        case FileKind::Settings:
            return "settings file";
    }
    return "file";
}

FileRead ReadRegularFile(const std::filesystem::path& file, FileKind kind) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for good.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return FromErrno(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return FromErrno(errno);
    if (auto bad = CheckStat(st, kind, true); !bad) return bad;

    // One read into a buffer of the file's size: a level start reads dozens of small files.
    // Then on to the end: a file may grow while read, and /proc files report size 0.
    const std::size_t cap = MaxFileBytes(kind);
    FileRead r;
    r.bytes.resize(std::size_t(st.st_size));
    std::size_t got = 0;
    char tail[4096];
    for (;;) {
        const bool intoBuffer = got < r.bytes.size();
        ssize_t n = intoBuffer ? ::read(fd, r.bytes.data() + got, r.bytes.size() - got)
                               : ::read(fd, tail, sizeof tail);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FromErrno(errno);
        }
        if (n == 0) break;
        if (!intoBuffer) {
            if (got + std::size_t(n) > cap)
                return Fault(FileFault::TooLarge, fmt::format("grew past the {} a {} may have",
                                                              Bytes(cap), FileKindName(kind)));
            r.bytes.append(tail, std::size_t(n));
        }
        got += std::size_t(n);
    }
    r.bytes.resize(got);
    return r;
}

namespace {
// Ok: a regular file within the cap. Missing: nothing on the file system there, which in a
// package is where the assets are. Any other fault refuses the path.
FileRead CheckAssetPath(const std::filesystem::path& file, FileKind kind, bool checkSize,
                        Sint64* size = nullptr) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return FromErrno(errno);
    if (size) *size = Sint64(st.st_size);
    return CheckStat(st, kind, checkSize);
}

AssetStreamOpener& Opener() {
    static AssetStreamOpener opener;
    return opener;
}

SDL_RWops* OpenAsset(const std::filesystem::path& file) {
    if (const AssetStreamOpener& open = Opener()) return open(file);
    return SDL_RWFromFile(file.c_str(), "rb");
}

struct StreamCloser {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using Stream = std::unique_ptr<SDL_RWops, StreamCloser>;
}  // namespace

FileRead ReadAssetFile(const std::filesystem::path& file, FileKind kind) {
    Sint64 size = -1;
    FileRead check = CheckAssetPath(file, kind, true, &size);
    if (!check && check.fault != FileFault::Missing) return check;
    // A plain file is SDL's to open; only a path that is none goes to the opener.
    Stream rw(check.fault == FileFault::Missing ? OpenAsset(file)
                                                : SDL_RWFromFile(file.c_str(), "rb"));
    if (!rw) return Fault(FileFault::Missing, "does not exist");
    const std::size_t cap = MaxFileBytes(kind);
    // A package's stream knows its size (-1 when it cannot tell); a plain file's was seen.
    if (check.fault == FileFault::Missing) size = SDL_RWsize(rw.get());
    if (size > 0 && static_cast<unsigned long long>(size) > cap)
        return Fault(FileFault::TooLarge, fmt::format("is {}, over the {} a {} may have",
                                                      Bytes(static_cast<unsigned long long>(size)),
                                                      Bytes(cap), FileKindName(kind)));
    // One read of the whole size (a level start reads dozens of small files), then on to the
    // end in case it grew.
    FileRead r;
    r.bytes.resize(size > 0 ? std::size_t(size) : 0);
    std::size_t got = r.bytes.empty() ? 0 : SDL_RWread(rw.get(), r.bytes.data(), 1, r.bytes.size());
    if (got < r.bytes.size())
        return Fault(FileFault::Unreadable, fmt::format("cannot be read: {} of {} bytes came ({})",
                                                        got, r.bytes.size(), SDL_GetError()));
    char tail[4096];
    for (std::size_t n; (n = SDL_RWread(rw.get(), tail, 1, sizeof tail)) > 0;) {
        if (got + n > cap)
            return Fault(FileFault::TooLarge, fmt::format("grew past the {} a {} may have",
                                                          Bytes(cap), FileKindName(kind)));
        r.bytes.append(tail, n);
        got += n;
    }
    return r;
}

bool AssetFileExists(const std::filesystem::path& file) {
    // Too large is still there: its read says so, rather than "not found".
    FileRead check = CheckAssetPath(file, FileKind::Asset, false);
    if (check.fault != FileFault::Missing) return check.Ok();
    return Stream(OpenAsset(file)) != nullptr;
}

void SetAssetStreamOpener(AssetStreamOpener opener) {
    Opener() = std::move(opener);
}

FileRead CheckRegularFile(const std::filesystem::path& file) {
    // stat opens nothing, so a FIFO cannot block it.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return FromErrno(errno);
    return CheckStat(st, FileKind::Settings, false);
}

}  // namespace eng
