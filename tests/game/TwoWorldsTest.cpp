// Two games in one process, their frames interleaved: every manager, window list, service and
// setting belongs to its world, so neither game sees the other's taps, screens or configuration.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdAssignment.h"
#include "ads/FirebaseInit.h"
#include "ads/InternetChecker.h"
#include "ads/KAVGoogleMobileAds.h"
#include "ads/KAVNativeAdManager.h"
#include "apps/Wiring.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "game/GameHost.h"
#include "game/ZPTCanvasWindow.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTEffectManagement.h"
#include "game/ZPTGameController.h"
#include "game/ZPTInputManagement.h"
#include "game/ZPTPowerManagement.h"
#include "kav/KAVButton.h"
#include "kav/KAVHapticManagement.h"
#include "kav/KAVInitView.h"
#include "kav/KAVPoolingGameItem.h"
#include "kav/KAVPoolingGameManager.h"
#include "kav/KAVSoundManagement.h"
#include "kav/KAVWindow.h"

namespace {

struct Game {
  explicit Game(const char* label) : label(label) {
    game::GameHostConfig config;
    config.world.prefs = &prefs;
    config.world.contentDir = game::DefaultContentDir();
    config.extras = apps::ShippedExtras();
    std::vector<std::string> errors;
    host = game::GameHost::Start(config, &errors);
    EXPECT_TRUE(host) << (errors.empty() ? "" : errors.front());
  }
  engine::World& world() { return host->world(); }
  void Frame(bool tap) {
    if (tap) {
      world().input().PointerDown({540, 960});
      world().input().PointerUp({540, 960});
    }
    world().RunFrame(1.0 / 60);
  }
  ZPTDataConfig& data() { return *ZPTDataConfig::Instance(world()); }
  std::vector<std::string> screens() {
    std::vector<std::string> out;
    for (auto& v : ZPTGameController::Instance(world())->window->_history)
      if (v) out.push_back(v->gameObject()->name);
    return out;
  }
  bool Click(const std::string& name) {
    for (engine::GameObject* go : world().AllObjects())
      if (go->name == name && go->activeInHierarchy())
        if (auto* b = go->GetComponent<KAVButton>()) {
          b->OnClick();
          return true;
        }
    return false;
  }

