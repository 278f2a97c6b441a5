// The shared currencies: their defaults and stored forms, bad stored text, registration, and
// the home-menu scene that takes the manager away.
#include "kav/KAVGameDataManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class KAVGameDataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tapfield-currencies-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Scenes");
    std::ofstream(dir / "Scenes" / "HomeMenu.json") << R"({"objects": [{"name": "menu"}]})";
    std::ofstream(dir / "Scenes" / "Level.json") << R"({"objects": [{"name": "level"}]})";
    Restart();
  }
  void TearDown() override {
    world.reset();
    fs::remove_all(dir);
  }
  // A new launch on the same store.
  void Restart() {
    world.reset();
    world = std::make_unique<World>(WorldConfig{.prefs = &prefs, .contentDir = dir});
  }
  KAVGameDataManager* Make(const char* name = "GameData") {
    return world->CreateGameObject(name)->AddComponent<KAVGameDataManager>();
  }

  CapturingLogSink log;
  ScopedLogSink scope{&log};
  MemoryPreferenceStore prefs;
  fs::path dir;
  std::unique_ptr<World> world;
};

TEST_F(KAVGameDataManagerTest, FreshInstallReadsDefaultsAndWritesNothing) {
  KAVGameDataManager* m = Make();
  world->RunFrame(1.0 / 60);
  EXPECT_EQ(log.Count(LogLevel::Info, "KAVGameDataManager Start"), 1);
  EXPECT_EQ(m->DiamondLiveData.Get(), 10);
  EXPECT_EQ(m->HeartLiveData.Get(), 2);
  EXPECT_EQ(m->LuckyLiveData.Get(), 10);
  EXPECT_TRUE(prefs.Entries().empty());
  m->HeartLiveData.Set(5, true);
  EXPECT_EQ(prefs.GetInt("HeartLiveData", 0), 5);
}

TEST_F(KAVGameDataManagerTest, DiamondsBeyond32BitsSurviveARestartAsText) {
  KAVGameDataManager* m = Make();
  int64_t seen = 0;
  engine::Connection bound1 = m->DiamondLiveData.Binding([&](int64_t v) { seen = v; });
  m->DiamondLiveData.Set(int64_t{5'000'000'000}, true);
  m->LuckyLiveData.Set(int64_t{-9'000'000'000}, true);
  EXPECT_EQ(seen, 5'000'000'000);
  EXPECT_EQ(prefs.GetString("DiamondLiveData"), "5000000000");
  EXPECT_EQ(prefs.GetString("LuckyLiveData"), "-9000000000");
  Restart();
  m = Make();
  EXPECT_EQ(m->DiamondLiveData.Get(), 5'000'000'000);
  EXPECT_EQ(m->LuckyLiveData.Get(), -9'000'000'000);
}

// Text that is not a decimal integer: an error naming the key and the text, the default, and the
// stored text left alone until the value is set.
TEST_F(KAVGameDataManagerTest, MalformedStoredTextReadsAsTenAndIsKeptUntilSet) {
  for (const char* text : {"abc", "", "12x", " 7", "99999999999999999999", "1.5"}) {
    SCOPED_TRACE(text);
    prefs.SetString("DiamondLiveData", text);
    prefs.SetString("LuckyLiveData", text);
    Restart();
    log.Clear();
    KAVGameDataManager* m = Make();
    EXPECT_EQ(m->DiamondLiveData.Get(), 10);
    EXPECT_EQ(m->LuckyLiveData.Get(), 10);
    EXPECT_EQ(log.CountContaining("\"DiamondLiveData\" holds \"" + std::string(text) + "\""), 1);
    EXPECT_EQ(log.CountContaining("\"LuckyLiveData\" holds \"" + std::string(text) + "\""), 1);
    EXPECT_EQ(prefs.GetString("DiamondLiveData"), text);
    m->DiamondLiveData.Set(m->DiamondLiveData.Get() + 5, true);
    EXPECT_EQ(prefs.GetString("DiamondLiveData"), "15");
    EXPECT_EQ(prefs.GetString("LuckyLiveData"), text);
  }
}

TEST_F(KAVGameDataManagerTest, FirstManagerStaysAndSurvivesLoadsUntilTheHomeMenu) {
  KAVGameDataManager* first = Make("First");
  KAVGameDataManager* second = Make("Second");
  EXPECT_EQ(KAVGameDataManager::Instance(*world), first);
  world->RunFrame(1.0 / 60);
  EXPECT_TRUE(second->IsAlive());
  // Survives other scenes (the unregistered one, not marked, goes with its scene).
  ASSERT_TRUE(world->LoadScene("Level", nullptr));
  world->RunFrame(1.0 / 60);
  ASSERT_TRUE(first->IsAlive());
  EXPECT_EQ(KAVGameDataManager::Instance(*world), first);
  EXPECT_EQ(world->Find("First"), first->gameObject());
  // The home menu takes it away; a manager made afterwards registers.
  ASSERT_TRUE(world->LoadScene("HomeMenu", nullptr));
  world->RunFrame(1.0 / 60);
  EXPECT_EQ(KAVGameDataManager::Instance(*world), nullptr);
  EXPECT_EQ(world->Find("First"), nullptr);
  KAVGameDataManager* later = Make("Later");
  EXPECT_EQ(KAVGameDataManager::Instance(*world), later);
  // The destroyed manager's handler is gone with it: loading again touches only the new one.
  ASSERT_TRUE(world->LoadScene("Level", nullptr));
  ASSERT_TRUE(world->LoadScene("HomeMenu", nullptr));
  world->RunFrame(1.0 / 60);
  EXPECT_EQ(KAVGameDataManager::Instance(*world), nullptr);
}

}  // namespace
