// Helpers shared by the tests of the SQLite store: a temporary directory, whole-file reads and
// writes, SQL through a connection of the test's own, a forked child process, a scoped clock, a
// power cut.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/StoreVfs.h"

namespace {

namespace fs = std::filesystem;
using platform::SqlitePreferenceStore;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tapfield-sqlite-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed for " << pattern;
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::unique_ptr<SqlitePreferenceStore> OpenOrFail(const fs::path& dir) {
  std::string error;
  auto store = SqlitePreferenceStore::Open(dir, &error);
  if (!store) ADD_FAILURE() << "Open(" << dir << ") failed: " << error;
  return store;
}

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on the file through a connection of its own, as a tool (or an older game) would.
inline std::vector<std::vector<std::string>> Query(const fs::path& file, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return rows;
  }
  auto collect = [](void* out, int n, char** values, char**) {
    auto& r = *static_cast<std::vector<std::vector<std::string>>*>(out);
    r.emplace_back();
    for (int i = 0; i < n; ++i) r.back().push_back(values[i] ? values[i] : "NULL");
    return 0;
  };
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), collect, &rows, &err) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << (err ? err : "?");
    sqlite3_free(err);
  }
  sqlite3_close(db);
  return rows;
}

// A forked child that runs `body` and then blocks until killed or told to finish. The parent
// learns through a pipe that `body` has returned, which is the moment a set must be durable.
class Child {
 public:
  explicit Child(const std::function<bool()>& body) {
    if (pipe(ready_) != 0 || pipe(finish_) != 0) {
      ADD_FAILURE() << "pipe failed";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(ready_[0]);
      close(finish_[1]);  // or the child's own copy would keep its wait below from ending
      char ok = body() ? 'y' : 'n';
      (void)!write(ready_[1], &ok, 1);
      char c;
      (void)!read(finish_[0], &c, 1);
      _exit(0);  // never back into the test runner
    }
    close(ready_[1]);
    close(finish_[0]);
  }
  ~Child() {
    if (pid_ > 0) {
      close(finish_[1]);  // wakes a child still waiting
      int status;
      waitpid(pid_, &status, 0);
    }
    close(ready_[0]);
  }
  // True when the body ran and reported success.
  bool WaitReady() {
    char ok = 0;
    return read(ready_[0], &ok, 1) == 1 && ok == 'y';
  }
  void Kill() {
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int ready_[2] = {-1, -1};
  int finish_[2] = {-1, -1};
};

// From its construction on, the store's file layer keeps every file opened as of its last sync,
// so that Cut can leave the disk as a power cut would.
class PowerCutRecording {
 public:
  PowerCutRecording() { platform::StoreVfs::RecordSyncs(true); }
  ~PowerCutRecording() {
    platform::StoreVfs::RecordSyncs(false);
    platform::StoreVfs::RestorePower();
  }
  PowerCutRecording(const PowerCutRecording&) = delete;
  PowerCutRecording& operator=(const PowerCutRecording&) = delete;

  // The machine loses power under `store` (null: with no store open): every recorded file is put
  // back as of its last sync, and the store goes away without its close reaching the disk.
  void Cut(std::unique_ptr<SqlitePreferenceStore>& store) {
    platform::StoreVfs::CutPower();
    store.reset();
    platform::StoreVfs::RestorePower();
  }
};

class ScopedClock {
 public:
  explicit ScopedClock(engine::Clock* clock) : previous_(engine::Clock::SetCurrent(clock)) {}
  ~ScopedClock() { engine::Clock::SetCurrent(previous_); }

 private:
  engine::Clock* previous_;
};

}  // namespace
