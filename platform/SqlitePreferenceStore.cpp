// The SQLite preference store: locking the data directory, opening the file and moving an
// unreadable or foreign one aside, the reused statements behind every read and set, and the care
// of the file while the game runs (a bounded log, a full disk, a file deleted under us).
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
#include "platform/StoreVfs.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::PrefKind;
using engine::PrefValue;

enum class Outcome { Ok, InUse, Unreadable, Failed };

struct OpenResult {
  Outcome outcome = Outcome::Failed;
  std::string reason;
};

bool IsCorruption(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsLocked(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

Outcome Classify(int rc) {
  if (IsLocked(rc)) return Outcome::InUse;
  if (IsCorruption(rc)) return Outcome::Unreadable;
  return Outcome::Failed;
}

// Paths come from the environment and the command line, so they may hold any bytes.
std::string Quoted(const fs::path& p) { return "\"" + engine::ValidUtf8(p.string()) + "\""; }

// SQLite reads a zero-length file as an empty database, so only a file with content must carry
// the header; checking it ourselves names the fault plainly before SQLite reports a vaguer one.
bool HeaderLooksWrong(const fs::path& file, std::string& reason) {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  if (ec || size == 0) return false;
  static constexpr char kMagic[16] = "SQLite format 3";  // includes the terminating NUL
  std::array<char, 16> head{};
  std::ifstream in(file, std::ios::binary);
  in.read(head.data(), head.size());
  if (in.gcount() == static_cast<std::streamsize>(head.size()) && std::memcmp(head.data(), kMagic, 16) == 0) {
    return false;
  }
  reason = "it is not an SQLite database (wrong file header)";
  return true;
}

// Runs SQL that may return rows and keeps the first column of each.
int Exec(sqlite3* db, const char* sql, std::vector<std::string>* firstColumn = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (firstColumn) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      firstColumn->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void CloseConnection(sqlite3*& db) {
  if (db) sqlite3_close_v2(db);
  db = nullptr;
}

// The upsert keeps one row per key; `value` is declared without a type so it keeps whatever
// storage class was bound (INTEGER, REAL or TEXT) instead of being coerced by column affinity.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
constexpr const char* kPut =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kGet = "SELECT kind, value FROM prefs WHERE key = ?1";
constexpr const char* kHas = "SELECT 1 FROM prefs WHERE key = ?1";
constexpr const char* kDel = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDelAll = "DELETE FROM prefs";
constexpr const char* kAll = "SELECT key, kind, value FROM prefs ORDER BY key";

// The log is folded into the file (a passive checkpoint) once it holds this many pages, about
// 1 MiB at the store's 1 KiB pages: SQLite's own default, kept because each checkpoint costs two
// syncs, and checkpointing four times as often made a set measurably slower. After a checkpoint
// a log that an outsized write made larger than kLogKeepBytes is cut back to it, so it does not
// keep its largest size until a clean close.
constexpr int kCheckpointPages = 1000;
constexpr int kLogKeepBytes = 2 * 1024 * 1024;

// Checks that whatever the file holds under the name "prefs" is the game's table: a table (not
// a view, index or virtual table) with a primary key on `key` alone, the three columns, no
// further column a set would have to fill, no trigger, and one that every statement of the
// store prepares against. Leaves `why` empty when it is; on an SQL error returns it with `why`
// holding SQLite's message.
int ForeignShape(sqlite3* db, std::string& why) {
  sqlite3_stmt* stmt = nullptr;
  auto query = [&](const char* sql) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
    return sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  };
  auto text = [&](int column) {
    const unsigned char* t = sqlite3_column_text(stmt, column);
    return std::string(t ? reinterpret_cast<const char*>(t) : "");
  };
  auto done = [&](int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && why.empty()) why = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  };
  // Schema names compare without case, so "PREFS" is the same object to SQLite.
  int rc = query("SELECT type, sql FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE OR "
                 "(type = 'trigger' AND tbl_name = 'prefs' COLLATE NOCASE)");
  if (rc != SQLITE_OK) return done(rc);
  bool table = false;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::string type = text(0), sql = text(1);
    if (type == "table" && sql.rfind("CREATE VIRTUAL", 0) != 0) {
      table = true;
    } else if (why.empty()) {
      why = type == "table" ? "its prefs table is a virtual table"
            : type == "trigger" ? "its prefs table has a trigger"
                                : "it holds " + std::string(type == "index" ? "an " : "a ") + type + " named prefs";
    }
  }
  if (rc != SQLITE_DONE || !why.empty() || !table) return done(rc);

  if ((rc = query("SELECT name, \"notnull\", dflt_value IS NOT NULL, pk FROM pragma_table_info('prefs')")) != SQLITE_OK)
    return done(rc);
  std::vector<std::string> columns;
  bool keyIsTheKey = false, otherKey = false;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::string name = text(0);
    bool required = sqlite3_column_int(stmt, 1) && !sqlite3_column_int(stmt, 2);
    int pk = sqlite3_column_int(stmt, 3);
    columns.push_back(name);
    if (pk && name == "key") keyIsTheKey = pk == 1;
    if (pk && name != "key") otherKey = true;
    if (required && name != "key" && name != "kind" && why.empty())
      why = "its prefs table has a required column \"" + name + "\" that the game does not fill";
  }
  if (rc != SQLITE_DONE) return done(rc);
  for (const char* column : {"key", "kind", "value"}) {
    if (why.empty() && std::find(columns.begin(), columns.end(), column) == columns.end())
      why = std::string("its prefs table has no \"") + column + "\" column";
  }
  if (why.empty() && (!keyIsTheKey || otherKey)) why = "its prefs table does not have \"key\" alone as primary key";
  if (!why.empty()) return done(SQLITE_DONE);

  for (const char* sql : {kPut, kGet, kHas, kDel, kDelAll, kAll}) {
    if ((rc = query(sql)) != SQLITE_OK) return done(rc);
  }
  return done(SQLITE_DONE);
}

