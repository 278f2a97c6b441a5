// The read-only copy of a store that a save export reads: the lock taken without writing, the
// file and its log copied to a temporary directory and opened there, nothing in the data
// directory created, moved or changed.
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "engine/Log.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/StoreFiles.h"
#include "platform/StoreSql.h"
#include "platform/StoreVfs.h"

namespace platform {
namespace {
namespace fs = std::filesystem;
using namespace store;  // the lock file, the moves aside and the SQL of the file
}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenToRead(const fs::path& dataDir, std::string* error,
                                                                         const Options& options) {
  auto report = [&](std::string message) -> std::unique_ptr<SqlitePreferenceStore> {
    if (error) *error = std::move(message);
    return nullptr;
  };
  const std::string& otherWay = options.advice.cannotRead;
  fs::path file = dataDir / kFileName;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    // Starting the game there would not help what is in the way: it cannot open that either.
    if (fs::exists(file, ec)) {
      return report("There is no preference store " + Quoted(file) +
                    " to read (something other than a file has its name). " +
                    Remedy("Move it out of the way", otherWay));
    }
    return report("There is no preference store " + Quoted(file) + " to read. " +
                  Remedy("Start the game on that directory first", otherWay));
  }
  // Taken as a game takes it, so no game starts on the directory while the file is read. A
  // directory without a lock file (a store copied in by hand) has had no game yet, and is read
  // without one rather than given a file.
  fs::path lockFile = dataDir / kLockFileName;
  std::string lockError;
  bool heldByAnother = false, missing = false;
  int lockFd = TakeLock(lockFile, lockError, heldByAnother, true, &missing);
  if (lockFd < 0 && heldByAnother) return report(InUseMessage(dataDir, lockFile, lockError, options.advice.inUse));
  if (lockFd < 0 && !missing) {
    return report("Cannot open the lock file " + Quoted(lockFile) + ": " + lockError + ". " +
                  Remedy("Make " + Quoted(dataDir) + " readable", otherWay));
  }
  auto reportUnlocked = [&](std::string message) {
    if (lockFd >= 0) ::close(lockFd);
    return report(std::move(message));
  };
  // SQLite cannot read a store in write-ahead-log mode without writing beside it (the log's
  // index, the log itself), so the store is read from a copy in a directory of its own: the
  // file with the log and journal a game killed mid-write may have left, which opening the copy
  // folds in or rolls back exactly as it would the store itself. Under the lock no game writes
  // meanwhile; SQLite ignores whatever another program has not committed.
  std::string pattern = (fs::temp_directory_path(ec) / "tapfield-read-XXXXXX").string();
  if (ec || !::mkdtemp(pattern.data())) {
    return reportUnlocked("Cannot make a directory for reading the preference store " + Quoted(file) + " in " +
                          Quoted(fs::temp_directory_path(ec)) + ": " + std::strerror(errno) +
                          ". Point TMPDIR at a writable directory.");
  }
  const fs::path scratch = pattern, copy = scratch / kFileName;
  auto reportCleared = [&](std::string message) {
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return reportUnlocked(std::move(message));
  };
  for (const char* suffix : {"", "-wal", "-journal"}) {
    fs::path from = file.string() + suffix;
    if (*suffix && !fs::exists(from, ec)) continue;
    fs::copy_file(from, copy.string() + suffix, ec);
    if (ec) {
      return reportCleared("Cannot read the preference store " + Quoted(from) + " (copying it to " + Quoted(scratch) +
                           " for reading failed: " + ec.message() + "). " +
                           Remedy("Make it readable and TMPDIR writable", otherWay));
    }
  }
  sqlite3* db = nullptr;
  Statements st;
  OpenResult r = OpenConnection(copy, db, st);
  // The copy is not the store: nothing written to it would reach the store, so nothing may be.
  if (r.outcome == Outcome::Ok && Exec(db, "PRAGMA query_only = ON") != SQLITE_OK) {
    r = {Outcome::Failed, sqlite3_errmsg(db)};
    FinalizeAll(st);
    CloseConnection(db);
  }
  switch (r.outcome) {
    case Outcome::Ok:
      break;
    case Outcome::InUse:
    case Outcome::Failed:
      return reportCleared("Cannot read the preference store " + Quoted(file) + ": " + r.reason + ". " +
                           Remedy("Make it readable", otherWay));
    case Outcome::Unreadable:
      return reportCleared("The preference store " + Quoted(file) + " cannot be read as it is (" + r.reason +
                           "); it was left as it is. Start the game on the directory once, which moves it aside "
                           "(as prefs.sqlite3.corrupt-<date>-<time>) and starts fresh, or put back a copy of the "
                           "store you kept (such as a prefs.sqlite3.before-import-<date>-<time>) as prefs.sqlite3.");
  }
  auto store = std::unique_ptr<SqlitePreferenceStore>(
      new SqlitePreferenceStore(dataDir, std::move(file), db, st, lockFd, options, std::nullopt));
  store->scratch_ = scratch;
  return store;
}

}  // namespace platform
