// The game scene from the real content: taps, the meter, the per-second tick, persistence.
#include <cmath>
#include <filesystem>

#include "engine/GameObject.h"
#include "engine/NullAudioBackend.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameFixture.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTGameController.h"
#include "game/ZPTPlayer.h"
#include "game/ZPTPlayerManagement.h"
#include "kav/KAVPoolingGameItem.h"
#include "kav/KAVSoundManagement.h"
#include "platform/SqlitePreferenceStore.h"

namespace {

ZPTDataConfig& Data(engine::World& w) { return *ZPTDataConfig::Instance(w); }
ZPTGameController& Controller(engine::World& w) { return *ZPTGameController::Instance(w); }
bool Playing(engine::World& w, const char* sound) { return KAVSoundManagement::Instance(w)->IsSoundPlaying(sound); }

// Every active "+N" label under the floating-text parent.
std::vector<std::string> FloatingTexts(engine::World& w) {
  std::vector<std::string> out;
  for (engine::GameObject* go : w.AllObjects())
    if (go->activeInHierarchy() && go->transform()->parent() && go->transform()->parent()->gameObject()->name == "parent_TextAddScore")
      if (auto* t = go->GetComponent<engine::Text>()) out.push_back(t->text);
  return out;
}

struct PoolCount {
  int created = 0, parked = 0;
};
PoolCount CountPool(engine::World& w) {
  PoolCount c;
  for (engine::GameObject* go : w.AllObjects())
    if (auto* item = go->GetComponent<KAVPoolingGameItem>()) {
      ++c.created;
      c.parked += !item->isUsing;
    }
  return c;
}

// Records each score notification with its game time.
struct ScoreWatch {
  engine::World* world;
  std::vector<double> times;
  void OnScore(double) { times.push_back(world->time().time); }
};

using GameTest = GameFixture;

TEST_F(GameTest, FreshInstallStartsFromNothing) {
  Frames(1);
  EXPECT_EQ(Data(world()).ZPTScore.Get(), 0);
  EXPECT_EQ(Data(world()).ZPTSPC.Get(), 1);
  EXPECT_EQ(Data(world()).ZPTSPS.Get(), 0);
  EXPECT_EQ(Data(world()).ZPTSelectedSkin.Get(), 0);
  for (const char* name : ZPTDataConfig::kPowerNames) EXPECT_EQ(Data(world()).countBuyPowerData.at(name).Get(), 0) << name;
  for (const char* key : ZPTDataConfig::kSkinKeys)
    EXPECT_EQ(Data(world()).skinUnlockData.at(key).Get(), std::string(key) == "level_1" ? 1 : 0) << key;
  EXPECT_EQ(Controller(world()).XClaim(), 1);
  EXPECT_TRUE(Playing(world(), "bg_idle"));
  EXPECT_FALSE(Playing(world(), "bg_battle"));
}

TEST_F(GameTest, FirstTapFromRestGivesThreeThenFour) {
  PastLoadingScreen();
  std::vector<int> multipliers;
  struct Sink {
    std::vector<int>* out;
    void On(int x) { out->push_back(x); }
  } sink{&multipliers};
  Controller(world()).callback_XClaim += engine::Bind(&sink, &Sink::On);
  Tap();
  EXPECT_EQ(Data(world()).ZPTScore.Get(), 3);
  EXPECT_EQ(multipliers.front(), 3);
  EXPECT_EQ(FloatingTexts(world()), std::vector<std::string>{"+3"});
  EXPECT_EQ(log.Count("UpdateScoreOnClick: 3 spc: 1 xClaim: 3"), 1);
  Tap();
  EXPECT_EQ(Data(world()).ZPTScore.Get(), 7);
  EXPECT_EQ(Controller(world()).XClaim(), 4);
  EXPECT_TRUE(Playing(world(), "bg_battle"));
  EXPECT_FALSE(Playing(world(), "bg_idle"));
  Controller(world()).callback_XClaim -= engine::Bind(&sink, &Sink::On);
}

// A score per click of 0 (never the game's own sum; a stored value that no click power
// recomputes, say) still makes a tap worth its multiplier.
TEST_F(GameTest, AScorePerClickOfZeroScoresATapAsOne) {
  PastLoadingScreen();
  Data(world()).ZPTSPC.Set(0, true);
  Tap();
  EXPECT_EQ(Data(world()).ZPTScore.Get(), 3);
}

// The score belongs to the data config: a set that tells no observer (as the daily reward
// writes its values) is what the next tap and the next second add to, not the controller's copy.
TEST_F(GameTest, TapsAndTheSecondTickAddToTheScoreTheOwnerHoldsNow) {
  PastLoadingScreen();
  Data(world()).ZPTScore.Set(500);
  Tap();
  EXPECT_EQ(Data(world()).ZPTScore.Get(), 503);
  EXPECT_EQ(Controller(world()).Score(), 503);
  Data(world()).ZPTScore.Set(1000);
  Data(world()).ZPTSPS.Set(5, true);
  Seconds(1);
  EXPECT_EQ(Data(world()).ZPTScore.Get(), 1005);
}

TEST_F(GameTest, FullMeterDrainsToThreeAfterSevenAndAHalfSeconds) {
  PastLoadingScreen();
  Tap();
  Tap();
  Controller(world()).currentSpeed = 1;  // a full meter
  double start = world().time().time;
  double dropped = -1;
  for (int i = 0; i < 60 * 10 && dropped < 0; ++i) {
    Frames(1);
    if (Controller(world()).XClaim() == 3) dropped = world().time().time - start;
  }
  EXPECT_NEAR(dropped, 7.5, 2.5 / 60);
  EXPECT_TRUE(Playing(world(), "bg_idle"));
  EXPECT_FALSE(Playing(world(), "bg_battle"));
}

TEST_F(GameTest, ScorePerSecondTicksFromTwoSecondsOnEvenAtZero) {
  ScoreWatch watch{&world(), {}};
  Frames(1);
  double start = world().time().time;  // the routine started in the first frame
  engine::Connection bound1 = Data(world()).ZPTScore.Binding(engine::Bind(&watch, &ScoreWatch::OnScore));
  watch.times.clear();
  Seconds(4.5);
  ASSERT_EQ(watch.times.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(watch.times[i] - start, 2.0 + i, 1.5 / 60);
  EXPECT_EQ(Data(world()).ZPTScore.Get(), 0);
  Data(world()).ZPTScore.UnBinding(engine::Bind(&watch, &ScoreWatch::OnScore));
}

TEST_F(GameTest, TapOverTaggedUIAddsNothingButUntaggedCounts) {
  PastLoadingScreen();
  TapAt(540, 1900);  // the HUD's top panel is tagged "UI"
  EXPECT_EQ(Data(world()).ZPTScore.Get(), 0);
  EXPECT_EQ(log.Count("OnClick"), 0);
  // An untagged element does not block the play area.
  engine::GameObject* canvas = world().Find("Canvas");
  engine::GameObject* panel = world().CreateGameObject("panel", canvas->transform(), true);
  panel->AddComponent<engine::Image>();
  panel->rectTransform()->SetSizeDelta({400, 400});
  TapAt(540, 960);
  EXPECT_EQ(Data(world()).ZPTScore.Get(), 3);
}

// Whether the pointer is over the UI only matters to a press: frames without one ask nothing,
// wherever the mouse rests, and a press still asks (and is judged as before).
TEST_F(GameTest, FramesWithoutAPressRunNoHitTest) {
  ToPlayArea();
  engine::EventSystem* events = engine::EventSystem::current(world());
  ASSERT_NE(events, nullptr);
  for (engine::Vec2 at : {engine::Vec2{540, 960}, engine::Vec2{540, 1900}}) {
    world().input().PointerMove(at);
    const uint64_t before = events->hitTests();
    Frames(120);
    EXPECT_EQ(events->hitTests(), before) << "mouse resting at " << at.y;
  }
  const uint64_t before = events->hitTests();
  TapAt(540, 1900);  // on the HUD's top panel
  EXPECT_GT(events->hitTests(), before);
  TapAt(540, 960);
  EXPECT_EQ(Data(world()).ZPTScore.Get(), 3);
  EXPECT_EQ(log.Count("OnClick"), 1);
}

TEST_F(GameTest, SkinSpriteFollowsTheMultiplier) {
  Frames(1);
  ZPTPlayer* player = Controller(world()).playerManagement->player.get();
  auto shown = [&] { return player->spriteRenderer->sprite->name; };
  EXPECT_EQ(shown(), "level_1_0");
  Controller(world()).currentSpeed = 0.6f;  // x3
  Frames(1);
  EXPECT_EQ(shown(), "level_1_1");
  Controller(world()).currentSpeed = 0.9f;  // x4
  Frames(1);
  EXPECT_EQ(shown(), "level_1_2");
  Data(world()).ZPTSelectedSkin.Set(11, true);
  EXPECT_EQ(shown(), "level_12_0");  // a new skin shows its first picture even at x4
  Controller(world()).currentSpeed = 0.3f;
  Frames(1);  // x2
  EXPECT_EQ(shown(), "level_12_0");
}

TEST_F(GameTest, EffectsAndTextsComeBackToThePool) {
  ToPlayArea();
  for (int i = 0; i < 12; ++i) {
    Tap();
    Frames(14);  // four taps a second
  }
  PoolCount warm = CountPool(world());
  EXPECT_GT(warm.created, 0);
  for (int i = 0; i < 40; ++i) {
    Tap();
    Frames(14);
  }
  EXPECT_EQ(CountPool(world()).created, warm.created);
  Seconds(1.1);
  EXPECT_EQ(CountPool(world()).parked, warm.created - 1);  // all but the HUD, which stays open
  EXPECT_TRUE(FloatingTexts(world()).empty());
}

TEST_F(GameTest, EveryHitEffectSoundsOnceOnTheEffectChannelAtTheSoundVolume) {
  ToPlayArea();
  KAVSoundManagement& sound = *KAVSoundManagement::Instance(world());
  auto row = [&](const char* name) -> KAVSound* {
    for (KAVSound& r : sound.sounds)
      if (r.name == name) return &r;
    return nullptr;
  };
  KAVSound* tap = row("tap");
  ASSERT_TRUE(tap && tap->source && !tap->loop) << "the hit effect's sound is an effect-channel row";
  auto& backend = static_cast<engine::NullAudioBackend&>(world().audio());
  auto shots = [&] { return backend.Get(tap->source->sourceId())->oneShots; };
  sound.KAVSoundVolume.Set(0.25f, true);
  const int before = shots();
  Tap();
  Frames(40);  // the effect is back in the pool: a tap from a parked one sounds again
  Tap();
  EXPECT_EQ(shots(), before + 2);
  EXPECT_FLOAT_EQ(tap->source->volume(), 0.25f);
  EXPECT_FLOAT_EQ(row("bg_idle")->source->volume(), 1.0f) << "the music keeps its own volume";
}

TEST_F(GameTest, PowerCountsRecomputeRatesAfterRestart) {
  Frames(1);
  Data(world()).countBuyPowerData.at("Cursor").Set(3, true);      // +1 per click each
  Data(world()).countBuyPowerData.at("Auto Click").Set(2, true);  // +1 per second each
  EXPECT_EQ(Data(world()).ZPTSPC.Get(), 4);
  EXPECT_EQ(Data(world()).ZPTSPS.Get(), 2);
  prefs->SetInt("ZPTSPC", 99);  // a stale stored rate is recomputed from the counts
  Restart();
  Frames(1);
  EXPECT_EQ(Data(world()).ZPTSPC.Get(), 4);
  EXPECT_EQ(Data(world()).ZPTSPS.Get(), 2);
  EXPECT_EQ(Controller(world()).SPC(), 4);
}

TEST_F(GameTest, ProgressSurvivesRestartOnTheSqliteStore) {
  auto dir = std::filesystem::temp_directory_path() / ("tapfield-game-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    std::string error;
    auto store = platform::SqlitePreferenceStore::Open(dir, &error);
    ASSERT_TRUE(store) << error;
    Start(store.get());
    PastLoadingScreen();
    Tap();
    Tap();
    Data(world()).ZPTSelectedSkin.Set(2, true);
    host.reset();
  }
  {
    std::string error;
    auto store = platform::SqlitePreferenceStore::Open(dir, &error);
    ASSERT_TRUE(store) << error;
    Start(store.get());
    Frames(1);
    EXPECT_EQ(Data(world()).ZPTScore.Get(), 7);
    EXPECT_EQ(Data(world()).ZPTSelectedSkin.Get(), 2);
    EXPECT_EQ(store->GetString("ZPTScore"), "7");
    host.reset();
  }
  prefs = &memory;
  std::filesystem::remove_all(dir);
}

TEST_F(GameTest, UnreadableStoredScoreStartsAtZeroAndKeepsTheText) {
  host.reset();
  memory.SetString("ZPTScore", "12abc");
  Start();
  Frames(1);
  EXPECT_EQ(Data(world()).ZPTScore.Get(), 0);
  EXPECT_EQ(log.CountContaining("\"ZPTScore\" holds \"12abc\""), 1);
  EXPECT_EQ(memory.GetString("ZPTScore"), "12abc");
  PastLoadingScreen();
  Tap();
  EXPECT_EQ(memory.GetString("ZPTScore"), "3");
}

TEST_F(GameTest, LargeTapsKeepEveryDigitInTextLogAndStore) {
  PastLoadingScreen();
  // The last SPC power bought 45 times gives an SPC above 5.4e8: x4 no longer fits 32 bits.
  Data(world()).ZPTSPC.Set(600'000'000, true);
  Controller(world()).currentSpeed = 0.9f;
  Tap();
  ASSERT_EQ(Controller(world()).XClaim(), 4);
  EXPECT_EQ(FloatingTexts(world()), std::vector<std::string>{"+2400000000"});
  EXPECT_EQ(log.Count("UpdateScoreOnClick: 2400000000 spc: 600000000 xClaim: 4"), 1);
  EXPECT_EQ(memory.GetString("ZPTScore"), "2400000000");

  // Round scores are written as plain digits below 10^15 and read back exactly.
  struct Case {
    double score;
    const char* stored;
  };
  const Case cases[] = {{100000, "100000"}, {1e6, "1000000"}, {1.2e8, "120000000"}, {999999999999999, "999999999999999"}, {1e15, "1E+15"}};
  for (const Case& c : cases) {
    Data(world()).ZPTScore.Set(c.score, true);
    EXPECT_EQ(memory.GetString("ZPTScore"), c.stored);
    Restart();
    Frames(1);
    EXPECT_EQ(Data(world()).ZPTScore.Get(), c.score) << c.stored;
  }
}

TEST_F(GameTest, ATouchIsThePrimaryPointerForTheUITestAndTheTap) {
  PastLoadingScreen();
  auto touch = [&](engine::Vec2 at) {
    world().input().SetTouches({engine::Touch{0, at, engine::TouchPhase::Began}});
    world().RunFrame(kFrame);
    world().input().SetTouches({engine::Touch{0, at, engine::TouchPhase::Ended}});
    world().RunFrame(kFrame);
  };
  // The mouse rests on the HUD's top panel (tagged "UI"); a finger on the play area still scores.
  world().input().PointerMove({540, 1900});
  touch({540, 960});
  EXPECT_EQ(Data(world()).ZPTScore.Get(), 3);
  // The mouse rests on the play area; a finger on the top bar does not score.
  world().input().PointerMove({540, 960});
  touch({540, 1900});
  EXPECT_EQ(Data(world()).ZPTScore.Get(), 3);
  EXPECT_EQ(log.Count("OnClick"), 1);
}

}  // namespace
