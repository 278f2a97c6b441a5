// The store on a small disk: its write-ahead log must never be what fills it. On a full disk the
// store folds the log into the file, empties it and retries the set once, and in normal play the
// log stays small. Shown on a 256 KiB volume: the store's own file layer limited to that size
// (always), and a real tmpfs of that size when the test runs as root.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/Log.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/StoreTestSupport.h"
#include "platform/StoreVfs.h"

namespace {

constexpr int64_t kVolume = 256 * 1024;

// About the keys a game keeps: the score as text, fifteen counts, twelve skins, the settings.
void PreloadLikeAGame(engine::PreferenceStore& store) {
  store.SetString("ZPTScore", "0");
  for (int i = 0; i < 15; ++i) store.SetInt("power." + std::to_string(i), i);
  for (int i = 1; i <= 12; ++i) store.SetInt("level_" + std::to_string(i), i == 1);
  store.SetFloat("KAVSoundVolume", 1.0f);
  store.SetFloat("KAVMusicVolume", 0.5f);
  store.SetInt("KAVHaptic", 1);
}

// Taps for a while: every set must be readable right after it, and no line may be logged.
void TapFor(engine::PreferenceStore& store, int sets, int64_t& score) {
  engine::CapturingLogSink sink;
  engine::ScopedLogSink scoped(&sink);
  int failed = 0;
  for (int n = 0; n < sets; ++n) {
    score += 1 + n % 7;
    std::string text = std::to_string(score);
    store.SetString("ZPTScore", text);
    if (n % 50 == 0) store.SetInt("power.3", n);
    failed += store.GetString("ZPTScore") != text;
  }
  EXPECT_EQ(failed, 0) << "sets lost on a small disk";
  for (const auto& l : sink.Lines()) ADD_FAILURE() << "unexpected line: " << l.message;
}

// A session, then a game killed in the middle of one (its log is left behind, never closed
// cleanly), then the next start: each must go on saving every set.
void PlayOnASmallDisk(const fs::path& dataDir) {
  int64_t score = 0;
  {
    auto store = OpenOrFail(dataDir);
    ASSERT_TRUE(store);
    PreloadLikeAGame(*store);
    TapFor(*store, 3000, score);
  }
  {
    Child child([&] {
      auto store = SqlitePreferenceStore::Open(dataDir, nullptr);
      if (!store) return false;
      int64_t s = score;
      for (int n = 0; n < 1000; ++n) store->SetString("ZPTScore", std::to_string(++s));
      return store->GetString("ZPTScore") == std::to_string(s);
    });
    EXPECT_TRUE(child.WaitReady()) << "the child's sets failed";
    child.Kill();
  }
  score += 1000;
  auto store = OpenOrFail(dataDir);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetString("ZPTScore"), std::to_string(score)) << "the killed game's last set";
  TapFor(*store, 3000, score);
}

class ScopedSpaceLimit {
 public:
  explicit ScopedSpaceLimit(int64_t bytes) { platform::StoreVfs::SetSpaceLimit(bytes); }
  ~ScopedSpaceLimit() { platform::StoreVfs::SetSpaceLimit(0); }
};

TEST(StoreDiskSpaceTest, AStoreOnAFullVolumeOfItsOwnFileLayerKeepsEverySet) {
  TempDir dir;
  ScopedSpaceLimit limit(kVolume);
  PlayOnASmallDisk(dir.path() / "data");
}

TEST(StoreDiskSpaceTest, AStoreOnASmallTmpfsKeepsEverySet) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "node cannot mount a tmpfs; the file-layer test covers the same";
#else
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a 256 KiB tmpfs needs root; the file-layer test covers the same";
  TempDir dir;
  fs::path mountPoint = dir.path() / "volume";
  fs::create_directories(mountPoint);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "); the file-layer test covers the same";
  }
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }  // before the temporary directory goes
  } unmount{mountPoint};
  PlayOnASmallDisk(mountPoint / "data");
#endif
}

// A disk that is full for other reasons: the set that does not fit is reported with its key
// and the advice to free space; the values before it are whole, and sets work again as soon as
// there is room.
TEST(StoreDiskSpaceTest, ASetThatCannotFitIsReportedAndLaterSetsWork) {
  TempDir dir;
  auto store = OpenOrFail(dir.path());
  ASSERT_TRUE(store);
  PreloadLikeAGame(*store);
  store->SetString("ZPTScore", "777");
  store.reset();  // a start folds the log in, so there is no log left to free
  store = OpenOrFail(dir.path());
  ASSERT_TRUE(store);
  engine::CapturingLogSink sink;
  {
    ScopedSpaceLimit limit(platform::StoreVfs::SpaceUsed() + 8 * 1024);
    engine::ScopedLogSink scoped(&sink);
    store->SetString("replay", std::string(64 * 1024, 'r'));
    EXPECT_FALSE(store->HasKey("replay"));
    EXPECT_EQ(store->GetString("ZPTScore"), "777");
  }
  auto lines = sink.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
  EXPECT_NE(lines[0].message.find("\"replay\""), std::string::npos) << lines[0].message;
  EXPECT_NE(lines[0].message.find("disk is full"), std::string::npos) << lines[0].message;
  EXPECT_NE(lines[0].message.find("Free some space"), std::string::npos) << lines[0].message;
  store->SetString("replay", std::string(64 * 1024, 'r'));
  EXPECT_TRUE(store->HasKey("replay"));
}

// Without any limit: an outsized write (a replay saved under a key, then removed) makes the log
// large for a moment, but the session goes on with a log back to its usual size rather than
// keeping the largest size until a clean close.
TEST(StoreDiskSpaceTest, TheLogReturnsToItsUsualSizeAfterAnOutsizedWrite) {
  TempDir dir;
  auto store = OpenOrFail(dir.path());
  ASSERT_TRUE(store);
  PreloadLikeAGame(*store);
  store->SetString("replay", std::string(6 << 20, 'r'));
  store->DeleteKey("replay");
  fs::path wal = dir.path() / "prefs.sqlite3-wal";
  std::error_code ec;
  EXPECT_GT(fs::file_size(wal, ec), 6u << 20) << "the outsized write is meant to pass through the log";
  uintmax_t largest = 0;
  for (int n = 0; n < 3000; ++n) {
    store->SetString("ZPTScore", std::to_string(n));
    if (n >= 1500 && n % 50 == 0) largest = std::max(largest, fs::file_size(wal, ec));
  }
  EXPECT_LE(largest, 2u << 20) << "largest write-ahead log in the second half of the session";
  EXPECT_GT(largest, 0u) << "the store is meant to run with a write-ahead log";
}

}  // namespace
