// Behaviour every preference-store backend must share, run against the in-memory store and the
// SQLite store alike, so a test double can never drift from what ships.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/PreferenceStore.h"
#include "platform/SqlitePreferenceStore.h"

namespace {

using engine::PrefValue;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tapfield-prefs-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed for " << pattern;
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct MemoryBackend {
  MemoryBackend() : store(std::make_unique<engine::MemoryPreferenceStore>()) {}
  engine::PreferenceStore& Store() { return *store; }
  void Plant(std::string_view key, PrefValue value) { store->PutRaw(key, std::move(value)); }

  std::unique_ptr<engine::MemoryPreferenceStore> store;
};

// A fresh directory per test; planting closes the store and writes the row as another program
// (or another version of the game) would, then opens the store again.
struct SqliteBackend {
  SqliteBackend() { Reopen(); }
  engine::PreferenceStore& Store() { return *store; }

  void Reopen() {
    store.reset();
    std::string error;
    store = platform::SqlitePreferenceStore::Open(dir.path(), &error);
    if (!store) ADD_FAILURE() << error;
  }

  // The row carries the kind that matches its value, as the game's own writes do.
  void Plant(std::string_view key, const PrefValue& value) {
    store.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "prefs.sqlite3").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", -1, &stmt,
                                 nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 2, static_cast<int>(value.index()));
    if (auto* i = std::get_if<int64_t>(&value)) sqlite3_bind_int64(stmt, 3, *i);
    if (auto* d = std::get_if<double>(&value)) sqlite3_bind_double(stmt, 3, *d);
    if (auto* t = std::get_if<std::string>(&value))
      sqlite3_bind_text(stmt, 3, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    Reopen();
  }

  TempDir dir;
  std::unique_ptr<platform::SqlitePreferenceStore> store;
};

template <typename Backend>
class PreferenceStoreTest : public ::testing::Test {
 protected:
  engine::PreferenceStore& store() { return backend_.Store(); }
  Backend backend_;
};

struct BackendNames {
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, MemoryBackend> ? "Memory" : "Sqlite";
  }
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(PreferenceStoreTest, Backends, BackendNames);

// What a typed read of `key` gives back, so that one table covers all three kinds.
PrefValue ReadAs(engine::PreferenceStore& s, std::string_view key, const PrefValue& like) {
  if (std::holds_alternative<int64_t>(like)) return int64_t{s.GetInt(key, -7)};
  if (std::holds_alternative<double>(like)) return double{s.GetFloat(key, -7.5f)};
  return s.GetString(key, "default");
}

void Write(engine::PreferenceStore& s, std::string_view key, const PrefValue& v) {
  if (auto* i = std::get_if<int64_t>(&v)) s.SetInt(key, static_cast<int32_t>(*i));
  if (auto* f = std::get_if<double>(&v)) s.SetFloat(key, static_cast<float>(*f));
  if (auto* str = std::get_if<std::string>(&v)) s.SetString(key, *str);
}

struct RoundTripCase {
  std::string key;
  PrefValue value;
};

const std::vector<RoundTripCase>& RoundTripCases() {
  static const std::vector<RoundTripCase> cases = {
      {"int.zero", int64_t{0}},
      {"int.negative", int64_t{-1}},
      {"int.min", int64_t{std::numeric_limits<int32_t>::min()}},
      {"int.max", int64_t{std::numeric_limits<int32_t>::max()}},
      {"float.half", double{0.5f}},
      {"float.tiny", double{-1e-30f}},
      {"float.huge", double{3.4e38f}},
      {"float.inexact", double{0.1f}},  // must come back as the same float, not a nearby one
      {"string.empty", std::string()},
      {"string.score", std::string("123456789012")},
      {"string.utf8", std::string("Zoë – 名前")},
      {"string.embedded-nul", std::string("a\0b", 3)},
      {"string.long", std::string(10000, 'x')},
      {"", std::string("empty key")},
      {"key with spaces/and.dots", int64_t{42}},
  };
  return cases;
}

TYPED_TEST(PreferenceStoreTest, ValuesRoundTripExactly) {
  for (const auto& c : RoundTripCases()) Write(this->store(), c.key, c.value);
  for (const auto& c : RoundTripCases()) {
    EXPECT_EQ(ReadAs(this->store(), c.key, c.value), c.value) << "key \"" << c.key << "\"";
    EXPECT_TRUE(this->store().HasKey(c.key)) << c.key;
  }
}

