// What only the SQLite store promises: durability across close, kill and reopen, one game per
// data directory, and recovery from a damaged file. Also where that directory is by default.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "platform/DataDirectory.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/StoreTestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::SqlitePreferenceStore;

// Everything is written through one store and read through a second one. The inner scope destroys
// the first before the second opens; while the first lived, an open of the same directory would be
// refused.
TEST(SqlitePreferenceStoreTest, ValuesSurviveCloseAndReopen) {
  TempDir dir;
  {
    auto store = OpenOrFail(dir.path());
    ASSERT_TRUE(store);
    store->SetInt("score.best", 987654);
    store->SetFloat("audio.volume", 0.8f);
    store->SetString("player.name", "Zoë");
    store->SetInt("deleted", 1);
    // Set and then deleted, so the reopened store must show the deletion as durable too, not just
    // the last value written.
    store->DeleteKey("deleted");
  }
  auto store = OpenOrFail(dir.path());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("score.best"), 987654);
  // Exact comparison is right even though 0.8 has no exact binary form: SQLite keeps reals as
  // 8-byte doubles, and a float widened to double and narrowed again comes back as the same float.
  EXPECT_EQ(store->GetFloat("audio.volume"), 0.8f);
  EXPECT_EQ(store->GetString("player.name"), "Zoë");
  EXPECT_FALSE(store->HasKey("deleted"));
  EXPECT_EQ(store->FilePath(), dir.path() / "prefs.sqlite3");
}

// Pins the layout on disk, which existing players' files depend on: the file name, the table and
// column names, and the kind codes 0 for an int, 1 for a float and 2 for a string. A change to one
// of these breaks this test even if the store can still read its own files.
TEST(SqlitePreferenceStoreTest, RowsAreReadableByAnotherConnectionAfterTheStoreIsGone) {
  TempDir dir;
  {
    auto store = OpenOrFail(dir.path());
    ASSERT_TRUE(store);
    store->SetInt("i", -5);
    store->SetFloat("f", 1.5f);
    store->SetString("s", "text");
  }
  fs::path file = dir.path() / "prefs.sqlite3";
  using Rows = std::vector<std::vector<std::string>>;
  // typeof gives the storage class SQLite really used, independent of the kind column, so the two
  // are checked against each other. ORDER BY makes the rows come back as f, i, s although i was
  // set first.
  EXPECT_EQ(Query(file, "SELECT key, kind, typeof(value), value FROM prefs ORDER BY key"),
            (Rows{{"f", "1", "real", "1.5"}, {"i", "0", "integer", "-5"}, {"s", "2", "text", "text"}}));
  // WAL mode is recorded in the database file itself, which is why a new connection can see the
  // choice the store made.
  EXPECT_EQ(Query(file, "PRAGMA journal_mode"), (Rows{{"wal"}}));
}

TEST(SqlitePreferenceStoreTest, AChildKilledRightAfterASetLosesNothing) {
  TempDir dir;
  {
    Child child([&] {
      std::string error;
      auto store = SqlitePreferenceStore::Open(dir.path(), &error);
      if (!store) return false;
      // Fifty sets of one key, the last being 50 * 1000 = 50000. A smaller multiple of 1000 after
      // the reopen would mean that the latest sets were lost while earlier ones got through.
      for (int32_t s = 1; s <= 50; ++s) store->SetInt("score.best", s * 1000);
      store->SetString("player.name", "last words");
      store->SetFloat("audio.volume", 0.25f);
      return true;  // the store is never closed: SIGKILL comes first
    });
    ASSERT_TRUE(child.WaitReady());
    child.Kill();
  }
  // Opened only after the child's scope has ended, since a directory held by another process is
  // refused.
  auto store = OpenOrFail(dir.path());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("score.best"), 50000);
  EXPECT_EQ(store->GetString("player.name"), "last words");
  EXPECT_EQ(store->GetFloat("audio.volume"), 0.25f);
}

