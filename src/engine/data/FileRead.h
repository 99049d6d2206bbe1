#pragma once
// The one way the game reads a whole file. A path from outside may name a directory, a FIFO
// (which blocks an ordinary open for good), a device (/dev/zero never ends), a link loop or
// a file far larger than anything the game ships; each is refused with a reason that a log
// line or an error message can quote, and nothing blocks or grows without bound.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

struct SDL_RWops;

namespace eng {

// What a file is read as; each kind has its own size cap.
enum class FileKind {
    Asset,     // shipped resources: scenes, meshes, pictures, sounds (64 MiB)
    Table,     // text tables (CSV-style string and level tables) (8 MiB)
    Script,    // --script input scripts (16 MiB)
    Settings,  // small JSON and text files: native settings, remote settings, notification
               // schedules, device id, certificate bundles (4 MiB)
};

std::size_t MaxFileBytes(FileKind kind);
const char* FileKindName(FileKind kind);

enum class FileFault {
    None,
    Missing,     // no such file (or a dangling link): usually "use the defaults"
    NotRegular,  // a directory, FIFO, device or socket
    LinkLoop,    // too many levels of symbolic links
    TooLarge,    // over the kind's cap
    Unreadable,  // permission, I/O error
};

struct FileRead {
    std::string bytes;
    FileFault fault = FileFault::None;
    // For a fault: what is wrong, to follow the file's name ("is a directory", "is a link
    // loop", "is 3 GiB, over the 16 MiB a script may have").
    std::string why;

    bool Ok() const { return fault == FileFault::None; }
    explicit operator bool() const { return Ok(); }
};

// Reads a regular file whole: opens without blocking, checks what the path is, then reads
// at most the kind's cap.
FileRead ReadRegularFile(const std::filesystem::path& file, FileKind kind);

// Reads a shipped resource file. Every asset read goes through here and through SDL's file
// streams, which on a phone read inside the app's package (a relative path) and elsewhere
// read the assets folder. Where the path is a plain file it is first held to the rules of
// ReadRegularFile without opening it (a FIFO would block the stream's open); the kind's cap
// holds either way.
FileRead ReadAssetFile(const std::filesystem::path& file, FileKind kind = FileKind::Asset);

// Whether a shipped resource file is there: a regular file, or a file in the package. Asks
// the same streams as ReadAssetFile, so what it finds can be read.
bool AssetFileExists(const std::filesystem::path& file);

// What opens an asset's stream when no plain file is there: SDL_RWFromFile unless set (a
// phone build may map the assets root to the package's; tests serve a package from memory).
// nullptr restores SDL's. Set it before any asset is read: loading threads call it.
using AssetStreamOpener = std::function<SDL_RWops*(const std::filesystem::path& file)>;
void SetAssetStreamOpener(AssetStreamOpener opener);

// For a file another library opens itself (the preference store): Ok when the path is a
// regular file, Missing when there is nothing there yet, else the fault. Opens nothing that
// could block.
FileRead CheckRegularFile(const std::filesystem::path& file);

}  // namespace eng