TYPED_TEST(PreferenceStoreTest, OverwriteReplacesValueAndKind) {
  auto& s = this->store();
  s.SetInt("k", 1);
  s.SetInt("k", 2);
  EXPECT_EQ(s.GetInt("k"), 2);
  s.SetString("k", "now text");
  EXPECT_EQ(s.GetString("k"), "now text");
  EXPECT_EQ(s.GetInt("k", 99), 99) << "the old integer must be gone, not shadowed";
  s.SetFloat("k", 1.25f);
  EXPECT_EQ(s.GetFloat("k"), 1.25f);
  EXPECT_EQ(s.Lookup("k"), std::optional<PrefValue>(double{1.25f})) << "the text must be gone";
  EXPECT_EQ(s.Entries().size(), 1u);
}

TYPED_TEST(PreferenceStoreTest, MissingKeyGivesTheDefaultQuietly) {
  auto& s = this->store();
  s.SetInt("an.int", 5);
  engine::CapturingLogSink sink;
  engine::ScopedLogSink scoped(&sink);
  EXPECT_EQ(s.GetInt("missing", -1), -1);
  EXPECT_EQ(s.GetFloat("missing", -1.5f), -1.5f);
  EXPECT_EQ(s.GetString("missing", "dflt"), "dflt");
  EXPECT_FALSE(s.HasKey("missing"));
  EXPECT_FALSE(s.HasKey("an.in")) << "a prefix of a key is another key";
  EXPECT_TRUE(sink.Lines().empty());
}

// A value stored as another kind than the read asks for (the score as an integer, a count as
// text, a volume as an integer) is used converted when nothing is lost, else the default stands
// in; either way one error line names the key, the kind stored and the kind asked, and the
// stored value is left as it was.
TYPED_TEST(PreferenceStoreTest, AnotherStoredKindIsConvertedWhenLosslessAndAlwaysReported) {
  struct Case {
    PrefValue stored;
    PrefValue askedLike;  // the kind asked; ReadAs supplies the defaults -7, -7.5 and "default"
    PrefValue read;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {int64_t{12345}, std::string(), std::string("12345")},
      {int64_t{-3}, 0.0, -3.0},
      {int64_t{16777216}, 0.0, 16777216.0},
      {int64_t{16777217}, 0.0, double{-7.5f}},  // no float holds it
      {std::string("42"), int64_t{}, int64_t{42}},
      {std::string("-12"), int64_t{}, int64_t{-12}},
      {std::string("12.5"), int64_t{}, int64_t{-7}},
      {std::string("twelve"), int64_t{}, int64_t{-7}},
      {std::string(" 42"), int64_t{}, int64_t{-7}},
      {std::string("99999999999"), int64_t{}, int64_t{-7}},
      {std::string("0.25"), 0.0, 0.25},
      {std::string("loud"), 0.0, double{-7.5f}},
      {3.0, int64_t{}, int64_t{3}},
      {2.5, int64_t{}, int64_t{-7}},
      {nan, int64_t{}, int64_t{-7}},
      {0.5, std::string(), std::string("0.5")},
  };
  auto kindName = [](const PrefValue& v) {
    return std::holds_alternative<int64_t>(v) ? "an integer" : std::holds_alternative<double>(v) ? "a float" : "text";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stored) + " read as " + kindName(c.askedLike));
    this->backend_.Plant("ZPTValue", c.stored);
    engine::CapturingLogSink sink;
    engine::ScopedLogSink scoped(&sink);
    EXPECT_EQ(ReadAs(this->store(), "ZPTValue", c.askedLike), c.read);
    const auto lines = sink.Lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0].message;
    EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
    EXPECT_NE(line.find("\"ZPTValue\""), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("stored as ") + kindName(c.stored)), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("read as ") + kindName(c.askedLike)), std::string::npos) << line;
    auto kept = this->store().Lookup("ZPTValue");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->index(), c.stored.index()) << "a read must not rewrite the stored value";
  }
}

TYPED_TEST(PreferenceStoreTest, DeleteKeyRemovesOnlyThatKey) {
  auto& s = this->store();
  s.SetInt("a", 1);
  s.SetInt("ab", 2);
  s.SetString("b", "x");
  s.DeleteKey("a");
  s.DeleteKey("never.set");  // harmless
  EXPECT_FALSE(s.HasKey("a"));
  EXPECT_EQ(s.GetInt("a", -1), -1);
  EXPECT_TRUE(s.HasKey("ab"));
  EXPECT_EQ(s.GetString("b"), "x");
  s.SetInt("a", 3);  // a deleted key can be set again
  EXPECT_EQ(s.GetInt("a"), 3);
}