// Shared by the same-process and the two-process test, so both refusals must carry the same
// reason, the directory's path and the same first remedy. The checks are EXPECTs, so one run
// reports each missing part.
void ExpectInUseError(const std::string& error, const fs::path& dir) {
  EXPECT_NE(error.find("in use by another Tapfield process"), std::string::npos) << error;
  EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
  // What to do beyond that is the opening program's to say (Options::advice).
  EXPECT_NE(error.find("Close that process first."), std::string::npos) << error;
}

// Both stores live in one process here. A traditional POSIX fcntl lock would not catch this,
// because such locks never conflict within a process; the store has to refuse the second open all
// the same.
TEST(SqlitePreferenceStoreTest, ASecondOpenOfTheSameDirectoryIsRefused) {
  TempDir dir;
  auto first = OpenOrFail(dir.path());
  ASSERT_TRUE(first);
  first->SetInt("kept", 1);

  std::string error;
  EXPECT_EQ(SqlitePreferenceStore::Open(dir.path(), &error), nullptr);
  ExpectInUseError(error, dir.path());

  // The refusal costs the holder nothing, and the lock goes with it.
  first->SetInt("kept", 2);
  EXPECT_EQ(first->GetInt("kept"), 2);
  // Must come before the next open, which would be refused like the one above while the first
  // store still exists.
  first.reset();
  auto again = OpenOrFail(dir.path());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetInt("kept"), 2);
}

TEST(SqlitePreferenceStoreTest, ASecondProcessOnTheSameDirectoryIsRefused) {
  TempDir dir;
  {
    Child holder([&] {
      std::string error;
      auto store = SqlitePreferenceStore::Open(dir.path(), &error);
      if (!store) return false;
      store->SetInt("owner", 1);
      // The local pointer would close the store as soon as the lambda returns, and the parent's
      // open would then find the directory free. Moving it into a static keeps it open past the
      // return.
      static std::unique_ptr<SqlitePreferenceStore> keep;  // held until the child exits
      keep = std::move(store);
      return true;
    });
    // Without this wait the parent could open the directory before the child does, and the test
    // would fail on timing alone.
    ASSERT_TRUE(holder.WaitReady());
    std::string error;
    EXPECT_EQ(SqlitePreferenceStore::Open(dir.path(), &error), nullptr);
    ExpectInUseError(error, dir.path());
  }  // the holder finishes and exits here
  auto store = OpenOrFail(dir.path());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("owner"), 1);
}

TEST(SqlitePreferenceStoreTest, AnUnwritableDataDirectoryIsReportedWithTheCallersOtherWay) {
  TempDir dir;
  // A regular file stands where a parent directory is needed, so creating the directory below it
  // fails for every user, root included.
  WriteFile(dir.path() / "not-a-dir", "x");  // as root, permissions would not stop us; this does
  fs::path target = dir.path() / "not-a-dir" / "tapfield";
  struct Case {
    std::string otherWay, ends;
  } cases[] = {{"", ". Make its parent writable."},
               {"run it with --elsewhere", ". Make its parent writable, or run it with --elsewhere."}};
  // The caller's text is spliced in as a second remedy. Empty text must leave a plain sentence
  // with no dangling \", or\"; with text the sentence goes on as \", or run it with --elsewhere.\"
  // The whole tail is compared, so the punctuation counts as well.
  for (const Case& c : cases) {
    SqlitePreferenceStore::Options options;
    options.advice.cannotWrite = c.otherWay;
    std::string error;
    EXPECT_EQ(SqlitePreferenceStore::Open(target, &error, options), nullptr);
    EXPECT_NE(error.find(target.string()), std::string::npos) << error;
    EXPECT_TRUE(error.ends_with(c.ends)) << error;
  }
  // The file in the way belongs to somebody else and must not be replaced by a directory.
  EXPECT_EQ(ReadFile(dir.path() / "not-a-dir"), "x");
}

