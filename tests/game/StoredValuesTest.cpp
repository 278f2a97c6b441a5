// A game started on a store that holds values the game itself never writes (or writes as
// another kind) reads the nearest valid value, says so in one error line naming the key and
// the value, and plays on from there. Through the real SQLite store, as a player's file would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "game/GameFixture.h"
#include "game/ZPTDataConfig.h"
#include "kav/KAVHapticManagement.h"
#include "kav/KAVSoundManagement.h"
#include "platform/SqlitePreferenceStore.h"

namespace {

namespace fs = std::filesystem;

// Plants one value per case in a fresh store, starts a game on it, then compares what the game
// holds and what it logged. A case is plain data: plant writes through the store interface and
// read asks the managers of the running world, so one test body serves the whole table. The order
// matters: open, plant, start, read, and at the end game, store, directory.
struct StoredCase {
  const char* name;
  const char* key;
  std::function<void(engine::PreferenceStore&)> plant;
  std::function<double(engine::World&)> read;  // what the running game holds
  double expected;
  const char* shown;  // how the error line shows the stored value
};

double Count(engine::World& w, const char* power) { return ZPTDataConfig::Instance(w)->countBuyPowerData.at(power).Get(); }
double Score(engine::World& w) { return ZPTDataConfig::Instance(w)->ZPTScore.Get(); }
double Music(engine::World& w) { return KAVSoundManagement::Instance(w)->KAVMusicVolume.Get(); }
double Effects(engine::World& w) { return KAVSoundManagement::Instance(w)->KAVSoundVolume.Get(); }
double Haptic(engine::World& w) { return KAVHapticManagement::Instance(w)->IsHapticEnabled() ? 1 : 0; }

const double kInf = std::numeric_limits<double>::infinity();
// Only planted, not expected: NaN compares unequal even to itself, so its row expects the volume 1
// instead.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Counts and the score stop at 0, volumes at 0 and 1 (1.5 gives 1, -0.25 gives 0), and a haptic
// value of 2 or -1 reads as off. The last column quotes text stored where a number belongs, such
// as a count of "3"; the score is normally text, so its -50 stands bare.
const StoredCase kCases[] = {
    {"NegativeSpcPowerCount", "Cursor", [](auto& s) { s.SetInt("Cursor", -3); }, [](engine::World& w) { return Count(w, "Cursor"); }, 0, "-3"},
    {"NegativeSpsPowerCount", "Auto Click", [](auto& s) { s.SetInt("Auto Click", -40); },
     [](engine::World& w) { return Count(w, "Auto Click"); }, 0, "-40"},
    {"NegativeScore", "ZPTScore", [](auto& s) { s.SetString("ZPTScore", "-50"); }, Score, 0, "-50"},
    {"MusicVolumeAboveOne", "KAVMusicVolume", [](auto& s) { s.SetFloat("KAVMusicVolume", 1.5f); }, Music, 1, "1.5"},
    {"MusicVolumeBelowZero", "KAVMusicVolume", [](auto& s) { s.SetFloat("KAVMusicVolume", -0.25f); }, Music, 0,
     "-0.25"},
    {"EffectVolumeInfinite", "KAVSoundVolume", [](auto& s) { s.SetFloat("KAVSoundVolume", static_cast<float>(kInf)); },
     Effects, 1, "inf"},
    {"EffectVolumeMinusInfinite", "KAVSoundVolume",
     [](auto& s) { s.SetFloat("KAVSoundVolume", static_cast<float>(-kInf)); }, Effects, 0, "-inf"},
    {"EffectVolumeNaN", "KAVSoundVolume", [](auto& s) { s.SetFloat("KAVSoundVolume", kNaN); }, Effects, 1, "nan"},
    {"HapticTwo", "KAVHaptic", [](auto& s) { s.SetInt("KAVHaptic", 2); }, Haptic, 0, "2"},
    {"HapticMinusOne", "KAVHaptic", [](auto& s) { s.SetInt("KAVHaptic", -1); }, Haptic, 0, "-1"},
    // Another kind than the game writes: used converted where nothing is lost.
    {"ScoreStoredAsInteger", "ZPTScore", [](auto& s) { s.SetInt("ZPTScore", 12345); }, Score, 12345, "12345"},
    {"PowerCountStoredAsText", "Cursor", [](auto& s) { s.SetString("Cursor", "3"); }, [](engine::World& w) { return Count(w, "Cursor"); },
     3, "\"3\""},
    {"VolumeStoredAsInteger", "KAVMusicVolume", [](auto& s) { s.SetInt("KAVMusicVolume", 0); }, Music, 0, "0"},
    {"HapticStoredAsText", "KAVHaptic", [](auto& s) { s.SetString("KAVHaptic", "0"); }, Haptic, 0, "\"0\""},
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredValuesTest : public GameFixture, public ::testing::WithParamInterface<StoredCase> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tapfield-stored-XXXXXX").string();
    // mkdtemp fills in the X's in place, so dir may be taken from pattern only after this call.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir = pattern;
    std::string error;
    sqlite = platform::SqlitePreferenceStore::Open(dir, &error);
    ASSERT_TRUE(sqlite) << error;
  }
  void TearDown() override {
    // The base class goes first, while the store handed to Start still exists; the store is then
    // closed before its directory is deleted.
    GameFixture::TearDown();
    sqlite.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
  std::unique_ptr<platform::SqlitePreferenceStore> sqlite;
};

TEST_P(StoredValuesTest, TheGameUsesTheNearestValidValueAndSaysSo) {
  const StoredCase& c = GetParam();
  c.plant(*sqlite);
  Start(sqlite.get());
  Frames(2);
  EXPECT_EQ(c.read(world()), c.expected);
  int lines = 0;
  for (const auto& l : log.Lines()) {
    // Searching for the key with its quotes passes over lines that merely contain the same words,
    // such as a label or a power's name.
    if (l.message.find(std::string("\"") + c.key + "\"") == std::string::npos) continue;
    ++lines;
    EXPECT_EQ(l.level, engine::LogLevel::Error) << l.message;
    EXPECT_NE(l.message.find(c.shown), std::string::npos) << l.message;
  }
  EXPECT_EQ(lines, 1);
  // Nothing negative reaches the rates, so the score never drains.
  Seconds(3);
  // A tap earns 1 with no powers bought, and Cursor adds 1 each, so a count of -3 taken as it
  // stands would give -2.
  EXPECT_GE(ZPTDataConfig::Instance(world())->ZPTSPC.Get(), 1);
  EXPECT_GE(ZPTDataConfig::Instance(world())->ZPTSPS.Get(), 0);
  EXPECT_GE(Score(world()), 0);
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Store, StoredValuesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
