// The SQLite preference store: opening it for the game (the lock, then the file, moving an
// unreadable or foreign one aside), the reused statements behind every read and set, and the care
// of the file while the game runs (a bounded log, a full disk, a file deleted under us). The
// lock file and the moves are in StoreFiles, the SQL of the file in StoreSql, and the read-only
// copy a save export reads in SqlitePreferenceStoreCopy.cpp.
#include "platform/SqlitePreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "platform/StoreFiles.h"
#include "platform/StoreSql.h"
#include "platform/StoreVfs.h"

namespace platform {
namespace {
namespace fs = std::filesystem;
using engine::Log;
using engine::PrefKind;
using engine::PrefValue;
using namespace store;  // the lock file, the moves aside and the SQL of the file
}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const fs::path& dataDir, std::string* error) {
  return Open(dataDir, error, Options{});
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const fs::path& dataDir, std::string* error,
                                                                   const Options& options) {
  auto report = [&](std::string message) -> std::unique_ptr<SqlitePreferenceStore> {
    if (error) *error = std::move(message);
    return nullptr;
  };
  if (options.readOnly) return OpenToRead(dataDir, error, options);
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  const Advice& advice = options.advice;
  if (ec || !fs::is_directory(dataDir, ec)) {
    return report("Cannot create the data directory " + Quoted(dataDir) + ": " +
                  (ec ? ec.message() : std::string("a file of that name is in the way")) + ". " +
                  Remedy("Make its parent writable", advice.cannotWrite));
  }
  fs::path file = dataDir / kFileName;

  // The lock comes first and alone decides between two games: SQLite's own file locks are taken
  // step by step while the file is opened and checked, so two games starting together could
  // each hold one step and both give up.
  fs::path lockFile = dataDir / kLockFileName;
  std::string lockError;
  bool heldByAnother = false;
  int lockFd = TakeLock(lockFile, lockError, heldByAnother);
  if (lockFd < 0) {
    if (heldByAnother) return report(InUseMessage(dataDir, lockFile, lockError, advice.inUse));
    return report("Cannot open the lock file " + Quoted(lockFile) + ": " + lockError + ". " +
                  Remedy("Make " + Quoted(dataDir) + " writable", advice.cannotWrite));
  }
  auto reportUnlocked = [&](std::string message) {
    ::close(lockFd);
    return report(std::move(message));
  };

  sqlite3* db = nullptr;
  Statements st;
  std::optional<MovedAside> movedAside;
  OpenResult r = OpenConnection(file, db, st);
  if (r.outcome == Outcome::Unreadable) {
    fs::path moved;
    std::string why;
    if (!MoveAside(file, moved, why)) {
      return reportUnlocked("The preference store " + Quoted(file) + " is unreadable (" + r.reason +
                            ") and could not be moved aside: " + why + ". " +
                            Remedy("Make " + Quoted(dataDir) + " writable", advice.cannotWrite));
    }
    LogMovedAside(file, moved, r.reason);
    movedAside = MovedAside{moved, r.reason};
    r = OpenConnection(file, db, st);
  }
  switch (r.outcome) {
    case Outcome::Ok:
      break;
    case Outcome::InUse:
      // No Tapfield holds the lock, so whoever holds the file is some other program.
      return reportUnlocked(OtherProgramMessage(file));
    case Outcome::Unreadable:
    case Outcome::Failed:
      return reportUnlocked(CannotOpenMessage(dataDir, file, r.reason, advice.cannotWrite));
  }
  return std::unique_ptr<SqlitePreferenceStore>(
      new SqlitePreferenceStore(dataDir, std::move(file), db, st, lockFd, options, std::move(movedAside)));
}

SqlitePreferenceStore::SqlitePreferenceStore(fs::path dataDir, fs::path file, sqlite3* db, Statements statements,
                                             int lockFd, const Options& options, std::optional<MovedAside> movedAside)
    : dataDir_(std::move(dataDir)),
      file_(std::move(file)),
      db_(db),
      st_(statements),
      lockFd_(lockFd),
      readOnly_(options.readOnly),
      movedAsideAtOpen_(std::move(movedAside)) {
  if (!readOnly_) RememberFileId();
  lastCheck_ = engine::Clock::Current().NowUtc();
  if (options.syncInterval.count() > 0 && !readOnly_)
    syncer_ = std::make_unique<WalSyncer>(file_.string() + "-wal", options.syncInterval);
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  // The syncer first: its last sync covers every set, and it stops before the file is closed.
  if (syncer_) {
    syncer_->Finish();
    ReportSyncNews();
  }
  Close();
  if (!scratch_.empty()) {
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }
  if (lockFd_ >= 0) ::close(lockFd_);
}

void SqlitePreferenceStore::Written() {
  if (!syncer_) return;
  syncer_->Written();
  if (syncer_->HasNews()) ReportSyncNews();
}