// Builds a store with enough rows to span many pages, then closes it.
void FillAndClose(const fs::path& dir) {
  auto store = OpenOrFail(dir);
  ASSERT_TRUE(store);
  // About 300 * 100 = 30,000 bytes of values, some 30 pages of 1024 bytes, which leaves room for
  // the damage cases that write past byte 8192 or into a chosen page. The store closes when the
  // function returns; SQLite then copies its log into the main file, so callers can edit that file
  // alone.
  for (int i = 0; i < 300; ++i) store->SetString("key." + std::to_string(i), std::string(100, 'a' + i % 26));
}

// One way to spoil a data directory. The function gets an empty directory and must leave a
// prefs.sqlite3 there that the store cannot use. The name becomes part of the test's name, so it
// has to be unique and made of letters, digits or underscores.
struct DamageCase {
  const char* name;
  std::function<void(const fs::path& dir)> damage;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name; otherwise it
// would dump the struct as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class UnreadableStoreTest : public ::testing::TestWithParam<DamageCase> {};

// Runs the same recovery for each damage case: spoil the directory, remember the bytes, open the
// store, then check the moved copy, the single log line and the fresh store. A new kind of damage
// needs only another DamageCase in the list below.
TEST_P(UnreadableStoreTest, IsMovedAsideLoggedAndReplacedByAnEmptyWorkingStore) {
  TempDir dir;
  fs::path file = dir.path() / "prefs.sqlite3";
  GetParam().damage(dir.path());
  // Read before the open, because afterwards this path holds the fresh database and the old bytes
  // exist only in the moved copy.
  const std::string damaged = ReadFile(file);
  const bool hadWal = fs::exists(file.string() + "-wal");
  const std::string damagedWal = hadWal ? ReadFile(file.string() + "-wal") : "";

  // 08:26:53 UTC in a zone one hour ahead: the name carries the local reading.
  using namespace std::chrono;
  engine::SimulatedClock clock(sys_days{year{2025} / 3 / 14} + hours{8} + minutes{26} + seconds{53}, 3600);
  ScopedClock scopedClock(&clock);
  // Installed before the store opens, since the recovery and its log line happen inside Open.
  engine::CapturingLogSink sink;
  engine::ScopedLogSink scopedSink(&sink);

  auto store = OpenOrFail(dir.path());
  ASSERT_TRUE(store);
  const fs::path moved = dir.path() / "prefs.sqlite3.corrupt-20250314-092653";
  ASSERT_TRUE(fs::exists(moved));
  EXPECT_EQ(ReadFile(moved), damaged) << "the moved copy must be the file as it was";
  // The log must travel with its database and keep the matching name, so that SQLite can still
  // pair them when someone examines the copy. Left behind, it would lie beside the fresh database.
  if (hadWal) {
    EXPECT_EQ(ReadFile(moved.string() + "-wal"), damagedWal);
  }

  auto lines = sink.Lines();
  // The whole recovery is one event for the reader of the log: a single error line says what was
  // wrong, where the file went and that the game starts empty.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
  EXPECT_NE(lines[0].message.find("unreadable"), std::string::npos) << lines[0].message;
  EXPECT_NE(lines[0].message.find(moved.string()), std::string::npos) << lines[0].message;
  EXPECT_NE(lines[0].message.find("empty"), std::string::npos) << lines[0].message;

  EXPECT_TRUE(store->Entries().empty());
  store->SetInt("fresh", 7);
  // The store is closed and opened again to show that the replacement is a lasting file in good
  // order, not just something that works in memory. The line count staying at 1 proves that no
  // second recovery took place.
  store.reset();
  store = OpenOrFail(dir.path());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("fresh"), 7);
  EXPECT_EQ(sink.Lines().size(), 1u) << "the fresh file must open cleanly";
}

