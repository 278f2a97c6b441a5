// The lock file and the files moved aside.
#include "platform/StoreFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#include "engine/Clock.h"
#include "engine/Log.h"

namespace platform::store {

using engine::Log;

std::string Quoted(const fs::path& p) { return "\"" + engine::ValidUtf8(p.string()) + "\""; }

// A file that cannot be sized, such as a missing one, passes just as an empty one does:
// OpenConnection then lets SQLite create it or report the error. `reason` is written only when the
// result is true.
bool HeaderLooksWrong(const fs::path& file, std::string& reason) {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  if (ec || size == 0) return false;
  static constexpr char kMagic[16] = "SQLite format 3";  // includes the terminating NUL
  std::array<char, 16> head{};
  std::ifstream in(file, std::ios::binary);
  in.read(head.data(), head.size());
  // The count catches a file shorter than the header: 10 bytes of content give a gcount of 10, not
  // 16, and the file is refused.
  if (in.gcount() == static_cast<std::streamsize>(head.size()) && std::memcmp(head.data(), kMagic, 16) == 0) {
    return false;
  }
  reason = "it is not an SQLite database (wrong file header)";
  return true;
}

// The stamp goes down to whole seconds only, so two calls can return the same text; MoveAside
// numbers its names for that case.
std::string StampNow() {
  auto local = engine::Clock::Current().NowLocal();
  std::time_t t = std::chrono::system_clock::to_time_t(local);
  std::tm tm{};
  gmtime_r(&t, &tm);  // NowLocal is the local reading expressed as a UTC time point
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

bool MoveAside(const fs::path& file, fs::path& moved, std::string& reason, const char* label) {
  std::string base = file.string() + "." + label + "-" + StampNow();
  std::error_code ec;
  moved = base;
  // A rename would silently replace an existing file, so a second move in the same second gets the
  // suffix -2, and the next -3. The log's name is tested too, because a move without a main file
  // can leave only a -wal there.
  for (int n = 2; fs::exists(moved, ec) || fs::exists(moved.string() + "-wal", ec); ++n) {
    moved = base + "-" + std::to_string(n);
  }
  // The database goes first: if this rename fails, no companion has moved and the set is still
  // together under its old name. A missing database is no error, and its leftovers are still
  // moved.
  if (fs::exists(file, ec)) {
    fs::rename(file, moved, ec);
    if (ec) {
      reason = ec.message();
      return false;
    }
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    fs::path companion = file.string() + suffix;
    if (fs::exists(companion, ec)) {
      fs::rename(companion, moved.string() + suffix, ec);
      // A leftover companion next to a fresh database would be replayed into it, so remove it.
      if (ec) fs::remove(companion, ec);
    }
  }
  return true;
}

std::string Remedy(std::string_view here, const std::string& otherWay) {
  return std::string(here) + (otherWay.empty() ? "" : ", or " + otherWay) + ".";
}

std::string InUseMessage(const fs::path& dataDir, const fs::path& lockFile, const std::string& holder,
                         const std::string& advice) {
  return "The data directory " + Quoted(dataDir) + " is in use by another Tapfield process (" +
         (holder.empty() ? std::string("it") : "process " + holder) + " holds the lock " + Quoted(lockFile) + ")." +
         (advice.empty() ? "" : " " + advice);
}

std::string OtherProgramMessage(const fs::path& file) {
  return "The preference store " + Quoted(file) +
         " is open in another program (such as the sqlite3 shell), which holds a lock on it; no other Tapfield "
         "process uses the directory. Close that program and start the game again.";
}

// The lock belongs to the open descriptor, not to the file's presence, so a lock file left by a
// process that died blocks no one. O_CLOEXEC keeps a program started by exec from inheriting the
// descriptor, and with it the lock.
int TakeLock(const fs::path& lockFile, std::string& error, bool& heldByAnother, bool readOnly, bool* missing) {
  heldByAnother = false;
  int fd = readOnly ? ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC)
                    : ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (missing) *missing = errno == ENOENT;
    error = std::strerror(errno);
    return -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    if (err == EWOULDBLOCK) {
      heldByAnother = true;
      char buf[32] = {};
      ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
      std::string pid(buf, n > 0 ? static_cast<size_t>(n) : 0);
      while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
      // Text such as "4242\n" has become 4242 by now. Anything with other characters is dropped,
      // and InUseMessage words an empty holder as "it".
      if (pid.find_first_not_of("0123456789") != std::string::npos) pid.clear();
      error = pid;
    } else {
      error = std::strerror(err);
    }
    ::close(fd);
    return -1;
  }
  if (readOnly) return fd;
  std::string pid = std::to_string(::getpid()) + "\n";
  // Without the truncation a shorter number would leave old digits behind: "99\n" over "12345\n"
  // gives "99\n45\n". The write is best effort, since flock and not the content keeps others out.
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  return fd;
}

std::string CannotOpenMessage(const fs::path& dataDir, const fs::path& file, std::string_view reason,
                              const std::string& otherWay) {
  return "Cannot open the preference store " + Quoted(file) + ": " + std::string(reason) + ". " +
         Remedy("Make " + Quoted(dataDir) + " writable", otherWay);
}

void LogMovedAside(const fs::path& file, const fs::path& moved, std::string_view reason) {
  Log::Error("The preference store " + Quoted(file) + " was unreadable (" + std::string(reason) +
             "). It was moved to " + Quoted(moved) + " and the game starts with an empty preference store.");
}

}  // namespace platform::store
