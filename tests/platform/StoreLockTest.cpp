// One game per data directory: of two games started at the same instant exactly one gets the
// directory, and the other is told that another Tapfield holds it; a file held open by another
// program (such as the sqlite3 shell) is named as that, not as another game.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/SqlitePreferenceStore.h"
#include "TapfieldBinary.h"
#include "platform/StoreTestSupport.h"

namespace {

// `advice`: what the opening program says to do, here the store's own or the game's.
bool IsTapfieldRefusal(const std::string& error, const char* advice = "Close that process first.") {
  return error.find("in use by another Tapfield process") != std::string::npos &&
         error.find(advice) != std::string::npos;
}

// How one start of a pair ended: 'W' it got the store, 'T' it was told another Tapfield holds
// the directory, 'O' any other refusal.
struct PairOutcome {
  int won = 0, toldTapfield = 0, other = 0;
  std::string otherError;
};

// Forks two processes that wait on one pipe and call Open the moment it closes. A winner keeps
// the store until both have answered, so a loser cannot come second by simply arriving late.
PairOutcome StartTwoAtOnce(const fs::path& dataDir) {
  int go[2], answers[2], finish[2];
  PairOutcome out;
  if (pipe(go) != 0 || pipe(answers) != 0 || pipe(finish) != 0) {
    ADD_FAILURE() << "pipe failed";
    return out;
  }
  pid_t pids[2];
  for (pid_t& pid : pids) {
    pid = fork();
    if (pid == 0) {
      close(go[1]);
      close(answers[0]);
      close(finish[1]);
      char c;
      (void)!read(go[0], &c, 1);  // returns when the parent closes its end
      std::string error;
      auto store = SqlitePreferenceStore::Open(dataDir, &error);
      std::string answer = store ? "W" : IsTapfieldRefusal(error) ? "T" : "O" + error;
      answer.resize(512, '\0');
      (void)!write(answers[1], answer.data(), answer.size());
      (void)!read(finish[0], &c, 1);
      _exit(0);
    }
  }
  close(go[0]);
  close(answers[1]);
  close(finish[0]);
  close(go[1]);  // both start now
  for (int n = 0; n < 2; ++n) {
    std::string answer(512, '\0');
    size_t got = 0;
    while (got < answer.size()) {
      ssize_t r = read(answers[0], answer.data() + got, answer.size() - got);
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    if (answer[0] == 'W') {
      ++out.won;
    } else if (answer[0] == 'T') {
      ++out.toldTapfield;
    } else {
      ++out.other;
      out.otherError = answer.c_str() + 1;
    }
  }
  close(finish[1]);
  close(answers[0]);
  for (pid_t pid : pids) waitpid(pid, nullptr, 0);
  return out;
}

TEST(StoreLockTest, OfTwoGamesStartedAtOnceExactlyOneWins) {
  constexpr int kPairs = 200;
  int bothWon = 0, bothLost = 0, wrongMessage = 0;
  std::string example;
  for (int p = 0; p < kPairs; ++p) {
    TempDir dir;
    if (p % 2) {
      // Half the pairs meet an existing store, as a second start on a played directory would.
      auto first = OpenOrFail(dir.path());
      ASSERT_TRUE(first);
      first->SetInt("played", 1);
    }
    PairOutcome o = StartTwoAtOnce(dir.path());
    bothWon += o.won == 2;
    bothLost += o.won == 0;
    wrongMessage += o.other;
    if (!o.otherError.empty()) example = o.otherError;
  }
  EXPECT_EQ(bothWon, 0);
  EXPECT_EQ(bothLost, 0) << "of " << kPairs << " pairs";
  EXPECT_EQ(wrongMessage, 0) << example;
}

// The same race between two real `tapfield sim` processes: the loser exits with status 1 and
// the message; the winner plays its script once its standard input closes.
TEST(StoreLockTest, OfTwoSimulatorsStartedAtOnceExactlyOneRuns) {
  constexpr int kPairs = 60;
  int bad = 0;
  std::string example;
  for (int p = 0; p < kPairs; ++p) {
    TempDir dir;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    struct Game {
      pid_t pid;
      int input;
      fs::path err;
    } games[2];
    for (int g = 0; g < 2; ++g) {
      int in[2];
      ASSERT_EQ(pipe(in), 0);
      games[g].err = dir.path() / ("err" + std::to_string(g));
      games[g].input = in[1];
      games[g].pid = fork();
      if (games[g].pid == 0) {
        close(go[1]);
        close(in[1]);
        char c;
        (void)!read(go[0], &c, 1);
        dup2(in[0], 0);
        FILE* err = std::fopen(games[g].err.c_str(), "w");
        if (err) dup2(fileno(err), 2);
        FILE* out = std::fopen("/dev/null", "w");
        if (out) dup2(fileno(out), 1);
        std::string dataDir = (dir.path() / "data").string();
        tapfield_test::ExecTapfield({"sim", "--data-dir", dataDir, "-"});
        _exit(127);
      }
      close(in[0]);
    }
    close(go[0]);
    close(go[1]);
    // The loser exits on its own; the winner waits for its script.
    int exited = -1, status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (exited < 0 && std::chrono::steady_clock::now() < deadline) {
      for (int g = 0; g < 2 && exited < 0; ++g)
        if (waitpid(games[g].pid, &status, WNOHANG) == games[g].pid) exited = g;
      if (exited < 0) usleep(2000);
    }
    bool ok = exited >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 1 &&
              IsTapfieldRefusal(ReadFile(games[exited].err), "Close the other game");
    if (!ok && example.empty()) example = exited >= 0 ? ReadFile(games[exited].err) : "neither game exited";
    int winner = exited >= 0 ? 1 - exited : 0;
    (void)!write(games[winner].input, "frames 1\n", 9);
    for (auto& g : games) close(g.input);
    int winnerStatus = 0;
    waitpid(games[winner].pid, &winnerStatus, 0);
    if (exited < 0) waitpid(games[1 - winner].pid, nullptr, 0);
    ok = ok && WIFEXITED(winnerStatus) && WEXITSTATUS(winnerStatus) == 0;
    if (!ok && example.empty()) example = "the winner failed: " + ReadFile(games[winner].err);
    bad += !ok;
  }
  EXPECT_EQ(bad, 0) << "of " << kPairs << " pairs, e.g.: " << example;
}

// Another program holding the file in one of the ways SQLite lets it: the game names that
// program, not another game, and starts normally once it lets go.
TEST(StoreLockTest, AFileHeldByAnotherProgramIsNamedAsSuch) {
  const char* holds[] = {
      "BEGIN; SELECT count(*) FROM prefs",         // a read, as the shell's SELECT in a transaction
      "BEGIN IMMEDIATE",                           // a write in progress
      "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT",  // a connection that keeps its lock
  };
  for (const char* sql : holds) {
    SCOPED_TRACE(sql);
    TempDir dir;
    {
      auto store = OpenOrFail(dir.path());
      ASSERT_TRUE(store);
      store->SetInt("kept", 7);
    }
    {
      Child shell([&] {
        static sqlite3* db = nullptr;  // stays open until the child exits
        if (sqlite3_open((dir.path() / "prefs.sqlite3").c_str(), &db) != SQLITE_OK) return false;
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
      });
      ASSERT_TRUE(shell.WaitReady());
      std::string error;
      EXPECT_EQ(SqlitePreferenceStore::Open(dir.path(), &error), nullptr);
      EXPECT_NE(error.find("open in another program (such as the sqlite3 shell)"), std::string::npos) << error;
      EXPECT_NE(error.find((dir.path() / "prefs.sqlite3").string()), std::string::npos) << error;
      EXPECT_EQ(error.find("another Tapfield"), std::string::npos) << error;
    }
    auto store = OpenOrFail(dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("kept"), 7);
  }
}

}  // namespace
