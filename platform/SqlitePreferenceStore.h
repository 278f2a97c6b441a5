// The preference store the game ships with: one SQLite file in the data directory.
// Each set is its own committed write, so whatever a set stored survives the game being killed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// Used from one thread at a time (the game's frame loop). Nothing here throws: failures at run
// time are logged through engine::Log::Error and the call falls back (a set is dropped, a read
// yields the caller's default).
class SqlitePreferenceStore final : public engine::PreferenceStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite3";

  // Opens, or creates, `dataDir`/prefs.sqlite3 and holds it for this process until destroyed.
  // An unreadable file is moved aside (logged) and a fresh store is opened in its place, so the
  // game always starts. Returns nullptr with `*error` (when given) set only when the directory is
  // held by another game process or cannot be written.
  static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& dataDir, std::string* error);

  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  const std::filesystem::path& FilePath() const { return file_; }

  std::optional<engine::PrefValue> Lookup(std::string_view key) override;
  bool HasKey(std::string_view key) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  std::vector<engine::PrefEntry> Entries() override;

 protected:
  void Put(std::string_view key, engine::PrefKind kind, int64_t i, double f, std::string_view s) override;

 private:
  struct Statements {
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    sqlite3_stmt* all = nullptr;
  };

  SqlitePreferenceStore(std::filesystem::path file, sqlite3* db, Statements statements);
  void Close();
  // Handles a failed statement: corruption moves the file aside and reopens empty (returns true
  // so the caller may retry once); anything else is logged against `what`.
  bool HandleFailure(int rc, std::string_view what, std::string_view key);
  bool Available(std::string_view what, std::string_view key);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  Statements st_;
  bool closedReported_ = false;
};

}  // namespace platform