  std::string label;
  // Declared before host, so it is destroyed after it: the host is given a pointer to this store.
  engine::MemoryPreferenceStore prefs;
  std::unique_ptr<game::GameHost> host;
};

// Each manager of `a` lives in `a` and is not the one of `b`.
template <class... T>
void ExpectOwnManagers(Game& a, Game& b) {
  // A failed ASSERT leaves only this lambda, so one missing manager is reported without a null
  // access and the remaining types are still checked.
  auto one = [&](auto* inA, auto* inB, const std::string& type) {
    ASSERT_NE(inA, nullptr) << type << " in " << a.label;
    ASSERT_NE(inB, nullptr) << type << " in " << b.label;
    EXPECT_NE(static_cast<void*>(inA), static_cast<void*>(inB)) << type;
    EXPECT_EQ(&inA->world(), &a.world()) << type;
    EXPECT_EQ(&inB->world(), &b.world()) << type;
  };
  (one(T::Instance(a.world()), T::Instance(b.world()), T::StaticType().name), ...);
}

TEST(TwoWorlds, TwoGamesSideBySideNeverSeeEachOther) {
  engine::CapturingLogSink log;
  engine::ScopedLogSink scoped(&log);
  Game a("a"), b("b");
  ASSERT_TRUE(a.host && b.host);
  ExpectOwnManagers<ZPTDataConfig, ZPTInputManagement, ZPTGameController, ZPTEffectManagement, ZPTPowerManagement,
                    KAVPoolingGameManager, KAVSoundManagement, KAVHapticManagement, KAVInitView, AdAssignment, FirebaseInit,
                    InternetChecker, KAVGoogleMobileAds, KAVNativeAdManager>(a, b);
  EXPECT_NE(engine::Camera::main(a.world()), engine::Camera::main(b.world()));
  EXPECT_NE(engine::EventSystem::current(a.world()), engine::EventSystem::current(b.world()));
  ASSERT_EQ(KAVWindow::windows(a.world()).size(), KAVWindow::windows(b.world()).size());
  for (auto& w : KAVWindow::windows(a.world())) EXPECT_EQ(&w->world(), &a.world());

  // Frames interleaved; only `a` is tapped. Both are configured by their own remote document.
  for (int i = 0; i < 60 * 8; ++i) {
    // Taps start after 6 s because loading takes 5 s and the interlude covers the HUD about 2 s
    // later. Frames 366, 372 and so on up to about 420 therefore reach the play area.
    a.Frame(i > 60 * 6 && i % 6 == 0);
    b.Frame(false);
  }
  EXPECT_GT(a.data().ZPTScore.Get(), 0);
  EXPECT_EQ(b.data().ZPTScore.Get(), 0) << "no tap reached the other game";
  EXPECT_EQ(b.prefs.GetString("ZPTScore", "0"), "0") << "nor its store";
  for (Game* g : {&a, &b}) {
    FirebaseInit* remote = FirebaseInit::Instance(g->world());
    ASSERT_NE(remote, nullptr) << g->label << ": a copy in another world is not a later copy";
    EXPECT_TRUE(remote->IsFirebaseReady()) << g->label;
    EXPECT_TRUE(ZPTGameController::Instance(g->world())->isFirebaseReady) << g->label;
  }
  // One line from each game, since both write to the same sink.
  EXPECT_EQ(log.Count("[Firebase] Remote Config activated - Ad interval: 60, Is review app: False"), 2);

  // A screen opened in one game is not on the other's window.
  const std::vector<std::string> before = b.screens();
  ASSERT_TRUE(a.Click("btn_ClickPower"));
  a.Frame(false);
  b.Frame(false);
  EXPECT_EQ(a.screens().back(), "ZPTClickPowerView");
  EXPECT_EQ(b.screens(), before);

  // The first game ends; the second plays on with every manager of its own.
  a.host.reset();
  // The interlude opened at about 7 s and shows its close button 6 s later. These 7 s bring the
  // second game from 8 s to 15 s, past that point; earlier, Click would find no active button.
  for (int i = 0; i < 60 * 7; ++i) b.Frame(false);
  ASSERT_TRUE(b.Click("btn_Close")) << "the start-up interlude covers the play area";
  for (int i = 0; i < 60; ++i) b.Frame(i % 6 == 5);
  EXPECT_GT(b.data().ZPTScore.Get(), 0);
  EXPECT_EQ(log.CountContaining("the scene has no"), 0);
}

// Both games tap, their frames interleaved: each pool clones, parks and reuses only its own
// world's floating texts and effects, as many as the same taps make in the other.
TEST(TwoWorlds, EachPoolKeepsItsOwnWorldsObjects) {
  engine::CapturingLogSink log;
  engine::ScopedLogSink scoped(&log);
  Game a("a"), b("b");
  ASSERT_TRUE(a.host && b.host);
  for (int i = 0; i < 60 * 14; ++i) {
    a.Frame(false);
    b.Frame(false);
  }
  ASSERT_TRUE(a.Click("btn_Close") && b.Click("btn_Close")) << "the start-up interlude covers the play area";
  struct Counts {
    int created = 0, parked = 0;
    bool operator==(const Counts&) const = default;
  };
  auto count = [](Game& g) {
    Counts c;
    for (engine::GameObject* go : g.world().AllObjects())
      if (auto* item = go->GetComponent<KAVPoolingGameItem>()) {
        EXPECT_EQ(&go->world(), &g.world()) << g.label;
        ++c.created;
        c.parked += !item->isUsing;
      }
    return c;
  };
  // Two rounds of taps, the texts and effects of the first parked (after 1 s) before the second
  // reuses them.
  Counts first;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 90; ++i) {
      a.Frame(i < 30 && i % 6 == 0);
      b.Frame(i < 30 && i % 6 == 3);
    }
    if (round == 0) first = count(a);
  }
  const Counts ca = count(a), cb = count(b);
  EXPECT_EQ(a.data().ZPTScore.Get(), b.data().ZPTScore.Get());
  EXPECT_GT(first.parked, 0);
  EXPECT_TRUE(ca == first) << "the second round took the first one's objects from its own pool: " << ca.created
                           << " made, " << first.created << " after the first round";
  EXPECT_TRUE(ca == cb) << ca.created << "/" << ca.parked << " vs " << cb.created << "/" << cb.parked;
  KAVPoolingGameManager* pa = KAVPoolingGameManager::Instance(a.world());
  KAVPoolingGameManager* pb = KAVPoolingGameManager::Instance(b.world());
  ASSERT_TRUE(pa && pb);
  EXPECT_EQ(pa->hashSet.size(), static_cast<size_t>(ca.parked));
  EXPECT_EQ(pb->hashSet.size(), static_cast<size_t>(cb.parked));
  EXPECT_EQ(log.CountContaining("the scene has no"), 0);
}

}  // namespace