// Templates over the store's private Statements bundle, which these helpers fill and empty.
template <typename Statements>
void FinalizeAll(Statements& st) {
  for (sqlite3_stmt** s : {&st.put, &st.get, &st.has, &st.del, &st.delAll, &st.all}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
}

// Opens the file, takes the exclusive lock and checks it. On success `db` and `st` are live.
template <typename Statements>
OpenResult OpenConnection(const fs::path& file, sqlite3*& db, Statements& st) {
  OpenResult result;
  if (HeaderLooksWrong(file, result.reason)) {
    result.outcome = Outcome::Unreadable;
    return result;
  }
  auto fail = [&](int rc) {
    result.outcome = Classify(rc);
    result.reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    FinalizeAll(st);
    CloseConnection(db);
    return result;
  };

  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, StoreVfs::Name());
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db, 1);
  auto unreadable = [&](std::string reason) {
    Exec(db, "ROLLBACK");
    result.outcome = Outcome::Unreadable;
    result.reason = std::move(reason);
    CloseConnection(db);
    return result;
  };

  // EXCLUSIVE must come before WAL: then SQLite keeps the WAL index in process memory (no -shm
  // file) and never lets go of the file lock, which is what turns a second game away.
  if ((rc = Exec(db, "PRAGMA locking_mode = EXCLUSIVE")) != SQLITE_OK) return fail(rc);
  // A set rewrites one page; small pages halve the bytes each commit appends to the WAL. Only
  // a new file takes the size; an existing one keeps its own.
  if ((rc = Exec(db, "PRAGMA page_size = 1024")) != SQLITE_OK) return fail(rc);

  // Vet the file before writing anything to it, so a file moved aside is moved as it was found.
  // The transaction also takes the lock now rather than at the first set minutes into a game.
  if ((rc = Exec(db, "BEGIN IMMEDIATE")) != SQLITE_OK) return fail(rc);
  std::vector<std::string> rows;
  if ((rc = Exec(db, "PRAGMA quick_check", &rows)) != SQLITE_OK) return fail(rc);
  if (rows.empty() || rows[0] != "ok") {
    return unreadable("the integrity check failed: " + (rows.empty() ? std::string("no result") : rows[0]));
  }
  std::string foreign;
  rc = ForeignShape(db, foreign);
  // SQL the file makes fail (a table of a module this build lacks, say) marks it as foreign too.
  if ((rc & 0xff) == SQLITE_ERROR) return unreadable("its schema does not work with Tapfield's statements: " + foreign);
  if (rc != SQLITE_OK) return fail(rc);
  if (!foreign.empty()) return unreadable(foreign + "; it was not written by Tapfield");
  if ((rc = Exec(db, "COMMIT")) != SQLITE_OK) return fail(rc);

  rows.clear();
  if ((rc = Exec(db, "PRAGMA journal_mode = WAL", &rows)) != SQLITE_OK) return fail(rc);
  if (rows.empty() || rows[0] != "wal") {
    Log::Warning("Preference store " + Quoted(file) + " could not switch to write-ahead logging (journal mode is \"" +
                 (rows.empty() ? std::string() : rows[0]) + "\"); sets stay durable but are slower");
  }
  // NORMAL with WAL: a commit is in the OS when the set returns (survives the process being
  // killed); a power cut may drop the commits since the log was last synced but cannot corrupt
  // the file. FULL would sync on every set, on the frame; the store's syncer does it on a worker
  // instead, once a second at most.
  if ((rc = Exec(db, "PRAGMA synchronous = NORMAL")) != SQLITE_OK) return fail(rc);
  if ((rc = Exec(db, ("PRAGMA wal_autocheckpoint = " + std::to_string(kCheckpointPages)).c_str())) != SQLITE_OK)
    return fail(rc);
  if ((rc = Exec(db, ("PRAGMA journal_size_limit = " + std::to_string(kLogKeepBytes)).c_str())) != SQLITE_OK)
    return fail(rc);
  if ((rc = Exec(db, kSchema)) != SQLITE_OK) return fail(rc);
  // A game that was killed leaves its log behind; fold it in now and free its space, which on
  // a nearly full disk is what lets the first sets of this session succeed. Best effort: a
  // failure here leaves the log as it was, readable and whole.
  Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");

  const std::pair<sqlite3_stmt**, const char*> statements[] = {{&st.put, kPut}, {&st.get, kGet},       {&st.has, kHas},
                                                               {&st.del, kDel}, {&st.delAll, kDelAll}, {&st.all, kAll}};
  for (const auto& [slot, sql] : statements) {
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
  }
  result.outcome = Outcome::Ok;
  return result;
}

