#pragma once
// The one way the game reads a whole file. A path from outside may name a directory, a FIFO
// (which blocks an ordinary open for good), a device (/dev/zero never ends), a link loop or
// a file far larger than anything the game ships; each is refused with a reason that a log
// line or an error message can quote, and nothing blocks or grows without bound.

#include <cstddef>
#include <filesystem>
#include <string>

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

// Reads a shipped resource file. Every asset read goes through here, so that a platform
// whose assets are not plain files (packed in the app) changes this one function.
FileRead ReadAssetFile(const std::filesystem::path& file, FileKind kind = FileKind::Asset);

// For a file another library opens itself (the preference store): Ok when the path is a
// regular file, Missing when there is nothing there yet, else the fault. Opens nothing that
// could block.
FileRead CheckRegularFile(const std::filesystem::path& file);

}  // namespace eng
