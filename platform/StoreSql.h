// The SQL side of a store's file: classifying SQLite's failures, the table's statements,
// opening a connection and checking what the file holds, and reading and writing its rows.
// Internal to the SQLite preference store.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "platform/StoreFiles.h"
#include "platform/StoreVfs.h"

namespace platform::store {

namespace fs = std::filesystem;
using engine::Log;
using engine::PrefKind;
using engine::PrefValue;

enum class Outcome { Ok, InUse, Unreadable, Failed };

struct OpenResult {
  Outcome outcome = Outcome::Failed;
  std::string reason;
};

bool IsCorruption(int rc);

bool IsLocked(int rc);

Outcome Classify(int rc);

// Runs SQL that may return rows and keeps the first column of each.
int Exec(sqlite3* db, const char* sql, std::vector<std::string>* firstColumn = nullptr);

void CloseConnection(sqlite3*& db);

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
int ForeignShape(sqlite3* db, std::string& why);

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

int BindText(sqlite3_stmt* stmt, int index, std::string_view text);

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

const char* StorageName(int type);

// Reads columns (kind, value) starting at `first`. The value is taken as SQLite holds it, so a
// row written by hand or by another version with a kind that does not match its value still
// reaches the typed reads, which convert it or report it. The kind column decides one thing:
// a whole number marked as a float is a float. A blob or NULL is nothing the game can hold: it
// reads as missing, and `held` (when given) names what SQLite holds instead.
std::optional<PrefValue> ValueAt(sqlite3_stmt* stmt, int first, const char** held = nullptr);

// ValueAt, with an error line for a value the game cannot hold.
std::optional<PrefValue> ReadValue(sqlite3_stmt* stmt, int first, std::string_view key, const fs::path& file);

std::string KeyAt(sqlite3_stmt* stmt, int column);

// Binds and runs the upsert once; returns SQLite's result (SQLITE_DONE when stored).
int StepPut(sqlite3_stmt* put, std::string_view key, PrefKind kind, int64_t i, double f, std::string_view s);

// StepPut of a value as the store holds it, by its kind.
int StepPutValue(sqlite3_stmt* put, std::string_view key, const PrefValue& value);

}  // namespace platform::store
