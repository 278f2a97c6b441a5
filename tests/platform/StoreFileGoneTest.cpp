// A store file deleted or replaced while the game runs: the store notices (at the first set a
// second or more after the last check), says so, and writes every value the game holds into a
// new file at the path, so the next start finds everything, including the sets made since.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/StoreTestSupport.h"

namespace {

struct GoneCase {
  const char* name;
  std::function<void(const fs::path& dir)> act;
  const char* said;      // what the error line calls it
  std::string foundThere;  // a replacement's bytes, which must be kept aside; empty when deleted
};
void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

const std::string& AnotherStoreFile() {
  static const std::string bytes = [] {
    TempDir other;
    {
      auto store = OpenOrFail(other.path());
      if (store) store->SetString("ZPTScore", "1");
    }
    return ReadFile(other.path() / "prefs.sqlite3");
  }();
  return bytes;
}

// Puts `bytes` at the path in one rename, as a copy tool or a backup restore does.
void ReplaceWith(const fs::path& dir, const std::string& bytes) {
  WriteFile(dir / "incoming", bytes);
  fs::rename(dir / "incoming", dir / "prefs.sqlite3");
}

class StoreFileGoneTest : public ::testing::TestWithParam<GoneCase> {};

TEST_P(StoreFileGoneTest, IsNoticedAndRebuiltWithEveryValueTheGameHolds) {
  const GoneCase& c = GetParam();
  TempDir dir;
  engine::SimulatedClock clock(engine::Clock::TimePoint{} + std::chrono::hours{24 * 365 * 40});
  ScopedClock scopedClock(&clock);
  engine::CapturingLogSink sink;
  engine::ScopedLogSink scopedSink(&sink);
  {
    auto store = OpenOrFail(dir.path());
    ASSERT_TRUE(store);
    store->SetString("ZPTScore", "12345");
    store->SetInt("Cursor", 3);
    store->SetFloat("KAVMusicVolume", 0.5f);

    // A reader of the first file (a backup tool, say) keeps its inode in use, so the new file
    // cannot take the same number by chance and pass for the file the store knows.
    std::ifstream reader(dir.path() / "prefs.sqlite3");
    c.act(dir.path());
    clock.Advance(0.5);
    store->SetInt("Cursor", 4);  // within the second: not checked yet, kept all the same
    EXPECT_TRUE(sink.Lines().empty()) << "checked sooner than a second after the last check";
    clock.Advance(0.5);
    store->SetString("ZPTScore", "12346");

    auto lines = sink.Lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0].message;
    EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
    EXPECT_NE(line.find((dir.path() / "prefs.sqlite3").string()), std::string::npos) << line;
    EXPECT_NE(line.find(c.said), std::string::npos) << line;
    EXPECT_NE(line.find("3 values"), std::string::npos) << line;

    // Still the one game on the directory, even when the lock file went with it.
    std::string error;
    EXPECT_EQ(SqlitePreferenceStore::Open(dir.path(), &error), nullptr);
    EXPECT_NE(error.find("in use by another Tapfield process"), std::string::npos) << error;
    clock.Advance(1);  // the next set checks the file: the new store is the one it made
    store->SetInt("after", 1);
  }
  auto store = OpenOrFail(dir.path());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetString("ZPTScore"), "12346");
  EXPECT_EQ(store->GetInt("Cursor"), 4);
  EXPECT_EQ(store->GetFloat("KAVMusicVolume"), 0.5f);
  EXPECT_EQ(store->GetInt("after"), 1);
  EXPECT_EQ(store->Entries().size(), 4u);
  if (!c.foundThere.empty()) {
    int kept = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
      kept += e.path().filename().string().find(".replaced-") != std::string::npos && ReadFile(e.path()) == c.foundThere;
    EXPECT_EQ(kept, 1) << "the file found in the store's place must be kept aside";
  }
  EXPECT_EQ(sink.Lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Gone, StoreFileGoneTest,
    ::testing::Values(
        GoneCase{"FileDeleted", [](const fs::path& dir) { fs::remove(dir / "prefs.sqlite3"); }, "was deleted", ""},
        GoneCase{"FileAndLogDeleted",
                 [](const fs::path& dir) {
                   fs::remove(dir / "prefs.sqlite3");
                   fs::remove(dir / "prefs.sqlite3-wal");
                 },
                 "was deleted", ""},
        GoneCase{"DataDirectoryDeleted", [](const fs::path& dir) { fs::remove_all(dir); }, "was deleted", ""},
        GoneCase{"ReplacedByAnotherFile", [](const fs::path& dir) { ReplaceWith(dir, "not a store"); },
                 "was replaced by another file", "not a store"},
        GoneCase{"ReplacedByAnotherStore", [](const fs::path& dir) { ReplaceWith(dir, AnotherStoreFile()); },
                 "was replaced by another file", AnotherStoreFile()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
