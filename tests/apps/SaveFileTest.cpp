// Save export and import: the digest, a round trip of every kind through the store, and bad
// files that are refused with the store left as it was.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <sys/stat.h>

#include "apps/save/SaveFile.h"
#include "apps/save/Sha256.h"
#include "engine/Log.h"
#include "platform/StoreTestSupport.h"
#include "platform/StoreVfs.h"

namespace {

using engine::PrefEntry;
using nlohmann::json;

// Checks the SHA-256 helper, then drives save::Export and save::Import against real stores in
// temporary directories. Store seeds a directory, the command under test prints to a Captured
// pair, and Stored reopens the directory so that ExpectEntries compares what reached the disk. A
// refusal is checked from both sides: the return code and message, then the entries or raw bytes
// left behind. Store and Stored close the store before they return, because the commands refuse a
// directory that another open store holds.
TEST(Sha256Test, KnownDigests) {
  EXPECT_EQ(save::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(save::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the length no longer fits the first padded block.
  EXPECT_EQ(save::Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes are exactly 15625 blocks of 64, so this runs the block loop many times and
  // leaves the padding a block of its own.
  EXPECT_EQ(save::Sha256Hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// A stream in memory that the commands print to.
struct Captured {
  // open_memstream keeps the addresses of data and size and updates both on a flush or close. They
  // must be declared before file, so that their own initialisers run first, and a Captured must
  // not be copied or moved, or the stream would go on writing to the old addresses.
  char* data = nullptr;
  size_t size = 0;
  FILE* file = open_memstream(&data, &size);
  // The stream is closed before the buffer is freed, since closing may still write to the buffer
  // and move it. The buffer comes from malloc and belongs to the caller, hence free.
  ~Captured() {
    std::fclose(file);
    std::free(data);
  }
  // The flush brings data and size up to date; without it they may lag behind what was printed.
  // The result is a copy of everything printed so far, so two commands that share a Captured add
  // up in one text.
  std::string Text() {
    std::fflush(file);
    return std::string(data, size);
  }
};

// Equality as a round trip needs it: the kind counts, so int 1 and float 1.0 differ, and NaN
// equals NaN, which a plain == would deny.
bool SameValue(const engine::PrefValue& a, const engine::PrefValue& b) {
  // Past this check both hold the same alternative, so the std::get on b below cannot throw.
  if (a.index() != b.index()) return false;
  if (auto* d = std::get_if<double>(&a)) {
    double e = std::get<double>(b);
    return (std::isnan(*d) && std::isnan(e)) || *d == e;
  }
  return a == b;
}

// Compares position by position, so the wanted list must be in the order the entries come back in.
// The lists in these tests are written in byte order of their keys, capitals before small letters:
// "ZPTSPC" before "ZPTScore" before "big".
void ExpectEntries(const std::vector<PrefEntry>& got, const std::vector<PrefEntry>& want) {
  // A size mismatch returns here, before the loop could index past the shorter list. It leaves
  // only this helper: the calling test runs on, marked as failed.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].key, want[i].key);
    EXPECT_TRUE(SameValue(got[i].value, want[i].value)) << got[i].key;
  }
}

// Reads a directory back by opening its store anew, so a test sees what was stored and not what
// some object still holds in memory. If the open fails the result is an empty list, which a
// comparison with a non-empty one reports as a size mismatch.
std::vector<PrefEntry> Stored(const fs::path& dir) {
  engine::CapturingLogSink quiet;
  // The sink is installed before the open and outlives the store, which is declared last and so
  // destroyed first. Log lines from opening and closing both go to quiet.
  engine::ScopedLogSink scoped(&quiet);
  auto store = OpenOrFail(dir);
  return store ? store->Entries() : std::vector<PrefEntry>{};
}

// Makes entries the content of the store in dir. The store is closed on return, which leaves the
// directory free for the command that follows.
void Store(const fs::path& dir, const std::vector<PrefEntry>& entries) {
  auto store = OpenOrFail(dir);
  std::string error;
  ASSERT_TRUE(store->ReplaceAll(entries, &error)) << error;
}

// Every kind, at its edges, under keys the game knows and keys it does not (carried as they are).
const std::vector<PrefEntry> kEveryKind = {
    {"Auto Click", int64_t{3}},
    {"DiamondLiveData", int64_t{-9223372036854775807 - 1}},
    {"KAVHaptic", int64_t{0}},
    {"KAVMusicVolume", 0.25},
    {"KAVSoundVolume", 1.0},
    {"LastTimeShowInter", std::string("2026-03-01T09:00:00")},
    {"Reward_Clamp_DateTime", std::string("text with \"quotes\", \\ and Zoë")},
    {"TimeUseLuckyWheel", std::numeric_limits<double>::quiet_NaN()},
    {"ZPTSPC", int64_t{2147483647}},
    {"ZPTScore", std::string("123456789012345")},
    {"ZPTSelectedSkin", int64_t{11}},
    {"big", 1e300},
    {"level_12", int64_t{1}},
    {"tiny", -4.9e-324},
};

TEST(SaveFileTest, EveryKindSurvivesExportAndImportIntoAnotherDirectory) {
  TempDir dir;
  Store(dir.path() / "a", kEveryKind);
  Captured out, err;
  ASSERT_EQ(save::Export(dir.path() / "a", dir.path() / "save.json", out.file, err.file), 0) << err.Text();
  // 14 is the length of kEveryKind; an entry added there changes this text too.
  EXPECT_NE(out.Text().find("exported 14 stored values"), std::string::npos) << out.Text();
  // The other machine has a game of its own: it is replaced whole, and kept aside.
  Store(dir.path() / "b", {{"ZPTSPC", int64_t{7}}, {"only-here", std::string("x")}});
  ASSERT_EQ(save::Import(dir.path() / "b", dir.path() / "save.json", out.file, err.file), 0) << err.Text();
  // This also covers the values that text carries least easily: the lowest int64, the smallest
  // double above zero with its sign turned, and NaN, which plain JSON numbers cannot express.
  ExpectEntries(Stored(dir.path() / "b"), kEveryKind);

  // rfind with start 0 can match at the front only, so this gathers the names that begin with the
  // prefix.
  std::vector<fs::path> kept;
  for (const auto& f : fs::directory_iterator(dir.path() / "b"))
    if (f.path().filename().string().rfind("prefs.sqlite3.before-import-", 0) == 0) kept.push_back(f.path());
  ASSERT_EQ(kept.size(), 1u);
  // The kept file is copied alone into an empty directory under the store's own name. It opens
  // with both old entries only if it is complete by itself, with no write-ahead log beside it.
  fs::create_directories(dir.path() / "restored");
  fs::copy_file(kept[0], dir.path() / "restored" / "prefs.sqlite3");
  ExpectEntries(Stored(dir.path() / "restored"), {{"ZPTSPC", int64_t{7}}, {"only-here", std::string("x")}});
}

// The checksum rule of the format, as a tool other than the game would apply it.
std::string Sealed(json doc) {
  // The old checksum is dropped first, as a digest cannot cover itself. The digest is taken over
  // the compact dump while the returned text is indented, so layout plays no part in it. doc is a
  // copy, and the caller's document stays as it was.
  doc.erase("checksum");
  doc["checksum"] = "sha256:" + save::Sha256Hex(doc.dump());
  return doc.dump(2);
}

TEST(SaveFileTest, BadFilesAreRefusedNamingTheFaultAndTheStoreIsUntouched) {
  TempDir dir;
  const std::vector<PrefEntry> mine = {{"ZPTSPC", int64_t{4}}, {"ZPTScore", std::string("950")}, {"level_2", int64_t{1}}};
  // The document the bad ones are made from. Its first entry is ZPTSPC with 9, and the cases that
  // edit entries[0] or search for the text of that value rely on this.
  const std::string good = save::ToDocument({{"ZPTSPC", int64_t{9}}, {"ZPTScore", std::string("100")}}, "2026-03-01T09:00:00");
  const json doc = json::parse(good);
  auto with = [&](const std::vector<PrefEntry>& entries) { return save::ToDocument(entries, "2026-03-01T09:00:00"); };
  // Changes a copy of the good document and seals it again. Without the new seal each of these
  // cases would stop at the checksum and the check it is meant for would not be reached.
  auto edited = [&](auto change) {
    json d = doc;
    change(d);
    return Sealed(d);
  };
  struct Case {
    const char* name;
    std::string text;
    // A piece of the message that belongs to this fault, so a file refused for some other reason
    // fails the case.
    const char* says;
  };
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "it is not JSON"},
      {"not JSON", "hello, world", "it is not JSON"},
      {"empty", "", "it is not JSON"},
      {"JSON but no save", "[1, 2, 3]", "not a Tapfield save"},
      {"edited with the old checksum", [&] {
         // The value goes from 9 to 99999 and the old checksum stays, so this is dumped directly
         // and not passed through Sealed.
         json d = doc;
         d["entries"][0]["value"] = 99999;
         return d.dump(2);
       }(), "checksum does not match"},
      {"no checksum", [&] {
         json d = doc;
         d.erase("checksum");
         return d.dump();
       }(), "has no checksum"},
      {"unknown version", edited([](json& d) { d["formatVersion"] = 2; }), "format version 2"},
      {"version as text", edited([](json& d) { d["formatVersion"] = "1"; }), "format version \"1\""},
      {"unknown kind", edited([](json& d) { d["entries"][0]["kind"] = "bool"; }), "the kinds are int, float and string"},
      {"kind and value disagree", edited([](json& d) { d["entries"][0]["value"] = "9"; }), "is of kind int but its value \"9\""},
      {"score stored as an int", with({{"ZPTScore", int64_t{5}}}), "\"ZPTScore\" has the kind int, but the game keeps it as string"},
      {"count stored as a float", with({{"Cursor", 2.0}}), "has the kind float, but the game keeps it as int"},
      {"skin position past the last", with({{"ZPTSelectedSkin", int64_t{12}}}), "accepts 0 to 11"},
      {"unlock other than 0 or 1", with({{"level_3", int64_t{2}}}), "accepts 0 to 1"},
      {"negative count", with({{"The Farm", int64_t{-1}}}), "\"The Farm\" holds -1"},
      {"count past 32 bits", with({{"Cursor", int64_t{1} << 40}}), "accepts 0 to 2147483647"},
      {"SPC of 0", with({{"ZPTSPC", int64_t{0}}}), "at least 1"},
      {"volume above 1", with({{"KAVMusicVolume", 1.5}}), "a volume is 0 to 1"},
      {"volume NaN", with({{"KAVSoundVolume", std::nan("")}}), "a volume is 0 to 1"},
      {"negative score", with({{"ZPTScore", std::string("-5")}}), "0 or more"},
      {"fractional score", with({{"ZPTScore", std::string("2.5")}}), "whole number"},
      {"score not a number", with({{"ZPTScore", std::string("lots")}}), "not a number"},
      {"ad time not a time", with({{"LastTimeShowInter", std::string("yesterday")}}), "not a local time"},
      {"a key twice", with({{"ZPTSPC", int64_t{2}}, {"ZPTSPC", int64_t{3}}}), "repeats a key"},
      {"entry without a value", edited([](json& d) { d["entries"][0].erase("value"); }), "is not {\"key\""},
      {"an empty key", with({{"", int64_t{1}}}), "entry 1 (\"\") has an empty key"},
      {"entries not a list", edited([](json& d) { d["entries"] = json::object(); }), "its \"entries\" is not a list"},
      // The parse keeps one of two values; the checksum of what it kept would match.
      {"a field twice", [&] {
         // A json object cannot hold a key twice, so the repeat is put into the text itself. The
         // 18 is the length of the text searched for, 15 for the quoted name and 3 for the colon,
         // space and digit, and must change along with it.
         std::string t = good;
         t.replace(t.find("\"formatVersion\": 1"), 18, "\"formatVersion\": 1, \"formatVersion\": 1");
         return t;
       }(), "gives the key \"formatVersion\" twice in the document"},
      {"a value twice", [&] {
         // The first match lies in entries[0], whose value is 9. Here the searched text is 10
         // characters long, and the second value, 99999, is the one a reader could be misled by.
         std::string t = good;
         t.replace(t.find("\"value\": 9"), 10, "\"value\": 9, \"value\": 99999");
         return t;
       }(), "gives the key \"value\" twice in entries[0]"},
      {"nested a hundred thousand deep",
       "{\"format\": \"tapfield-save\", \"formatVersion\": 1, \"checksum\": \"sha256:0\", \"entries\": " +
           std::string(100000, '[') + std::string(100000, ']') + "}",
       "deeper than 32 levels"},
  };
  // The store is filled once, before the loop. A case that altered it would fail its own
  // comparison with mine at the end of its turn.
  Store(dir.path() / "data", mine);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir.path() / "bad.json", c.text);
    // New streams for each case, so that a message from an earlier one cannot satisfy the search.
    Captured out, err;
    EXPECT_EQ(save::Import(dir.path() / "data", dir.path() / "bad.json", out.file, err.file), 1);
    EXPECT_NE(err.Text().find(c.says), std::string::npos) << err.Text();
    EXPECT_NE(err.Text().find("the store was not touched"), std::string::npos) << err.Text();
    ExpectEntries(Stored(dir.path() / "data"), mine);
  }
  // Nothing was kept aside either: no import began.
  for (const auto& f : fs::directory_iterator(dir.path() / "data"))
    EXPECT_EQ(f.path().filename().string().find("before-import"), std::string::npos) << f.path();
}

// Paths that name something other than a regular file: import reads none of them (a FIFO
// would block the read), and export replaces none of them.
TEST(SaveFileTest, PathsThatAreNoRegularFileAreRefusedSayingWhatTheyAre) {
  TempDir dir;
  const fs::path data = dir.path() / "data";
  const std::vector<PrefEntry> mine = {{"ZPTSPC", int64_t{4}}};
  Store(data, mine);
  const fs::path save = dir.path() / "save.json", fifo = dir.path() / "fifo", loop = dir.path() / "loop",
                 link = dir.path() / "link.json", folder = dir.path() / "folder";
  WriteFile(save, save::ToDocument({{"ZPTSPC", int64_t{9}}}, "2026-03-01T09:00:00"));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A link that points to itself: following it ends in an error of the system and not in a missing
  // file, and the message has to tell the two apart.
  fs::create_symlink(loop, loop);
  // The target is a good regular file, so export must look at the link itself and not at what it
  // leads to.
  fs::create_symlink(save, link);
  fs::create_directories(folder);
  struct Case {
    fs::path path;
    const char* says;
  };
  // The link to a good save is left out of this list and appears in the export list below, since
  // the paths import refuses and those export refuses are not the same.
  for (const Case& c : {Case{folder, "it is a directory"}, Case{fifo, "it is a FIFO (a named pipe), not a file"},
                        Case{loop, "its symbolic links loop"}, Case{dir.path() / "absent", "no such file"}}) {
    SCOPED_TRACE(c.path);
    Captured out, err;
    EXPECT_EQ(save::Import(data, c.path, out.file, err.file), 1);
    // The path is matched together with the reason, so the message must name the path as it was
    // given.
    EXPECT_NE(err.Text().find("cannot read \"" + c.path.string() + "\": " + c.says), std::string::npos) << err.Text();
    ExpectEntries(Stored(data), mine);
  }
  for (const Case& c :
       {Case{fifo, "it is a FIFO"}, Case{link, "it is a symbolic link"}, Case{folder, "it is a directory"}}) {
    SCOPED_TRACE(c.path);
    Captured out, err;
    EXPECT_EQ(save::Export(data, c.path, out.file, err.file), 1);
    EXPECT_NE(err.Text().find("cannot write \"" + c.path.string() + "\": " + c.says), std::string::npos) << err.Text();
    EXPECT_NE(err.Text().find("nothing was exported"), std::string::npos) << err.Text();
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(save), save::ToDocument({{"ZPTSPC", int64_t{9}}}, "2026-03-01T09:00:00"));
  // A regular file is replaced.
  Captured out, err;
  EXPECT_EQ(save::Export(data, save, out.file, err.file), 0) << err.Text();
}

TEST(SaveFileTest, ImportIntoADirectoryWithoutAStoreMakesANewOneAndKeepsNoCopy) {
  TempDir dir;
  WriteFile(dir.path() / "save.json", save::ToDocument({{"ZPTSPC", int64_t{9}}}, "2026-03-01T09:00:00"));
  Captured out, err;
  // The directory "fresh" does not exist yet; import has to create it as well as the store.
  ASSERT_EQ(save::Import(dir.path() / "fresh", dir.path() / "save.json", out.file, err.file), 0) << err.Text();
  ExpectEntries(Stored(dir.path() / "fresh"), {{"ZPTSPC", int64_t{9}}});
  EXPECT_NE(out.Text().find("a new store (the directory held none)"), std::string::npos) << out.Text();
  EXPECT_EQ(out.Text().find("as it was"), std::string::npos) << out.Text();
  for (const auto& f : fs::directory_iterator(dir.path() / "fresh"))
    EXPECT_EQ(f.path().filename().string().find("before-import"), std::string::npos) << f.path();
}

TEST(SaveFileTest, NeitherRunsWhileAGameHoldsTheDirectory) {
  TempDir dir;
  Store(dir.path(), {{"ZPTSPC", int64_t{4}}});
  WriteFile(dir.path() / "save.json", save::ToDocument({{"ZPTSPC", int64_t{9}}}, "2026-03-01T09:00:00"));
  // This store is open in the test's own process, so the hold on a directory must also keep out a
  // second opener in the same process.
  auto game = OpenOrFail(dir.path());
  Captured out, err;
  EXPECT_EQ(save::Export(dir.path(), dir.path() / "out.json", out.file, err.file), 1);
  EXPECT_EQ(save::Import(dir.path(), dir.path() / "save.json", out.file, err.file), 1);
  std::string said = err.Text();
  // Both commands print to the same err, so the phrase must occur twice: the second search starts
  // one past the first hit, and fails if only one of them gave this reason.
  size_t first = said.find("in use by another Tapfield process");
  ASSERT_NE(first, std::string::npos) << said;
  EXPECT_NE(said.find("in use by another Tapfield process", first + 1), std::string::npos) << said;
  // Each says what to do for a save, not how to start a second game.
  EXPECT_NE(said.find("Close that game (its progress is stored as it goes), then export again."), std::string::npos)
      << said;
  EXPECT_NE(said.find("Close that game, then import again"), std::string::npos) << said;
  EXPECT_EQ(said.find("--data-dir"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(dir.path() / "out.json"));
  // The store must be closed before Stored opens the directory, or that open would be refused as
  // well.
  game.reset();
  ExpectEntries(Stored(dir.path()), {{"ZPTSPC", int64_t{4}}});
}

TEST(SaveFileTest, AStoreThatCannotBeUsedIsNamedWithWhatToDoForTheSave) {
  TempDir dir;
  // A directory takes the name of the store's file, so there is something at the path but no file
  // to open.
  fs::create_directories(dir.path() / "data" / "prefs.sqlite3");
  // A regular file serves as the parent of the import's directory. Creating "blocker/data" then
  // fails whatever the permissions, even for a user who may write anywhere.
  WriteFile(dir.path() / "blocker", "x");
  WriteFile(dir.path() / "save.json", save::ToDocument({{"ZPTSPC", int64_t{9}}}, "2026-03-01T09:00:00"));
  Captured out, err;
  EXPECT_EQ(save::Export(dir.path() / "data", dir.path() / "out.json", out.file, err.file), 1);
  EXPECT_EQ(save::Import(dir.path() / "blocker" / "data", dir.path() / "save.json", out.file, err.file), 1);
  const std::string said = err.Text();
  EXPECT_NE(said.find("(something other than a file has its name). Move it out of the way, or name another "
                      "directory with --data-dir. Nothing was exported."),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("Make its parent writable, or import with --data-dir <a writable directory> and start the "
                      "game with the same."),
            std::string::npos)
      << said;
  EXPECT_FALSE(fs::exists(dir.path() / "out.json"));
}

// Every file of a directory with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  // A map sorts by name, so two snapshots compare equal whatever order the directory is listed in.
  // A file added or removed shows up as well as a changed byte, which covers the side files SQLite
  // may make. Only the top level is read.
  std::map<std::string, std::string> files;
  for (const auto& f : fs::directory_iterator(dir)) files[f.path().filename().string()] = ReadFile(f.path());
  return files;
}

TEST(SaveFileTest, ExportLeavesAStoreThatCannotBeReadAsItIsAndWritesNothing) {
  TempDir dir;
  const fs::path data = dir.path() / "data", store = data / "prefs.sqlite3";
  struct Case {
    const char* name;
    // Called inside the loop, after the directory has been emptied, so each case builds its own
    // broken store from nothing.
    std::function<void()> make;
    const char* says;
  };
  const Case cases[] = {
      {"not a database", [&] { WriteFile(store, std::string(4096, 'x')); }, "not an SQLite database"},
      {"a database of another shape",
       [&] { Query(store, "CREATE VIEW prefs AS SELECT 'ZPTSPC' AS key, 0 AS kind, 4 AS value"); },
       "a view named prefs"},
      {"a store cut short",
       [&] {
         // A hundred values of 900 bytes make 90000 bytes of content, and the cut leaves 4096. The
         // start of the file still says it is an SQLite database, so the damage appears only when
         // the rows are read.
         std::vector<PrefEntry> many;
         for (int i = 0; i < 100; ++i) many.push_back({"key" + std::to_string(1000 + i), std::string(900, 'v')});
         Store(data, many);
         fs::resize_file(store, 4 * 1024);
       },
       "malformed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data);
    fs::create_directories(data);
    c.make();
    // Taken after make and before the export, so that any later difference is the export's doing.
    const auto before = Snapshot(data);
    Captured out, err;
    EXPECT_EQ(save::Export(data, dir.path() / "out.json", out.file, err.file), 1);
    const std::string said = err.Text();
    for (const char* part : {c.says, "cannot be read as it is", "left as it is", "Start the game on the directory once",
                             "Nothing was exported"})
      EXPECT_NE(said.find(part), std::string::npos) << part << " in: " << said;
    EXPECT_EQ(Snapshot(data), before);
    EXPECT_FALSE(fs::exists(dir.path() / "out.json"));
  }
  Captured out, err;
  EXPECT_EQ(save::Export(dir.path() / "nowhere", dir.path() / "out.json", out.file, err.file), 1);
  EXPECT_NE(err.Text().find("holds no saved game"), std::string::npos) << err.Text();
  // Looking for a saved game must not create the directory it was to be found in.
  EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
}

TEST(SaveFileTest, ExportReadsWhatAKilledGameLeftWithoutChangingAByteAndRefusesAValueItCannotCarry) {
  TempDir dir;
  Store(dir.path(), {{"ZPTSPC", int64_t{4}}});
  {
    // The sets stay in the write-ahead log: the game dies before folding it into the file.
    Child game([&] {
      // Left open (released): the kill comes before any close.
      SqlitePreferenceStore* store = SqlitePreferenceStore::Open(dir.path(), nullptr).release();
      // An open that failed is reported back as false, before the null pointer would be used.
      if (!store) return false;
      store->SetInt("ZPTSPC", 9);
      store->SetString("ZPTScore", "950");
      return true;
    });
    // The kill must come after both sets, or the log would lack the values the export is expected
    // to find.
    ASSERT_TRUE(game.WaitReady());
    game.Kill();
  }
  // Guards the setup: if the log were empty the sets would already be in the main file, and the
  // test would pass without the log being read.
  ASSERT_GT(fs::file_size(dir.path() / "prefs.sqlite3-wal"), 0u);
  auto before = Snapshot(dir.path());
  // The save goes to another directory, since a file written next to the store would itself make
  // the two snapshots differ.
  TempDir elsewhere;
  Captured out, err;
  ASSERT_EQ(save::Export(dir.path(), elsewhere.path() / "save.json", out.file, err.file), 0) << err.Text();
  EXPECT_EQ(Snapshot(dir.path()), before);
  std::vector<std::string> problems;
  // ZPTSPC is 4 in the store made first and 9 in the killed game's log, so 9 shows that the log
  // was read along with the file.
  ExpectEntries(save::FromDocument(ReadFile(elsewhere.path() / "save.json"), problems),
                {{"ZPTSPC", int64_t{9}}, {"ZPTScore", std::string("950")}});

  // A blob is nothing a save file carries: the export names the key rather than leave it out.
  Query(dir.path() / "prefs.sqlite3", "UPDATE prefs SET value = x'00ff' WHERE key = 'ZPTScore'");
  // The query above changed the store, so the earlier snapshot no longer describes it.
  before = Snapshot(dir.path());
  // This time the target lies in the store's own directory, so the snapshot check also finds any
  // temporary file a refused export left there.
  EXPECT_EQ(save::Export(dir.path(), dir.path() / "out.json", out.file, err.file), 1);
  EXPECT_NE(err.Text().find("\"ZPTScore\" holds a blob"), std::string::npos) << err.Text();
  EXPECT_NE(err.Text().find("nothing was exported"), std::string::npos) << err.Text();
  EXPECT_EQ(Snapshot(dir.path()), before);
  EXPECT_FALSE(fs::exists(dir.path() / "out.json"));
}

TEST(SaveFileTest, ImportOverAStoreThatCannotBeReadKeepsItAsideAndSaysWhere) {
  TempDir dir;
  const std::string junk(4096, 'x');
  WriteFile(dir.path() / "prefs.sqlite3", junk);
  WriteFile(dir.path() / "save.json", save::ToDocument({{"ZPTSPC", int64_t{9}}}, "2026-03-01T09:00:00"));
  Captured out, err;
  engine::CapturingLogSink lines;
  {
    // The scope ends before Stored puts its own sink in place.
    engine::ScopedLogSink scoped(&lines);
    ASSERT_EQ(save::Import(dir.path(), dir.path() / "save.json", out.file, err.file), 0) << err.Text();
  }
  ExpectEntries(Stored(dir.path()), {{"ZPTSPC", int64_t{9}}});
  // Two kinds of kept file, told apart by name: the unreadable store moved aside, and the copy an
  // import makes of a store it replaces. One of the first and none of the second are expected.
  std::vector<fs::path> aside, backups;
  for (const auto& f : fs::directory_iterator(dir.path())) {
    std::string name = f.path().filename().string();
    if (name.rfind("prefs.sqlite3.corrupt-", 0) == 0) aside.push_back(f.path());
    if (name.find("before-import") != std::string::npos) backups.push_back(f.path());
  }
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFile(aside[0]), junk);
  // The store it replaced was the empty one made in the unreadable one's place: nothing to keep.
  EXPECT_TRUE(backups.empty());
  const std::string said = out.Text();
  EXPECT_NE(said.find("could not be read"), std::string::npos) << said;
  EXPECT_NE(said.find("is kept as " + aside[0].string()), std::string::npos) << said;
}

TEST(SaveFileTest, AReplacementThatFailsPartWayLeavesTheStoreAsItWas) {
  TempDir dir;
  const std::vector<PrefEntry> mine = {{"ZPTSPC", int64_t{4}}, {"ZPTScore", std::string("950")}};
  Store(dir.path(), mine);
  std::vector<PrefEntry> huge;
  // 200 values of 4000 bytes are 800000 bytes, far more than the 65536 allowed below, so the space
  // runs out during the replacement.
  for (int i = 0; i < 200; ++i) huge.push_back({"key" + std::to_string(1000 + i), std::string(4000, 'v')});
  {
    engine::CapturingLogSink quiet;
    engine::ScopedLogSink scoped(&quiet);
    auto store = OpenOrFail(dir.path());
    // The limit is set after the open and counted from the space in use by then, so the shortage
    // falls on ReplaceAll and not on opening.
    platform::StoreVfs::SetSpaceLimit(platform::StoreVfs::SpaceUsed() + 64 * 1024);
    std::string error;
    EXPECT_FALSE(store->ReplaceAll(huge, &error));
    // The limit is static and outlasts this store. It is lifted before the store closes and before
    // Stored opens it again, and so does not reach later tests.
    platform::StoreVfs::SetSpaceLimit(0);
    EXPECT_NE(error.find("disk is full"), std::string::npos) << error;
  }
  ExpectEntries(Stored(dir.path()), mine);
}

}  // namespace
