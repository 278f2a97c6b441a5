// File kinds by stat and lstat.
#include "platform/FileKind.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Serves both stat and lstat results. The symbolic link case can only come from lstat, since stat
// has already followed the link. Only a regular file gets empty words, and the callers that return
// the words alone rely on that.
FileKind Kind(const struct stat& st, std::string* why) {
  struct Name {
    FileKind kind;
    const char* words;
  };
  const Name n = S_ISREG(st.st_mode)    ? Name{FileKind::Regular, ""}
                 : S_ISDIR(st.st_mode)  ? Name{FileKind::Directory, "it is a directory"}
                 : S_ISLNK(st.st_mode)  ? Name{FileKind::SymbolicLink, "it is a symbolic link"}
                 : S_ISFIFO(st.st_mode) ? Name{FileKind::Fifo, "it is a FIFO (a named pipe), not a file"}
                 : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? Name{FileKind::Device, "it is a device, not a file"}
                 : S_ISSOCK(st.st_mode)                       ? Name{FileKind::Socket, "it is a socket, not a file"}
                                                              : Name{FileKind::Other, "it is not a regular file"};
  if (why) *why = n.words;
  return n.kind;
}

// The errno value comes in as an argument, so it is read right after the failed call, before
// another call can change it.
FileKind Unreachable(int error, std::string* why) {
  if (why) {
    switch (error) {
      case ENOENT:
        *why = "no such file";
        break;
      case ENOTDIR:
        *why = "no such file (a part of its path is not a directory)";
        break;
      case ELOOP:
        *why = "its symbolic links loop (or nest too deep) and lead to no file";
        break;
      default:
        *why = std::strerror(error);
    }
  }
  return FileKind::Unreachable;
}

}  // namespace

FileKind KindOf(const std::filesystem::path& path, std::string* why) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Unreachable(errno, why);
  return Kind(st, why);
}

std::string NotARegularFile(const std::filesystem::path& path) {
  std::string why;
  KindOf(path, &why);
  return why;
}

std::string NotReplaceable(const std::filesystem::path& path) {
  struct stat st {};
  std::string why;
  // lstat looks at the link itself, so a link to a regular file gives a reason here, while KindOf
  // reports Regular.
  if (::lstat(path.c_str(), &st) != 0) {
    // ENOENT leaves the words empty, so a new file may go there; ENOTDIR, as for a/b where a is a
    // regular file, still gives a reason.
    if (errno != ENOENT) Unreachable(errno, &why);
  } else {
    Kind(st, &why);
  }
  return why;
}

}  // namespace platform