void SqlitePreferenceStore::SyncSoon() {
  if (!syncer_) return;
  syncer_->SyncSoon();
  if (syncer_->HasNews()) ReportSyncNews();
}

void SqlitePreferenceStore::ReportSyncNews() {
  if (!syncer_->HasNews()) return;
  WalSyncer::News news = syncer_->TakeNews();
  if (!news.failure.empty()) {
    Log::Error("Preference store " + Quoted(file_) + ": " + news.failure +
               ". Every set is still stored, but the sets from now on may be lost if the device loses power; the "
               "store tries again after each set. Check the disk.");
  }
  if (news.recovered) {
    Log::Info("Preference store " + Quoted(file_) + ": syncing its write-ahead log to the disk works again.");
  }
}

void SqlitePreferenceStore::Close() {
  FinalizeAll(st_);
  CloseConnection(db_);
}

void SqlitePreferenceStore::RememberFileId() {
  struct stat st {};
  if (::stat(file_.c_str(), &st) == 0) fileId_ = {st.st_dev, st.st_ino};
}

bool SqlitePreferenceStore::Available(std::string_view what, std::string_view key) {
  if (db_) return true;
  // Said once: the game may call this every frame, and one line tells the whole story.
  if (closedReported_) return false;
  closedReported_ = true;
  std::string msg = "Preference store " + Quoted(file_) + " is closed after an earlier failure; " + std::string(what);
  if (!key.empty()) {
    msg += " \"";
    msg += key;
    msg += "\"";
  }
  msg += " was skipped, as are further reads and sets until the game restarts";
  Log::Error(msg);
  return false;
}

bool SqlitePreferenceStore::CheckFileWhenDue() {
  // A stat a second is nothing beside the sets themselves; the clock is the engine's, so the
  // simulator checks at the same moments on every run.
  auto now = engine::Clock::Current().NowUtc();
  if (now >= lastCheck_ && now - lastCheck_ < std::chrono::seconds(1)) return false;
  lastCheck_ = now;
  return CheckFile();
}

bool SqlitePreferenceStore::CheckFile() {
  // A store opened to read leaves whatever it finds at the path as it is.
  if (!db_ || readOnly_) return false;
  struct stat st {};
  if (::stat(file_.c_str(), &st) != 0) return Rebuild(false);
  if (FileId{st.st_dev, st.st_ino} != fileId_) return Rebuild(true);
  return false;
}

bool SqlitePreferenceStore::Rebuild(bool replaced) {
  // The open connection still reads the old file, deleted or not: that is every value the game
  // holds, including the sets made since it went. Read here rather than through Entries(),
  // whose failure handling could come back to this rebuild.
  std::vector<engine::PrefEntry> held;
  {
    StatementUse use(st_.all);
    while (sqlite3_step(st_.all) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(st_.all, 0);
      std::string key(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(st_.all, 0)));
      if (auto value = ReadValue(st_.all, 1, key, file_)) held.push_back({std::move(key), std::move(*value)});
    }
  }
  Close();

  std::error_code ec;
  fs::create_directories(dataDir_, ec);
  // A whole data directory removed takes the lock file with it; a new one is taken, so a game
  // started on the directory from now on is turned away as before.
  fs::path lockFile = dataDir_ / kLockFileName;
  struct stat lockNow {}, lockHeld {};
  if (::stat(lockFile.c_str(), &lockNow) != 0 || ::fstat(lockFd_, &lockHeld) != 0 ||
      lockNow.st_ino != lockHeld.st_ino || lockNow.st_dev != lockHeld.st_dev) {
    std::string lockError;
    bool heldByAnother = false;
    int fd = TakeLock(lockFile, lockError, heldByAnother);
    if (fd < 0) {
      Log::Error("The preference store " + Quoted(file_) + " was " + (replaced ? "replaced" : "deleted") +
                 " while the game ran, and " +
                 (heldByAnother ? "another Tapfield process now holds the data directory"
                                : "its lock file " + Quoted(lockFile) + " cannot be made again (" + lockError + ")") +
                 "; preferences are not saved for the rest of this session.");
      closedReported_ = true;
      return false;
    }
    ::close(lockFd_);
    lockFd_ = fd;
  }

  fs::path moved;
  std::string why;
  if (replaced && !MoveAside(file_, moved, why, "replaced")) {
    Log::Error("The preference store " + Quoted(file_) + " was replaced by another file while the game ran, which " +
               "could not be moved aside (" + why + "); preferences are not saved for the rest of this session.");
    closedReported_ = true;
    return false;
  }
  OpenResult r = OpenConnection(file_, db_, st_);
  int rc = r.outcome == Outcome::Ok ? Exec(db_, "BEGIN IMMEDIATE") : SQLITE_ERROR;
  for (size_t n = 0; rc == SQLITE_OK && n < held.size(); ++n) {
    const auto& [key, value] = held[n];
    rc = StepPutValue(st_.put, key, value);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc == SQLITE_OK) rc = Exec(db_, "COMMIT");
  if (rc != SQLITE_OK) {
    std::string reason = r.outcome != Outcome::Ok ? r.reason : sqlite3_errmsg(db_);
    Close();
    Log::Error("The preference store " + Quoted(file_) + " was " + (replaced ? "replaced" : "deleted") +
               " while the game ran, and a new one could not be written there (" + reason +
               "); preferences are not saved for the rest of this session.");
    closedReported_ = true;
    return false;
  }
  RememberFileId();
  Written();
  std::string msg = "The preference store " + Quoted(file_) + " was " +
                    (replaced ? "replaced by another file" : "deleted") + " while the game ran";
  if (replaced) msg += "; that file was moved to " + Quoted(moved);
  msg += ". A new store was created there with the " + std::to_string(held.size()) +
         " values the game holds, so nothing is lost.";
  Log::Error(msg);
  return true;
}

