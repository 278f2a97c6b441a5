// The store under a power cut: the file layer puts every file back as of its last sync, which is
// what a machine losing power leaves. Sets reach the disk within about a second, and at once when
// the application loses focus or goes to the background; closing never loses a set or hangs;
// a failing sync is logged. These tests also run under ThreadSanitizer, the syncer being a thread.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/StoreTestSupport.h"
#include "platform/StoreVfs.h"
#include "platform/WalSyncer.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

double SecondsBetween(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A store in `dir` that already holds a game's keys, all of them on the disk (it was closed).
void PrepareStore(const fs::path& dir) {
  auto store = OpenOrFail(dir);
  ASSERT_TRUE(store);
  store->SetString("ZPTScore", "0");
  store->SetInt("power.3", 0);
  for (int i = 1; i <= 12; ++i) store->SetInt("level_" + std::to_string(i), i == 1);
}

// Reopens after the cut: the file must open without a word (never moved aside as corrupt) and
// hold exactly the state after some set: the score `n` with the power count that set left.
int64_t ScoreAfterTheCut(const fs::path& dir) {
  engine::CapturingLogSink sink;
  engine::ScopedLogSink scoped(&sink);
  auto store = OpenOrFail(dir);
  if (!store) return -1;
  for (const auto& l : sink.Lines()) ADD_FAILURE() << "unexpected line on the start after the cut: " << l.message;
  int64_t score = std::stoll(store->GetString("ZPTScore", "-1"));
  EXPECT_EQ(store->GetInt("power.3", -1), score / 50 * 50) << "the store is not the state after set " << score;
  EXPECT_EQ(store->GetInt("level_1"), 1);
  return score;
}

// One set of the score, and of a power count every 50th, as a game that taps does.
void Tap(engine::PreferenceStore& store, int64_t n) {
  store.SetString("ZPTScore", std::to_string(n));
  if (n % 50 == 0) store.SetInt("power.3", static_cast<int32_t>(n));
}

// Taps every 10 ms for a while, then the power goes. Whatever is lost must be the sets of about
// the last second: the oldest lost set returned at most the sync interval, plus the time a sync
// takes and some scheduling, before the cut. The cuts land at different points between syncs.
TEST(StorePowerCutTest, LosesAtMostTheSetsOfAboutTheLastSecond) {
  constexpr double kInterval = 1.0, kSlack = 0.5;
  double worst = 0;
  for (double cutAfter : {1.5, 2.95}) {
    SCOPED_TRACE("power cut " + std::to_string(cutAfter) + " s into the session");
    TempDir dir;
    PrepareStore(dir.path());
    PowerCutRecording recording;
    auto store = OpenOrFail(dir.path());
    ASSERT_TRUE(store);
    std::vector<Clock::time_point> returned;  // [n - 1]: when set n returned
    auto start = Clock::now();
    for (int64_t n = 1; SecondsBetween(start, Clock::now()) < cutAfter; ++n) {
      Tap(*store, n);
      returned.push_back(Clock::now());
      std::this_thread::sleep_for(milliseconds(10));
    }
    auto cut = Clock::now();
    recording.Cut(store);

    int64_t kept = ScoreAfterTheCut(dir.path());
    ASSERT_GE(kept, 0);
    ASSERT_LE(kept, static_cast<int64_t>(returned.size()));
    double lostFor = kept == static_cast<int64_t>(returned.size()) ? 0 : SecondsBetween(returned[kept], cut);
    worst = std::max(worst, lostFor);
    std::printf("power cut %.2f s into a session of %zu sets: the last %zu sets lost, the oldest of them %.3f s old\n",
                cutAfter, returned.size(), returned.size() - static_cast<size_t>(kept), lostFor);
    EXPECT_LE(lostFor, kInterval + kSlack) << kept << " of " << returned.size() << " sets kept";
  }
  RecordProperty("worst_loss_seconds", std::to_string(worst));
}

// Records what it stores when the application goes to the background, as a component may.
class SavesOnPause : public engine::Component {
  ENGINE_COMPONENT(SavesOnPause, engine::Component)
 public:
  void OnApplicationPause(bool paused) override {
    if (paused) world().prefs().SetInt("savedOnPause", 1);
  }
};

// Sets made just after a sync wait for the next one, a second later, unless the application
// loses focus or goes to the background: then they go to the disk at once, together with what the
// components stored on that event. The event reaches the store through the world alone.
TEST(StorePowerCutTest, LosingFocusOrGoingToTheBackgroundSyncsAtOnce) {
  const std::vector<std::pair<const char*, std::function<void(engine::World&)>>> events = {
      {"focus lost", [](engine::World& w) { w.SetApplicationFocus(false); }},
      {"paused", [](engine::World& w) { w.SetApplicationPause(true); }},
      {"both, as a phone does",
       [](engine::World& w) {
         w.SetApplicationFocus(false);
         w.SetApplicationPause(true);
       }},
  };
  for (const auto& [name, event] : events) {
    SCOPED_TRACE(name);
    TempDir dir;
    PrepareStore(dir.path());
    PowerCutRecording recording;
    auto store = OpenOrFail(dir.path());
    ASSERT_TRUE(store);
    {
      engine::World world{engine::WorldConfig{store.get()}};
      world.CreateGameObject("Saver")->AddComponent<SavesOnPause>();
      Tap(*store, 1);  // synced at once: none was in the last second
      std::this_thread::sleep_for(milliseconds(100));
      for (int64_t n = 2; n <= 60; ++n) Tap(*store, n);
      event(world);
      std::this_thread::sleep_for(milliseconds(300));  // well before the next sync is due
    }
    recording.Cut(store);
    EXPECT_EQ(ScoreAfterTheCut(dir.path()), 60);
    if (std::string(name) != "focus lost") {
      auto reopened = OpenOrFail(dir.path());
      ASSERT_TRUE(reopened);
      EXPECT_EQ(reopened->GetInt("savedOnPause"), 1) << "what a component stored on the pause";
    }
  }
}

// Sets while syncs run (a sync interval of 1 ms keeps the worker busy), requests to sync between
// them, and a close straight after the last set, while a sync is pending or running: the close
// neither hangs nor loses a set, and a power cut after it loses nothing either.
TEST(StorePowerCutTest, ClosingWhileASyncIsPendingLosesNoSet) {
  TempDir dir;
  PrepareStore(dir.path());
  int64_t n = 0;
  for (int session = 0; session < 6; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    PowerCutRecording recording;
    std::string error;
    auto store =
        SqlitePreferenceStore::Open(dir.path(), &error, {.syncInterval = milliseconds(session % 2 ? 1 : 1000)});
    ASSERT_TRUE(store) << error;
    engine::CapturingLogSink sink;
    engine::ScopedLogSink scoped(&sink);
    for (int k = 0; k < 400; ++k) {
      Tap(*store, ++n);
      if (k % 100 == 0) store->SyncSoon();
    }
    store.reset();
    std::unique_ptr<SqlitePreferenceStore> none;
    recording.Cut(none);
    for (const auto& l : sink.Lines()) ADD_FAILURE() << "unexpected line: " << l.message;
    EXPECT_EQ(ScoreAfterTheCut(dir.path()), n);
  }
}

class ScopedSyncFailure {
 public:
  explicit ScopedSyncFailure(int err) { platform::StoreVfs::SetSyncFailure(err); }
  ~ScopedSyncFailure() { platform::StoreVfs::SetSyncFailure(0); }
};

// A sync that fails is an error line, once, that says what failed and what it puts at risk; the
// sets themselves still work. When syncing works again an information line says so.
TEST(StorePowerCutTest, AFailingSyncIsLoggedOnceAndItsRecoveryToo) {
  TempDir dir;
  std::string error;
  auto store = SqlitePreferenceStore::Open(dir.path(), &error, {.syncInterval = milliseconds(20)});
  ASSERT_TRUE(store) << error;
  engine::CapturingLogSink sink;
  engine::ScopedLogSink scoped(&sink);
  auto tapFor = [&](milliseconds span, int64_t& n) {
    for (auto end = Clock::now() + span; Clock::now() < end;) {
      Tap(*store, ++n);
      std::this_thread::sleep_for(milliseconds(5));
    }
  };
  int64_t n = 0;
  {
    ScopedSyncFailure failure(EIO);
    tapFor(milliseconds(300), n);
  }
  EXPECT_EQ(store->GetString("ZPTScore"), std::to_string(n)) << "sets go on while syncs fail";
  auto lines = sink.Lines();
  ASSERT_EQ(lines.size(), 1u) << "one line for a run of failed syncs";
  EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
  for (const char* part : {"prefs.sqlite3", "syncing its write-ahead log", "Input/output error",
                           "may be lost if the device loses power", "Check the disk"}) {
    EXPECT_NE(lines[0].message.find(part), std::string::npos) << part << " in: " << lines[0].message;
  }
  tapFor(milliseconds(300), n);
  lines = sink.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].level, engine::LogLevel::Info);
  EXPECT_NE(lines[1].message.find("works again"), std::string::npos) << lines[1].message;
}