// The cases fall into three groups: files that are no database at all, databases with damaged
// pages, and sound databases whose prefs object cannot serve the store. The last argument names
// each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Damage, UnreadableStoreTest,
    ::testing::Values(DamageCase{"GarbageBytes",
                                 [](const fs::path& dir) {
                                   std::string bytes;
                                   // A fixed pattern, the same on every run. It starts with 0 and
                                   // 138 (7919 % 251), so it cannot be taken for SQLite's header,
                                   // which begins with the letters \"SQLite format 3\".
                                   for (int i = 0; i < 8192; ++i) bytes.push_back(static_cast<char>((i * 7919) % 251));
                                   WriteFile(dir / "prefs.sqlite3", bytes);
                                   // Gives the test a log to follow: with it hadWal is true, and
                                   // the moved log is compared byte for byte.
                                   WriteFile(dir / "prefs.sqlite3-wal", "stale log of the bad file");
                                 }},
                      DamageCase{"TruncatedHeader",
                                 [](const fs::path& dir) { WriteFile(dir / "prefs.sqlite3", "SQLite for"); }},
                      DamageCase{"DamagedPagesBehindAValidHeader",
                                 [](const fs::path& dir) {
                                   FillAndClose(dir);
                                   std::string bytes = ReadFile(dir / "prefs.sqlite3");
                                   // Makes sure that the loop below has more than 4096 bytes to
                                   // spoil; with a smaller file the case could pass its damage
                                   // step having changed little or nothing.
                                   ASSERT_GT(bytes.size(), 8192u);
                                   // The first 4096 bytes stay as they were, so the file still
                                   // opens as a database and the trouble shows only when later
                                   // pages are read.
                                   for (size_t i = 4096; i < bytes.size(); ++i)
                                     bytes[i] = static_cast<char>(0xA5 ^ (i & 0xff));
                                   WriteFile(dir / "prefs.sqlite3", bytes);
                                 }},
                      // The header, the schema and the table read fine; only the integrity check
                      // finds the damaged root page of the key index.
                      DamageCase{"ADamagedIndexPage",
                                 [](const fs::path& dir) {
                                   FillAndClose(dir);
                                   // A TEXT primary key makes SQLite create an index of its own,
                                   // and it is the only index in the schema, hence exactly one
                                   // row. The root page is asked for rather than assumed, as its
                                   // number depends on how the file was built.
                                   auto root = Query(dir / "prefs.sqlite3",
                                                     "SELECT rootpage FROM sqlite_schema WHERE type = 'index'");
                                   ASSERT_EQ(root.size(), 1u);
                                   std::string bytes = ReadFile(dir / "prefs.sqlite3");
                                   const size_t page = std::stoul(root[0][0]);
                                   ASSERT_GT(bytes.size(), page * 1024);
                                   // SQLite counts pages from 1, so page 3 would cover bytes 2048
                                   // to 3071. The 1024 here must match the page size the store
                                   // creates files with. The page's first byte becomes 0xA5, which
                                   // is not a valid B-tree page type.
                                   for (size_t i = (page - 1) * 1024; i < page * 1024; ++i)
                                     bytes[i] = static_cast<char>(0xA5 ^ (i & 0xff));
                                   WriteFile(dir / "prefs.sqlite3", bytes);
                                 }},
                      // Databases of another program: moved aside like a damaged file rather
                      // than refused as if the directory could not be written.
                      DamageCase{"ADatabaseOfAnotherShape",
                                 [](const fs::path& dir) {
                                   Query(dir / "prefs.sqlite3", "CREATE TABLE prefs (name TEXT, data BLOB)");
                                 }},
                      DamageCase{"APrefsTableWithoutPrimaryKey",
                                 [](const fs::path& dir) {
                                   // The columns have the right names, but nothing keeps a key
                                   // unique: the two rows for 'a' hold 1 and 2, and a read of 'a'
                                   // would have no single answer.
                                   Query(dir / "prefs.sqlite3",
                                         "CREATE TABLE prefs (key TEXT, kind INTEGER, value);"
                                         "INSERT INTO prefs VALUES ('a', 0, 1), ('a', 0, 2)");
                                 }},
                      DamageCase{"APrimaryKeyOverTwoColumns",
                                 [](const fs::path& dir) {
                                   // Here the key is unique only together with its kind, so 'a' as
                                   // an int and 'a' as a string could exist side by side.
                                   Query(dir / "prefs.sqlite3",
                                         "CREATE TABLE prefs (key TEXT, kind INTEGER, value, PRIMARY KEY (key, kind))");
                                 }},
                      DamageCase{"AViewNamedPrefs",
                                 [](const fs::path& dir) {
                                   // SQLite compares names without regard to case, so PREFS takes
                                   // the name prefs. The table behind the view has the right
                                   // shape, and so a look at the columns alone would accept it.
                                   Query(dir / "prefs.sqlite3",
                                         "CREATE TABLE t (key TEXT PRIMARY KEY, kind INTEGER, value);"
                                         "CREATE VIEW PREFS AS SELECT * FROM t");
                                 }},
                      DamageCase{"AnIndexNamedPrefs",
                                 [](const fs::path& dir) {
                                   // Tables and indexes share one namespace in SQLite. There is no
                                   // prefs table to read, yet creating one fails while an index
                                   // has the name.
                                   Query(dir / "prefs.sqlite3", "CREATE TABLE t (a); CREATE INDEX prefs ON t (a)");
                                 }},
                      DamageCase{"ATriggerThatRejectsSets",
                                 [](const fs::path& dir) {
                                   // The table itself is just what the store needs; only the
                                   // trigger makes each insert fail. Looking at the columns is not
                                   // enough to find this.
                                   Query(dir / "prefs.sqlite3",
                                         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                                         "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END");
                                 }},
                      DamageCase{"ARequiredColumnTheGameDoesNotFill",
                                 [](const fs::path& dir) {
                                   // The extra column has no default, so an insert that gives only
                                   // key, kind and value breaks its NOT NULL rule.
                                   Query(dir / "prefs.sqlite3",
                                         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                                         "value, owner TEXT NOT NULL)");
                                 }},
                      DamageCase{"AVirtualTableNamedPrefs",
                                 [](const fs::path& dir) {
                                   // SQLite's schema lists a virtual table with type 'table' too,
                                   // so its name, type and column names all look right, though it
                                   // has no primary key.
                                   Query(dir / "prefs.sqlite3", "CREATE VIRTUAL TABLE prefs USING fts5(key, kind, value)");
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqlitePreferenceStoreTest, RepeatedDamageInOneSecondKeepsEveryMovedCopy) {
  TempDir dir;
  // The clock is never advanced, so both recoveries get the same time stamp and would take the
  // same name if the store did not look for a free one.
  engine::SimulatedClock clock(engine::Clock::TimePoint{} + std::chrono::hours{24 * 365 * 30});
  ScopedClock scopedClock(&clock);
  engine::CapturingLogSink sink;
  engine::ScopedLogSink scopedSink(&sink);
  for (const char* garbage : {"first bad file", "second bad file"}) {
    WriteFile(dir.path() / "prefs.sqlite3", garbage);
    // Closed at the end of each pass, which frees the directory and lets the next pass overwrite
    // the healthy database with the second bad file.
    auto store = OpenOrFail(dir.path());
    ASSERT_TRUE(store);
  }
  std::vector<std::string> moved;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    std::string name = e.path().filename().string();
    if (name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos) {
      moved.push_back(ReadFile(e.path()));
    }
  }
  // A directory is listed in no particular order, so the contents are sorted before they are
  // compared.
  std::sort(moved.begin(), moved.end());
  EXPECT_EQ(moved, (std::vector<std::string>{"first bad file", "second bad file"}));
}

// A log moved aside stays where it is, also when the database copy beside it has been taken away
// (to recover scores from it, say): a file moved aside later in the same second takes another
// name, rather than overwriting that log or being paired with it.
TEST(SqlitePreferenceStoreTest, AMoveAsideInTheSameSecondKeepsALogMovedBefore) {
  TempDir dir;
  using namespace std::chrono;
  engine::SimulatedClock clock(sys_days{year{2025} / 3 / 14} + hours{8} + minutes{26} + seconds{53});
  ScopedClock scopedClock(&clock);
  engine::CapturingLogSink sink;
  engine::ScopedLogSink scopedSink(&sink);
  const fs::path first = dir.path() / "prefs.sqlite3.corrupt-20250314-082653";
  WriteFile(dir.path() / "prefs.sqlite3", "first bad file");
  WriteFile(dir.path() / "prefs.sqlite3-wal", "first log");
  // The store is a temporary that closes at the end of this statement, so the directory is free
  // again for the second open below.
  ASSERT_TRUE(OpenOrFail(dir.path()));
  ASSERT_EQ(ReadFile(first.string() + "-wal"), "first log");
  // From here only the log holds the old name. A check for a free name that looked at the database
  // file alone would choose this name again.
  fs::remove(first);
  WriteFile(dir.path() / "prefs.sqlite3", "second bad file");
  WriteFile(dir.path() / "prefs.sqlite3-wal", "second log");
  ASSERT_TRUE(OpenOrFail(dir.path()));
  EXPECT_EQ(ReadFile(first.string() + "-wal"), "first log");
  EXPECT_FALSE(fs::exists(first)) << "the second file must not be paired with the first one's log";
}

// A companion file that cannot be moved aside with its database (something else has the name
// it would take) is removed, so that it never meets the fresh database made at the path.
TEST(SqlitePreferenceStoreTest, ACompanionThatCannotBeMovedAsideIsRemoved) {
  TempDir dir;
  using namespace std::chrono;
  engine::SimulatedClock clock(sys_days{year{2025} / 3 / 14} + hours{8} + minutes{26} + seconds{53});
  ScopedClock scopedClock(&clock);
  engine::CapturingLogSink sink;
  engine::ScopedLogSink scopedSink(&sink);
  WriteFile(dir.path() / "prefs.sqlite3", "a bad file");
  WriteFile(dir.path() / "prefs.sqlite3-shm", "its shared memory");
  const fs::path inTheWay = dir.path() / "prefs.sqlite3.corrupt-20250314-082653-shm";
  // A file cannot be renamed onto a directory, and a directory with something in it cannot be
  // cleared away by a plain remove, so this name stays taken.
  fs::create_directory(inTheWay);
  WriteFile(inTheWay / "kept", "x");
  auto store = OpenOrFail(dir.path());
  ASSERT_TRUE(store);
  // The blocked companion does not hold up the database: it still gets the plain time-stamped
  // name.
  EXPECT_EQ(ReadFile(dir.path() / "prefs.sqlite3.corrupt-20250314-082653"), "a bad file");
  // Checked while the fresh store is open. SQLite normally keeps a -shm file beside an open WAL
  // database, so this also requires the store to run without one.
  EXPECT_FALSE(fs::exists(dir.path() / "prefs.sqlite3-shm"));
  EXPECT_EQ(ReadFile(inTheWay / "kept"), "x");
  store->SetInt("fresh", 1);
  EXPECT_EQ(store->GetInt("fresh"), 1);
}

// Damage that appears while the game runs (a failing disk, another program writing into the
// file) gets the same fallback as at open, and the game's next sets are kept.
TEST(SqlitePreferenceStoreTest, DamageFoundWhileRunningIsMovedAsideAndTheStoreGoesOn) {
  TempDir dir;
  engine::SimulatedClock clock(engine::Clock::TimePoint{} + std::chrono::hours{24 * 365 * 30});
  ScopedClock scopedClock(&clock);
  auto store = OpenOrFail(dir.path());
  ASSERT_TRUE(store);
  // Several times SQLite's default page cache, so the first rows are read back from the file.
  for (int i = 0; i < 6000; ++i) store->SetString("k" + std::to_string(i), std::string(1000, 'v'));
  {
    // Opening for both reading and writing keeps the existing contents; output mode alone would
    // truncate the file, which is a different kind of damage.
    std::fstream f(dir.path() / "prefs.sqlite3", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096);
    // 8 MiB of junk against about 6,000 * 1,000 = 6 million bytes of values: the write reaches
    // past those and lengthens the file.
    const std::string junk(8 << 20, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  engine::CapturingLogSink sink;
  engine::ScopedLogSink scoped(&sink);
  // The read that runs into the damage answers with the caller's default, as for a missing key,
  // and the move aside has already been logged when it returns.
  EXPECT_EQ(store->GetString("k1", "default"), "default");
  ASSERT_EQ(sink.Lines().size(), 1u);
  EXPECT_NE(sink.Lines()[0].message.find("unreadable"), std::string::npos) << sink.Lines()[0].message;
  EXPECT_NE(sink.Lines()[0].message.find(".corrupt-"), std::string::npos) << sink.Lines()[0].message;
  EXPECT_NE(sink.Lines()[0].message.find("empty"), std::string::npos) << sink.Lines()[0].message;

  clock.Advance(1);  // the next set checks the file: the fresh store is the one it made
  store->SetInt("after", 3);
  store.reset();
  store = OpenOrFail(dir.path());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("after"), 3);
  // Only the set made after the damage is there; the 6000 earlier rows went away with the moved
  // file.
  EXPECT_EQ(store->Entries().size(), 1u);
  EXPECT_EQ(sink.Lines().size(), 1u);
}

// Rows written by hand (or by another version) whose kind column disagrees with the value are
// read as the value SQLite holds, which the typed reads convert or report; only values the game
// cannot hold at all (blobs, NULL) read as missing, with an error.
TEST(SqlitePreferenceStoreTest, HandEditedRowsAreReadAsTheValueStored) {
  TempDir dir;
  { ASSERT_TRUE(OpenOrFail(dir.path())); }
  Query(dir.path() / "prefs.sqlite3",
        "INSERT INTO prefs (key, kind, value) VALUES "
        "('int.as.text', 0, 'twelve'), ('int.as.real', 0, 1.5), ('string.as.int', 2, 5), "
        "('unknown.kind', 9, 1), ('float.as.int', 1, 3), ('good', 0, 4), ('blob', 2, x'41'), ('null', 0, NULL)");
  engine::CapturingLogSink sink;
  engine::ScopedLogSink scoped(&sink);
  auto store = OpenOrFail(dir.path());
  ASSERT_TRUE(store);

  // Neither text, a fraction, a blob nor NULL can be given as an int, so each read returns the
  // default -1 and logs one line with the quoted key. Clearing first leaves out lines from the
  // open or from the key before.
  for (const char* key : {"int.as.text", "int.as.real", "blob", "null"}) {
    sink.Clear();
    EXPECT_EQ(store->GetInt(key, -1), -1) << key;
    EXPECT_EQ(sink.CountContaining(std::string("\"") + key + "\""), 1) << key;
  }
  sink.Clear();
  // An integer can be given as text, so the value does come back, but the mismatch is still
  // reported once. Compare the float below, where 3 read as 3.0 is no mismatch.
  EXPECT_EQ(store->GetString("string.as.int", "d"), "5");
  EXPECT_EQ(sink.CountContaining("\"string.as.int\""), 1);
  sink.Clear();
  // An integral float is a float all the same: SQLite may hand it back as an integer.
  EXPECT_EQ(store->GetFloat("float.as.int"), 3.0f);
  EXPECT_EQ(store->GetInt("good"), 4);
  // The kind 9 means nothing to the store; the stored value is an integer, and that alone decides
  // how it reads.
  EXPECT_EQ(store->GetInt("unknown.kind"), 1);
  EXPECT_TRUE(sink.Lines().empty());

  std::vector<std::string> keys;
  // Eight rows were inserted and six are listed, in key order: the blob and the NULL are left out
  // because the game has no type for them.
  for (const auto& e : store->Entries()) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"float.as.int", "good", "int.as.real", "int.as.text", "string.as.int",
                                            "unknown.kind"}));
  store->SetString("int.as.text", "fixed by a set");
  EXPECT_EQ(store->GetString("int.as.text"), "fixed by a set");
}

