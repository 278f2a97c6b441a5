// The SQL side of a store's file.
#include "platform/StoreSql.h"

#include <algorithm>
#include <limits>

namespace platform::store {

using engine::Log;

// The low byte is the primary code; OpenConnection turns on extended codes, which carry detail
// above it. SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff is 11, SQLITE_CORRUPT.
bool IsCorruption(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsLocked(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Codes that mean neither a lock nor damage, such as a full disk, come out as Failed, so they do
// not condemn the file as Unreadable.
Outcome Classify(int rc) {
  if (IsLocked(rc)) return Outcome::InUse;
  if (IsCorruption(rc)) return Outcome::Unreadable;
  return Outcome::Failed;
}

// Steps until no row is left. Rows are appended, so a caller that reuses a vector clears it first,
// and a NULL becomes an empty string. Only the first statement in `sql` runs. Success is reported
// as SQLITE_OK, never as SQLITE_DONE.
int Exec(sqlite3* db, const char* sql, std::vector<std::string>* firstColumn) {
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

// Works in three passes that share one statement: what carries the name prefs, which columns it
// has, and whether the store's SQL prepares. The first mismatch found stays in `why`, and a
// mismatch alone still returns SQLITE_OK, so callers must look at both.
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
  int rc = query(
      "SELECT type, sql FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE OR "
      "(type = 'trigger' AND tbl_name = 'prefs' COLLATE NOCASE)");
  if (rc != SQLITE_OK) return done(rc);
  bool table = false;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::string type = text(0), sql = text(1);
    if (type == "table" && sql.rfind("CREATE VIRTUAL", 0) != 0) {
      table = true;
    } else if (why.empty()) {
      why = type == "table"     ? "its prefs table is a virtual table"
            : type == "trigger" ? "its prefs table has a trigger"
                                : "it holds " + std::string(type == "index" ? "an " : "a ") + type + " named prefs";
    }
  }
  // With nothing named prefs in the file, `table` is false and `why` is empty, so the file passes
  // and OpenConnection creates the table afterwards.
  if (rc != SQLITE_DONE || !why.empty() || !table) return done(rc);

  if ((rc = query("SELECT name, \"notnull\", dflt_value IS NOT NULL, pk FROM pragma_table_info('prefs')")) != SQLITE_OK)
    return done(rc);
  std::vector<std::string> columns;
  bool keyIsTheKey = false, otherKey = false;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::string name = text(0);
    // An extra column "note TEXT NOT NULL" would make every insert fail, so it is refused; with a
    // DEFAULT it passes, as kPut can leave it out.
    bool required = sqlite3_column_int(stmt, 1) && !sqlite3_column_int(stmt, 2);
    int pk = sqlite3_column_int(stmt, 3);
    columns.push_back(name);
    // pk is the column's place in the primary key, counted from 1, or 0 outside it. PRIMARY KEY
    // (key, kind) gives key 1 and kind 2, so otherKey is set and the table is refused: the
    // upsert's conflict target needs key to be unique by itself.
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
    // Preparing compiles against the schema without running anything, so not even kDelAll touches
    // a row.
    if ((rc = query(sql)) != SQLITE_OK) return done(rc);
  }
  return done(SQLITE_DONE);
}

int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  // A null pointer would bind SQL NULL, not an empty string.
  const char* data = text.data() ? text.data() : "";
  // SQLITE_STATIC: the caller's buffer outlives the statement's use of it (bindings are
  // cleared before we return), and it saves SQLite a copy on every set.
  return sqlite3_bind_text64(stmt, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

const char* StorageName(int type) {
  switch (type) {
    case SQLITE_BLOB:
      return "a blob";
    case SQLITE_NULL:
      return "NULL";
  }
  return "an unknown value";
}

std::optional<PrefValue> ValueAt(sqlite3_stmt* stmt, int first, const char** held) {
  int64_t kind = sqlite3_column_int64(stmt, first);
  int type = sqlite3_column_type(stmt, first + 1);
  if (type == SQLITE_INTEGER) {
    // A row of kind Float that holds the integer 3 comes back as 3.0; with another kind it stays
    // the integer 3. The reverse conversion is not made: 2.5 stays a double whatever its kind.
    if (kind == static_cast<int64_t>(PrefKind::Float)) return PrefValue{sqlite3_column_double(stmt, first + 1)};
    return PrefValue{static_cast<int64_t>(sqlite3_column_int64(stmt, first + 1))};
  }
  if (type == SQLITE_FLOAT) return PrefValue{sqlite3_column_double(stmt, first + 1)};
  // SQLite binds a NaN as NULL, so that is how a float set to NaN comes back.
  if (type == SQLITE_NULL && kind == static_cast<int64_t>(PrefKind::Float))
    return PrefValue{std::numeric_limits<double>::quiet_NaN()};
  if (type == SQLITE_TEXT) {
    const unsigned char* text = sqlite3_column_text(stmt, first + 1);
    // Asked for after the text, so it counts the UTF-8 bytes just fetched; building the string
    // from this length keeps a NUL inside it.
    int bytes = sqlite3_column_bytes(stmt, first + 1);
    return PrefValue{std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes))};
  }
  if (held) *held = StorageName(type);
  return std::nullopt;
}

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

// Only the argument that `kind` selects is bound; the other two are ignored. The first bind to
// fail skips the rest, and its code is returned. `use` resets the statement on the way out,
// without which the next put could not bind.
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

// The stored kind follows from the alternative the variant holds, so kind and value agree in rows
// written this way.
int StepPutValue(sqlite3_stmt* put, std::string_view key, const PrefValue& value) {
  if (auto* i = std::get_if<int64_t>(&value)) return StepPut(put, key, PrefKind::Int, *i, 0, {});
  if (auto* d = std::get_if<double>(&value)) return StepPut(put, key, PrefKind::Float, 0, *d, {});
  return StepPut(put, key, PrefKind::String, 0, 0, std::get<std::string>(value));
}

}  // namespace platform::store