std::string StampNow() {
  auto local = engine::Clock::Current().NowLocal();
  std::time_t t = std::chrono::system_clock::to_time_t(local);
  std::tm tm{};
  gmtime_r(&t, &tm);  // NowLocal is the local reading expressed as a UTC time point
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Renames the file and its WAL/shared-memory companions so the moved copy stays openable by
// SQLite, should anyone want to recover scores from it by hand.
bool MoveAside(const fs::path& file, fs::path& moved, std::string& reason, const char* label = "corrupt") {
  std::string base = file.string() + "." + label + "-" + StampNow();
  std::error_code ec;
  moved = base;
  for (int n = 2; fs::exists(moved, ec) || fs::exists(moved.string() + "-wal", ec); ++n) {
    moved = base + "-" + std::to_string(n);
  }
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

std::string InUseMessage(const fs::path& dataDir, const fs::path& lockFile, const std::string& holder,
                         const std::string& advice) {
  return "The data directory " + Quoted(dataDir) + " is in use by another Tapfield process (" +
         (holder.empty() ? std::string("it") : "process " + holder) + " holds the lock " + Quoted(lockFile) + "). " +
         advice;
}

std::string OtherProgramMessage(const fs::path& file) {
  return "The preference store " + Quoted(file) +
         " is open in another program (such as the sqlite3 shell), which holds a lock on it; no other Tapfield "
         "process uses the directory. Close that program and start the game again.";
}

// Takes the directory's lock file, or says who holds it. On success the open descriptor holds
// the lock until it is closed, and the file names this process. `readOnly` neither creates nor
// writes the file; with no lock file it returns -1 with `missing` set.
int TakeLock(const fs::path& lockFile, std::string& error, bool& heldByAnother, bool readOnly = false,
             bool* missing = nullptr) {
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
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  return fd;
}

std::string CannotOpenMessage(const fs::path& dataDir, const fs::path& file, std::string_view reason) {
  return "Cannot open the preference store " + Quoted(file) + ": " + std::string(reason) + ". Make " + Quoted(dataDir) +
         " writable, or start the game with --data-dir <a writable directory>.";
}

void LogMovedAside(const fs::path& file, const fs::path& moved, std::string_view reason) {
  Log::Error("The preference store " + Quoted(file) + " was unreadable (" + std::string(reason) +
             "). It was moved to " + Quoted(moved) + " and the game starts with an empty preference store.");
}

int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  // A null pointer would bind SQL NULL, not an empty string.
  const char* data = text.data() ? text.data() : "";
  // SQLITE_STATIC: the caller's buffer outlives the statement's use of it (bindings are
  // cleared before we return), and it saves SQLite a copy on every set.
  return sqlite3_bind_text64(stmt, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Resets and unbinds a statement on every way out, so no pointer into a caller's buffer stays
// bound after the call.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

const char* StorageName(int type) {
  switch (type) {
    case SQLITE_BLOB:
      return "a blob";
    case SQLITE_NULL:
      return "NULL";
  }
  return "an unknown value";
}

// Reads columns (kind, value) starting at `first`. The value is taken as SQLite holds it, so a
// row written by hand or by another version with a kind that does not match its value still
// reaches the typed reads, which convert it or report it. The kind column decides one thing:
// a whole number marked as a float is a float. A blob or NULL is nothing the game can hold: it
// reads as missing, and `held` (when given) names what SQLite holds instead.
std::optional<PrefValue> ValueAt(sqlite3_stmt* stmt, int first, const char** held = nullptr) {
  int64_t kind = sqlite3_column_int64(stmt, first);
  int type = sqlite3_column_type(stmt, first + 1);
  if (type == SQLITE_INTEGER) {
    if (kind == static_cast<int64_t>(PrefKind::Float)) return PrefValue{sqlite3_column_double(stmt, first + 1)};
    return PrefValue{static_cast<int64_t>(sqlite3_column_int64(stmt, first + 1))};
  }
  if (type == SQLITE_FLOAT) return PrefValue{sqlite3_column_double(stmt, first + 1)};
  // SQLite binds a NaN as NULL, so that is how a float set to NaN comes back.
  if (type == SQLITE_NULL && kind == static_cast<int64_t>(PrefKind::Float))
    return PrefValue{std::numeric_limits<double>::quiet_NaN()};
  if (type == SQLITE_TEXT) {
    const unsigned char* text = sqlite3_column_text(stmt, first + 1);
    int bytes = sqlite3_column_bytes(stmt, first + 1);
    return PrefValue{std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes))};
  }
  if (held) *held = StorageName(type);
  return std::nullopt;
}

// ValueAt, with an error line for a value the game cannot hold.
std::optional<PrefValue> ReadValue(sqlite3_stmt* stmt, int first, std::string_view key, const fs::path& file) {
  const char* held = "";
  if (auto value = ValueAt(stmt, first, &held)) return value;
  std::string msg = "Preference \"";
  msg += key;
  msg += "\" in " + Quoted(file) + " holds " + held + "; reading it as missing until it is next set";
  Log::Error(msg);
  return std::nullopt;
}

std::string KeyAt(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

// Binds and runs the upsert once; returns SQLite's result (SQLITE_DONE when stored).
int StepPut(sqlite3_stmt* put, std::string_view key, PrefKind kind, int64_t i, double f, std::string_view s) {
  StatementUse use(put);
  int rc = BindText(put, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(put, 2, static_cast<int>(kind));
  if (rc == SQLITE_OK) {
    switch (kind) {
      case PrefKind::Int:
        rc = sqlite3_bind_int64(put, 3, i);
        break;
      case PrefKind::Float:
        rc = sqlite3_bind_double(put, 3, f);
        break;
      case PrefKind::String:
        rc = BindText(put, 3, s);
        break;
    }
  }
  if (rc == SQLITE_OK) rc = sqlite3_step(put);
  return rc;
}

// StepPut of a value as the store holds it, by its kind.
int StepPutValue(sqlite3_stmt* put, std::string_view key, const PrefValue& value) {
  if (auto* i = std::get_if<int64_t>(&value)) return StepPut(put, key, PrefKind::Int, *i, 0, {});
  if (auto* d = std::get_if<double>(&value)) return StepPut(put, key, PrefKind::Float, 0, *d, {});
  return StepPut(put, key, PrefKind::String, 0, 0, std::get<std::string>(value));
}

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
  if (ec || !fs::is_directory(dataDir, ec)) {
    return report("Cannot create the data directory " + Quoted(dataDir) + ": " +
                  (ec ? ec.message() : std::string("a file of that name is in the way")) +
                  ". Make its parent writable, or start the game with --data-dir <a writable directory>.");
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
    if (heldByAnother) return report(InUseMessage(dataDir, lockFile, lockError, options.whenInUse));
    return report("Cannot open the lock file " + Quoted(lockFile) + ": " + lockError + ". Make " + Quoted(dataDir) +
                  " writable, or start the game with --data-dir <a writable directory>.");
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
                            ") and could not be moved aside: " + why + ". Make " + Quoted(dataDir) +
                            " writable, or start the game with --data-dir <a writable directory>.");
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
      return reportUnlocked(CannotOpenMessage(dataDir, file, r.reason));
  }
  return std::unique_ptr<SqlitePreferenceStore>(
      new SqlitePreferenceStore(dataDir, std::move(file), db, st, lockFd, options, std::move(movedAside)));
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenToRead(const fs::path& dataDir, std::string* error,
                                                                         const Options& options) {
  auto report = [&](std::string message) -> std::unique_ptr<SqlitePreferenceStore> {
    if (error) *error = std::move(message);
    return nullptr;
  };
  fs::path file = dataDir / kFileName;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    return report("There is no preference store " + Quoted(file) + " to read" +
                  (fs::exists(file, ec) ? " (something other than a file has its name)" : "") +
                  ". Start the game on that directory first, or name another with --data-dir.");
  }
  // Taken as a game takes it, so no game starts on the directory while the file is read. A
  // directory without a lock file (a store copied in by hand) has had no game yet, and is read
  // without one rather than given a file.
  fs::path lockFile = dataDir / kLockFileName;
  std::string lockError;
  bool heldByAnother = false, missing = false;
  int lockFd = TakeLock(lockFile, lockError, heldByAnother, true, &missing);
  if (lockFd < 0 && heldByAnother) return report(InUseMessage(dataDir, lockFile, lockError, options.whenInUse));
  if (lockFd < 0 && !missing) {
    return report("Cannot open the lock file " + Quoted(lockFile) + ": " + lockError + ". Make " + Quoted(dataDir) +
                  " readable, or name another directory with --data-dir.");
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
      return reportCleared("Cannot read the preference store " + Quoted(from) + " (copying it to " +
                           Quoted(scratch) + " for reading failed: " + ec.message() +
                           "). Make it readable and TMPDIR writable, or name another directory with --data-dir.");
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
      return reportCleared("Cannot read the preference store " + Quoted(file) + ": " + r.reason +
                           ". Make it readable, or name another directory with --data-dir.");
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