bool SqlitePreferenceStore::FreeLog() {
  // A statement that failed inside SQLite's implicit transaction has rolled it back already;
  // make sure, or the checkpoint cannot run.
  if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
  // With an empty log there is nothing to free, and retrying would only fail again.
  std::error_code ec;
  auto logBytes = fs::file_size(file_.string() + "-wal", ec);
  if (ec || logBytes == 0) return false;
  return Exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)") == SQLITE_OK;
}

bool SqlitePreferenceStore::HandleFailure(int rc, std::string_view what, std::string_view key) {
  std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  auto describe = [&] {
    std::string msg = "Preference store " + Quoted(file_) + ": " + std::string(what);
    if (!key.empty()) {
      msg += " \"";
      msg += key;
      msg += "\"";
    }
    return msg;
  };
  if ((rc & 0xff) == SQLITE_FULL) {
    // The log alone can fill a small disk: fold it into the file, empty it and try once more.
    // A set that fails after that has found a disk that is full without us.
    if (FreeLog()) return true;
    Log::Error(describe() + " failed: the disk is full (" + message +
               "), and emptying the store's write-ahead log did not make room. Free some space on the disk; sets "
               "that fail until then are lost.");
    return false;
  }
  if (readOnly_ || !IsCorruption(rc)) {
    // A file deleted or replaced under us can make writes fail; if so, rebuilding is the cure.
    if (CheckFile()) return true;
    Log::Error(describe() + " failed: " + message);
    return false;
  }
  // The file went bad under us (a disk fault, another program writing into it). The same
  // fallback as at open: keep the bad copy for inspection and carry on with an empty store.
  Close();
  fs::path moved;
  std::string why;
  if (!MoveAside(file_, moved, why)) {
    Log::Error("The preference store " + Quoted(file_) + " became unreadable (" + message +
               ") and could not be moved aside (" + why + "); preferences are not saved for the rest of this session.");
    return false;
  }
  LogMovedAside(file_, moved, message);
  OpenResult r = OpenConnection(file_, db_, st_);
  if (r.outcome != Outcome::Ok) {
    Log::Error("A fresh preference store could not be opened at " + Quoted(file_) + " (" + r.reason +
               "); preferences are not saved for the rest of this session.");
    return false;
  }
  RememberFileId();
  return true;
}

void SqlitePreferenceStore::Put(std::string_view key, PrefKind kind, int64_t i, double f, std::string_view s) {
  if (db_) CheckFileWhenDue();
  for (int attempt = 0;; ++attempt) {
    if (!Available("saving preference", key)) return;
    int rc = StepPut(st_.put, key, kind, i, f, s);
    if (rc == SQLITE_DONE) return Written();
    if (!HandleFailure(rc, "saving preference", key)) return;
    if (attempt == 1) {
      // Recovered and failed again: say so rather than drop the set without a word.
      std::string msg = "Preference store " + Quoted(file_) + ": saving preference \"" + std::string(key) + "\" failed";
      if ((rc & 0xff) == SQLITE_FULL) {
        msg += ": the disk is full, also after emptying the store's write-ahead log. Free some space on the disk; "
               "sets that fail until then are lost.";
      } else {
        msg += std::string(" after the store recovered: ") + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
      }
      Log::Error(msg);
      return;
    }
  }
}

std::optional<PrefValue> SqlitePreferenceStore::Lookup(std::string_view key) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!Available("reading preference", key)) return std::nullopt;
    int rc;
    {
      StatementUse use(st_.get);
      rc = BindText(st_.get, 1, key);
      if (rc == SQLITE_OK) rc = sqlite3_step(st_.get);
      if (rc == SQLITE_ROW) return ReadValue(st_.get, 0, key, file_);
      if (rc == SQLITE_DONE) return std::nullopt;
    }
    if (!HandleFailure(rc, "reading preference", key)) return std::nullopt;
  }
  return std::nullopt;
}