// A write that the file system refuses (here: a file-size limit, as a full disk would) is
// logged with the key and SQLite's reason; earlier values and later sets are unharmed.
TEST(SqlitePreferenceStoreTest, AFailedSetIsLoggedAndTheStoreGoesOn) {
  TempDir dir;
  // The child runs in a process of its own, so its findings reach the parent through this file,
  // and the parent does the checking.
  fs::path report = dir.path() / "report.txt";
  {
    Child child([&] {
      signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of killing the process
      engine::CapturingLogSink sink;
      engine::ScopedLogSink scoped(&sink);
      std::string error;
      auto store = SqlitePreferenceStore::Open(dir.path() / "data", &error);
      if (!store) return false;
      store->SetInt("score.best", 4242);
      std::string out;
      // The limit is 1 MiB and the value below is 4 MiB, so that set cannot fit. It is applied
      // only after the store is open and the score is saved, so that just the large write runs
      // into it.
      rlimit limit{1 << 20, 1 << 20};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
      store->SetString("replay.huge", std::string(4 << 20, 'r'));
      for (const auto& l : sink.Lines()) out += l.message + "\n";
      out += "best=" + std::to_string(store->GetInt("score.best")) + "\n";
      // A refused set must leave no trace: the key must not read as present when its value never
      // reached the file.
      out += std::string("huge=") + (store->HasKey("replay.huge") ? "present" : "absent") + "\n";
      // The limit still holds here, so this also shows that the failed write has not used up the
      // room that small sets need.
      store->SetInt("after", 5);
      out += "after=" + std::to_string(store->GetInt("after")) + "\n";
      limit = {RLIM_INFINITY, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &limit);
      WriteFile(report, out);
      return true;
    });
    ASSERT_TRUE(child.WaitReady());
  }
  std::string text = ReadFile(report);
  EXPECT_NE(text.find("\"replay.huge\""), std::string::npos) << text;
  EXPECT_NE(text.find("failed: "), std::string::npos) << text;
  EXPECT_NE(text.find("best=4242\n"), std::string::npos) << text;
  EXPECT_NE(text.find("huge=absent\n"), std::string::npos) << text;
  EXPECT_NE(text.find("after=5\n"), std::string::npos) << text;
}

// Sets or, given a null value, unsets an environment variable for the length of a scope, then puts
// back what was there. The environment belongs to the whole process, so a test that left it
// changed would affect later ones.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before the change, as setenv and unsetenv may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Kept as a pointer, so the name must outlive the object; the uses below pass string literals.
  const char* name_;
  // Empty when the variable was not set at all, which differs from set to \"\": the destructor
  // unsets it in the first case and restores the empty text in the second.
  std::optional<std::string> old_;
};

TEST(DefaultDataDirectoryTest, FollowsXdgDataHomeOnlyWhenAbsolute) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // Only an absolute XDG_DATA_HOME counts. A relative, an empty and an unset one all fall back to
  // .local/share under HOME, and tapfield is appended either way.
  const Case cases[] = {
      {"/xdg/data", "/home/ann", "/xdg/data/tapfield"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/tapfield"},
      {"", "/home/ann", "/home/ann/.local/share/tapfield"},
      {nullptr, "/home/ann", "/home/ann/.local/share/tapfield"},
  };
  for (const auto& c : cases) {
    // A null pointer cannot serve as the trace text, so the unset case gets a label of its own.
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(platform::DefaultDataDirectory(), fs::path(c.expected));
  }
}

}  // namespace
