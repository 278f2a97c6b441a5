// What a path names, for the files the command line reads and writes: a script, a save, a
// device properties file, a font. Asked of the file system without opening the path, so that a
// FIFO without a writer cannot block the caller and a device node is never read or replaced.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

enum class FileKind { Regular, Directory, Fifo, Device, Socket, SymbolicLink, Other, Unreachable };

// What `path` names, following symbolic links; Unreachable when nothing can be found there (no
// such file, a loop of links, no permission to look). Unless it is Regular, `*why` says what it
// is in words for an error line ("no such file", "it is a directory", "it is a FIFO (a named
// pipe), not a file", "its symbolic links loop ...").
FileKind KindOf(const std::filesystem::path& path, std::string* why);

// Why `path` cannot be read as a regular file, or empty when it can. Follows symbolic links.
std::string NotARegularFile(const std::filesystem::path& path);

// Why a file may not be written at `path` by replacing it: empty when nothing is there or a
// regular file is; else what is there ("it is a symbolic link", "it is a device, not a file",
// ...), which a new file renamed over it would destroy. Does not follow a symbolic link.
std::string NotReplaceable(const std::filesystem::path& path);

}  // namespace platform