bool SqlitePreferenceStore::HasKey(std::string_view key) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!Available("checking preference", key)) return false;
    int rc;
    {
      StatementUse use(st_.has);
      rc = BindText(st_.has, 1, key);
      if (rc == SQLITE_OK) rc = sqlite3_step(st_.has);
      if (rc == SQLITE_ROW) return true;
      if (rc == SQLITE_DONE) return false;
    }
    if (!HandleFailure(rc, "checking preference", key)) return false;
  }
  return false;
}

void SqlitePreferenceStore::DeleteKey(std::string_view key) {
  if (db_) CheckFileWhenDue();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!Available("deleting preference", key)) return;
    int rc;
    {
      StatementUse use(st_.del);
      rc = BindText(st_.del, 1, key);
      if (rc == SQLITE_OK) rc = sqlite3_step(st_.del);
      if (rc == SQLITE_DONE) return Written();
    }
    if (!HandleFailure(rc, "deleting preference", key)) return;
  }
}

void SqlitePreferenceStore::DeleteAll() {
  if (db_) CheckFileWhenDue();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!Available("deleting all preferences", {})) return;
    int rc;
    {
      StatementUse use(st_.delAll);
      rc = sqlite3_step(st_.delAll);
      if (rc == SQLITE_DONE) return Written();
    }
    if (!HandleFailure(rc, "deleting all preferences", {})) return;
  }
}

std::vector<engine::PrefEntry> SqlitePreferenceStore::Entries() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!Available("listing preferences", {})) return {};
    std::vector<engine::PrefEntry> out;
    int rc;
    {
      StatementUse use(st_.all);
      while ((rc = sqlite3_step(st_.all)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st_.all, 0);
        std::string key(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(st_.all, 0)));
        if (auto value = ReadValue(st_.all, 1, key, file_)) out.push_back({std::move(key), std::move(*value)});
      }
      if (rc == SQLITE_DONE) return out;
    }
    if (!HandleFailure(rc, "listing preferences", {})) return out;
  }
  return {};
}

bool SqlitePreferenceStore::ReadAll(std::vector<engine::PrefEntry>& out, std::string* error) {
  out.clear();
  if (!db_) {
    if (error) *error = "the store is closed";
    return false;
  }
  StatementUse use(st_.all);
  int rc;
  while ((rc = sqlite3_step(st_.all)) == SQLITE_ROW) {
    std::string key = KeyAt(st_.all, 0);
    const char* held = "";
    auto value = ValueAt(st_.all, 1, &held);
    if (!value) {
      if (error) *error = "the stored key \"" + engine::ValidUtf8(key) + "\" holds " + held + ", which is no value the game keeps";
      out.clear();
      return false;
    }
    out.push_back({std::move(key), std::move(*value)});
  }
  if (rc == SQLITE_DONE) return true;
  if (error) *error = "reading " + Quoted(file_) + " failed: " + sqlite3_errmsg(db_);
  out.clear();
  return false;
}

bool SqlitePreferenceStore::ReplaceAll(std::span<const engine::PrefEntry> entries, std::string* error) {
  auto fail = [&](std::string_view what) {
    if (error) *error = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "the store is closed");
    if (db_ && !sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
    return false;
  };
  if (!db_) return fail("replacing the preferences");
  CheckFileWhenDue();
  if (Exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) return fail("starting the replacement");
  int rc;
  {
    StatementUse use(st_.delAll);
    rc = sqlite3_step(st_.delAll);
  }
  if (rc != SQLITE_DONE) return fail("clearing the old preferences");
  for (const engine::PrefEntry& e : entries) {
    rc = StepPutValue(st_.put, e.key, e.value);
    if (rc != SQLITE_DONE) return fail("storing \"" + engine::ValidUtf8(e.key) + "\"");
  }
  if (Exec(db_, "COMMIT") != SQLITE_OK) return fail("committing the replacement");
  Written();
  return true;
}

bool SqlitePreferenceStore::BackupTo(const fs::path& dest, std::string* error) {
  std::error_code ec;
  if (fs::exists(dest, ec)) {
    if (error) *error = Quoted(dest) + " exists already";
    return false;
  }
  if (!db_) {
    if (error) *error = "the store is closed";
    return false;
  }
  const std::string path = dest.string();  // bound without a copy: it outlives the statement
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, "VACUUM INTO ?1", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = BindText(stmt, 1, path);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (rc == SQLITE_DONE) return true;
  if (error) *error = "copying the store to " + Quoted(dest) + " failed: " + sqlite3_errmsg(db_);
  fs::remove(dest, ec);
  return false;
}

}  // namespace platform