TYPED_TEST(PreferenceStoreTest, DeleteAllEmptiesTheStoreWhichStaysUsable) {
  auto& s = this->store();
  for (const auto& c : RoundTripCases()) Write(s, c.key, c.value);
  s.DeleteAll();
  EXPECT_TRUE(s.Entries().empty());
  for (const auto& c : RoundTripCases()) EXPECT_FALSE(s.HasKey(c.key)) << c.key;
  s.SetInt("after", 1);
  EXPECT_EQ(s.GetInt("after"), 1);
}

TYPED_TEST(PreferenceStoreTest, EntriesAreOrderedByKeyBytes) {
  auto& s = this->store();
  // Upper case before lower, '.' before letters, a prefix before its extensions, and bytes over
  // 0x7F last: the order of std::string comparison, which a case-folding collation would break.
  const std::vector<std::string> sorted = {"", "B", "a", "a.b", "ab", "b", "\xc3\xa9t\xc3\xa9"};
  const std::vector<std::string> insertion = {"ab", "\xc3\xa9t\xc3\xa9", "b", "", "a.b", "B", "a"};
  for (size_t i = 0; i < insertion.size(); ++i) s.SetInt(insertion[i], static_cast<int32_t>(i));
  s.SetString("a", "text");  // an overwrite must not add a second entry

  auto entries = s.Entries();
  std::vector<std::string> keys;
  for (const auto& e : entries) keys.push_back(e.key);
  EXPECT_EQ(keys, sorted);
  for (const auto& e : entries) {
    if (e.key == "a") {
      EXPECT_EQ(e.value, PrefValue{std::string("text")});
    } else {
      auto at = std::find(insertion.begin(), insertion.end(), e.key) - insertion.begin();
      EXPECT_EQ(e.value, PrefValue{int64_t{at}}) << e.key;
    }
  }
}

TYPED_TEST(PreferenceStoreTest, IntegerOutsideThe32BitRangeGivesDefaultAndAnError) {
  struct Case {
    int64_t stored;
    bool inRange;
  };
  const Case cases[] = {
      {int64_t{std::numeric_limits<int32_t>::max()} + 1, false},
      {int64_t{std::numeric_limits<int32_t>::min()} - 1, false},
      {std::numeric_limits<int64_t>::max(), false},
      {std::numeric_limits<int64_t>::min(), false},
      {int64_t{std::numeric_limits<int32_t>::min()}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    this->backend_.Plant("score.best", c.stored);
    engine::CapturingLogSink sink;
    engine::ScopedLogSink scoped(&sink);
    int32_t read = this->store().GetInt("score.best", 17);
    if (c.inRange) {
      EXPECT_EQ(read, c.stored);
      EXPECT_EQ(sink.Lines().size(), 0u);
    } else {
      EXPECT_EQ(read, 17);
      ASSERT_EQ(sink.Lines().size(), 1u);
      EXPECT_EQ(sink.Lines()[0].level, engine::LogLevel::Error);
      EXPECT_EQ(sink.CountContaining("\"score.best\""), 1);
      EXPECT_EQ(sink.CountContaining(std::to_string(c.stored)), 1);
    }
    EXPECT_TRUE(this->store().HasKey("score.best"));
  }
}

// A score or setting saved every frame must not churn the heap once its key exists.
TYPED_TEST(PreferenceStoreTest, OverwritingAnExistingKeyDoesNotAllocate) {
  auto& s = this->store();
  const std::string longer(40, '9');  // past the small-string buffer, so capacity is real
  const std::string shorter(30, '1');
  s.SetInt("i", 1);
  s.SetFloat("f", 1.0f);
  s.SetString("s", longer);
  s.SetInt("i", 2);  // let a backend warm any lazily built state once
  s.SetFloat("f", 2.0f);
  s.SetString("s", longer);

  uint64_t before = testing_alloc::OperatorNewCalls();
  for (int n = 0; n < 100; ++n) {
    s.SetInt("i", n);
    s.SetFloat("f", static_cast<float>(n) * 0.5f);
    s.SetString("s", (n % 2) ? shorter : longer);
  }
  uint64_t allocations = testing_alloc::OperatorNewCalls() - before;
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(s.GetInt("i"), 99);
  EXPECT_EQ(s.GetFloat("f"), 49.5f);
  EXPECT_EQ(s.GetString("s"), shorter);
}

}  // namespace