// The syncer alone, on a log path of its own; with every sync failing, each run of syncs shows
// as news, which is how these tests see that a sync ran. The first write after the start is
// synced at once: no sync began in the interval before it.
TEST(WalSyncerTest, TheFirstWriteIsSyncedAtOnce) {
  TempDir dir;
  ScopedSyncFailure failure(EIO);
  platform::WalSyncer syncer((dir.path() / "log").string(), std::chrono::hours(1));
  syncer.Written();
  for (auto end = Clock::now() + std::chrono::seconds(10); !syncer.HasNews() && Clock::now() < end;)
    std::this_thread::sleep_for(milliseconds(1));
  EXPECT_TRUE(syncer.HasNews()) << "the first write waited for the interval";
}

// A write just before the close is synced by it, also when the worker had not yet woken for it
// (a close straight after the write, as at the game's end, often comes first).
TEST(WalSyncerTest, FinishingSyncsTheLastWrite) {
  TempDir dir;
  ScopedSyncFailure failure(EIO);
  for (int round = 0; round < 20; ++round) {
    platform::WalSyncer syncer((dir.path() / "log").string(), std::chrono::hours(1));
    syncer.Written();
    syncer.Finish();
    EXPECT_TRUE(syncer.HasNews()) << "round " << round << ": the close did not sync the last write";
  }
}

}  // namespace
