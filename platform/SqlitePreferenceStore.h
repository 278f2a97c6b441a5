// The preference store the game ships with: one SQLite file in the data directory.
// Each set is its own committed write, so whatever a set stored survives the game being killed;
// a worker syncs the write-ahead log within a second of a set, so a power cut loses at most about
// the last second of sets and never corrupts the file. The store also looks after the file under
// it: it keeps the write-ahead log small, frees it when the disk is full, and rebuilds the file
// when it is deleted or replaced while the game runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/PreferenceStore.h"
#include "platform/WalSyncer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// Used from one thread at a time (the game's frame loop); its one worker thread only syncs the
// log. Nothing here throws: failures at run time are logged through engine::Log::Error and the
// call falls back (a set is dropped, a read yields the caller's default).
class SqlitePreferenceStore final : public engine::PreferenceStore {
 public:
  // What Open's refusals tell the reader beyond what the store itself knows: only the program
  // that opens the store knows how it is pointed at another data directory. Each refusal says
  // what is wrong, where, and what to do there ("Make "/d" writable"); `cannotWrite` (a store
  // opened to write) and `cannotRead` (Options::readOnly) follow that as another way ("Make "/d"
  // writable, or <cannotWrite>.") and add nothing when empty. `inUse` is the whole of what to do
  // when another Tapfield process holds the directory.
  struct Advice {
    std::string cannotWrite;
    std::string cannotRead;
    std::string inUse = "Close that process first.";
  };

  struct Options {
    // Sets are synced to the disk at most this often (real time), from a worker thread: a power
    // cut loses the sets of about this long. Zero syncs only at checkpoints, as plain WAL with
    // synchronous NORMAL does (up to a thousand sets; for comparisons, not for the game).
    std::chrono::milliseconds syncInterval{1000};
    // Opens the store only to read it as it is (a save export): nothing in the data directory is
    // created, moved or written (the lock is taken without writing to its file; what is read is
    // a copy in a temporary directory), a file that cannot be read is left where it is and Open
    // fails saying so, and no syncer runs. Sets, deletes and replacements fail with an error line.
    bool readOnly = false;
    Advice advice;
  };

  // Where Open moved a file it could not read, and why it could not.
  struct MovedAside {
    std::filesystem::path to;
    std::string reason;
  };

  static constexpr const char* kFileName = "prefs.sqlite3";
  // Held with an OS lock (flock) for as long as a store is open, so that of two games started on
  // one directory at the same instant exactly one gets it. Never deleted: a lock file removed
  // and made again could be held by two games at once.
  static constexpr const char* kLockFileName = "prefs.lock";

  // Opens, or creates, `dataDir`/prefs.sqlite3 and holds it for this process until destroyed.
  // An unreadable or foreign file is moved aside (logged) and a fresh store is opened in its
  // place, so the game always starts (MovedAsideAtOpen says where it went). Returns nullptr with
  // `*error` (when given) set only when the directory is held by another game process, the file
  // is held open by another program, or the directory cannot be written; with
  // Options::readOnly also when there is no store or it cannot be read as it is.
  static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& dataDir, std::string* error);
  static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& dataDir, std::string* error,
                                                     const Options& options);

  // Syncs what is not yet synced and closes the file; waits for both.
  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  const std::filesystem::path& FilePath() const { return file_; }
  // The unreadable file that Open found and moved aside before starting fresh, if it did.
  const std::optional<MovedAside>& MovedAsideAtOpen() const { return movedAsideAtOpen_; }

  std::optional<engine::PrefValue> Lookup(std::string_view key) override;
  bool HasKey(std::string_view key) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  std::vector<engine::PrefEntry> Entries() override;
  // Every entry, ordered by key, for a caller that needs all of them or none (an export): false
  // with `*error` naming the key whose stored value the game cannot hold (a blob, NULL) or the
  // failure that stopped the read. Logs nothing and never moves or rebuilds the file.
  bool ReadAll(std::vector<engine::PrefEntry>& out, std::string* error);
  // Starts a sync of every set so far at once, without waiting for it.
  void SyncSoon() override;

  // Replaces every stored value with `entries` (distinct keys) in one transaction: afterwards
  // the store holds exactly them or, on failure (`*error` says why), what it held before.
  bool ReplaceAll(std::span<const engine::PrefEntry> entries, std::string* error);
  // Writes a consistent copy of the store, as a database SQLite opens, to `dest`, which must
  // not exist yet; false with `*error` when it cannot.
  bool BackupTo(const std::filesystem::path& dest, std::string* error);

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

  struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId&) const = default;
  };

  SqlitePreferenceStore(std::filesystem::path dataDir, std::filesystem::path file, sqlite3* db, Statements statements,
                        int lockFd, const Options& options, std::optional<MovedAside> movedAside);
  static std::unique_ptr<SqlitePreferenceStore> OpenToRead(const std::filesystem::path& dataDir, std::string* error,
                                                           const Options& options);
  void Close();
  // After every write that committed: hands it to the syncer, and logs what the syncer has to say.
  void Written();
  void ReportSyncNews();
  // Handles a failed statement: corruption moves the file aside and reopens empty, a full disk
  // folds the write-ahead log into the file and empties it, a file deleted or replaced under us
  // is rebuilt; each returns true so the caller may retry once. Anything else is logged against
  // `what`.
  bool HandleFailure(int rc, std::string_view what, std::string_view key);
  bool Available(std::string_view what, std::string_view key);
  // Before a write: at most once a second (of the engine's clock), checks that the path still
  // leads to the open file, and rebuilds it when not. Returns true when it rebuilt.
  bool CheckFileWhenDue();
  bool CheckFile();
  // Carries every value of the open (deleted or replaced) file into a new file at the path.
  bool Rebuild(bool replaced);
  bool FreeLog();
  void RememberFileId();

  std::filesystem::path dataDir_;
  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  Statements st_;
  int lockFd_ = -1;
  FileId fileId_;
  std::chrono::system_clock::time_point lastCheck_;
  bool closedReported_ = false;
  bool readOnly_ = false;
  std::filesystem::path scratch_;  // the directory of the copy a read-only store reads, removed at close
  std::optional<MovedAside> movedAsideAtOpen_;
  std::unique_ptr<WalSyncer> syncer_;  // null when Options::syncInterval is zero
};

}  // namespace platform
