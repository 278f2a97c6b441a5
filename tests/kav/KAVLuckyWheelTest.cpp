// The lucky wheel: its layout for 8 and 7 prizes, the prize under the pointer, the spin and its
// double award, and the cooldown, also across a restart on the same store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "kav/KAVGameDataManager.h"
#include "kav/KAVLuckyWheelManager.h"
#include "kav/KAVPickerWheelPopUp.h"

using namespace engine;
using KAVUIManagerV2::KAVPickerWheelItemInfp;
using KAVUIManagerV2::KAVPickerWheelPopUp;
using Status = KAVLuckyWheelManager::SpinStatus;

namespace {

// Runs the popup and its manager in a world built from scratch by each launch, while the
// preference store and the simulated clock carry over. A test calls Spin on the popup, follows the
// status and countdown on the manager, and reads the award from the store, the diamond count and
// the labels. Two times are in play: RunFrame moves game time, which turns the wheel and ticks the
// countdown, while the simulated clock moves by Advance and dates the stored spin. Launch destroys
// the old world, so pointers taken from it are dead afterwards.
constexpr double kFrame = 1.0 / 60;
// 2024-03-05 14:07:00 UTC.
constexpr int64_t kNow = 1709647620;

class KAVLuckyWheelTest : public ::testing::Test {
 protected:
  // The simulated clock has to be current before Launch, because the manager compares the stored
  // spin time with the present when it starts.
  void SetUp() override {
    previous = Clock::SetCurrent(&clock);
    Launch();
  }
  // The world goes first, so its components are torn down while the simulated clock is still the
  // current one.
  void TearDown() override {
    world.reset();
    Clock::SetCurrent(previous);
  }
  // A launch on the same store: the managers, and a popup with a wheel of `prizes`.
  void Launch() { Launch(Prizes(8)); }
  void Launch(std::vector<KAVPickerWheelItemInfp> prizes) {
    // Destroys the old world before the next is built, so two worlds never share the store at
    // once, just as an app has ended before it starts again.
    world.reset();
    world = std::make_unique<World>(WorldConfig{&prefs});
    data = world->CreateGameObject("GameData")->AddComponent<KAVGameDataManager>();
    manager = world->CreateGameObject("LuckyWheel")->AddComponent<KAVLuckyWheelManager>();
    GameObject* root = world->CreateGameObject("Wheel", nullptr, true);
    popup = root->AddComponent<KAVPickerWheelPopUp>();
    GameObject* wheel = world->CreateGameObject("Disc", root->transform(), true);
    GameObject* line = world->CreateGameObject("Line", wheel->transform(), true);
    GameObject* slot = world->CreateGameObject("Slot", wheel->transform(), true);
    auto* item = slot->AddComponent<KAVPickerWheelItem>();
    item->ItemImage = slot->AddComponent<Image>();
    item->AmountText = world->CreateGameObject("Amount", slot->transform(), true)->AddComponent<Text>();
    // The fields are filled after AddComponent but before the first frame, so the popup starts
    // with its samples, labels and buttons in place.
    popup->PickerWheelItemInfos = std::move(prizes);
    popup->PickerWheelItemSample = item;
    popup->LineSample = line;
    popup->PickerWheelTrans = wheel->transform();
    popup->RotateTime = 1;
    popup->winText = world->CreateGameObject("Win", root->transform(), true)->AddComponent<Text>();
    popup->buttonFreeSpin = world->CreateGameObject("FreeSpin", root->transform(), true);
    popup->freeSpinText = world->CreateGameObject("Label", popup->buttonFreeSpin->transform(), true)->AddComponent<Text>();
    popup->buttonAdsSpin = world->CreateGameObject("AdsSpin", root->transform(), true);
    // This frame already counts for the cooldown: a resumed countdown has taken its first tick
    // when Launch returns.
    world->RunFrame(kFrame);
  }
  // Without sameName the prizes are Prize0, Prize1 and so on, worth 10, 20 and up. With it they
  // share one name and the amount 25, so a test can foretell the award wherever the wheel stops.
  static std::vector<KAVPickerWheelItemInfp> Prizes(int n, const char* sameName = nullptr) {
    std::vector<KAVPickerWheelItemInfp> out;
    for (int i = 0; i < n; ++i)
      out.push_back({sameName ? sameName : "Prize" + std::to_string(i), nullptr, sameName ? 25 : 10 * (i + 1)});
    return out;
  }
  static float Z(GameObject* go) { return go->transform()->localRotation().EulerZ(); }
  // Runs frames until the spin is over.
  void FinishSpin() {
    // The cap of 10000 frames, about 167 seconds of game time, turns a spin that never ends into a
    // failure instead of a hang.
    for (int i = 0; i < 10000 && manager->SpiningStatus.Get() == Status::SPINGING; ++i) world->RunFrame(kFrame);
    ASSERT_NE(manager->SpiningStatus.Get(), Status::SPINGING);
  }
  // Runs `seconds` of game time in quarter-second frames.
  void Run(double seconds) {
    // A quarter is exact in binary, so t gathers no rounding error: 299 seconds make exactly 1196
    // frames.
    for (double t = 0; t < seconds - 1e-9; t += 0.25) world->RunFrame(0.25);
  }
  bool FreeShown() const { return popup->buttonFreeSpin->activeSelf(); }
  bool AdsShown() const { return popup->buttonAdsSpin->activeSelf(); }

  // Order matters from here on: members are destroyed in reverse, so the scope lets go of the sink
  // before the sink dies, and the world goes before the store it points to.
  CapturingLogSink log;
  ScopedLogSink scope{&log};
  SimulatedClock clock{Clock::TimePoint{std::chrono::seconds(kNow)}};
  Clock* previous = nullptr;
  MemoryPreferenceStore prefs;
  std::unique_ptr<World> world;
  KAVGameDataManager* data = nullptr;
  KAVLuckyWheelManager* manager = nullptr;
  KAVPickerWheelPopUp* popup = nullptr;
};

TEST_F(KAVLuckyWheelTest, WheelsOfEightAndSevenPrizes) {
  struct Case {
    int n, step;
    const char* firstLog;
    float firstSlot;
  };
  // The step is 360 / n cut to a whole number. Eight prizes give 45 and fill the circle; seven
  // give 51, not 51.43, and cover 357 degrees.
  for (Case c : {Case{8, 45, "Item 0 -- 22.5", -22.5f}, Case{7, 51, "Item 0 -- 25.5", -25.5f}}) {
    SCOPED_TRACE(c.n);
    Launch(Prizes(c.n));
    // Drops what the launch logged, so the counts below come from the two builds alone.
    log.Clear();
    popup->GenerateWheel();
    popup->GenerateWheel2();  // a rebuild replaces, never adds
    EXPECT_EQ(popup->Step(), c.step);
    ASSERT_EQ(popup->LineList.size(), size_t(c.n));
    ASSERT_EQ(popup->PickerWheelItemList.size(), size_t(c.n));
    EXPECT_EQ(popup->PickerWheelTrans->childCount(), 2 + 2 * c.n);  // the two samples stay
    EXPECT_FALSE(popup->LineSample->activeSelf());
    EXPECT_FALSE(popup->PickerWheelItemSample->gameObject()->activeSelf());
    for (int i = 0; i < c.n; ++i) {
      // The remainder folds the difference into -180 to 180, so 315 and -45 count as the same
      // angle.
      EXPECT_NEAR(std::remainder(Z(popup->LineList[i].get()) - c.step * i, 360.0), 0, 1e-3) << i;
      KAVPickerWheelItem* slot = popup->PickerWheelItemList[i].get();
      // Slots sit in the middle of their sector and run the opposite way to the lines: slot 1 of 8
      // is at -1.5 * 45 = -67.5.
      EXPECT_NEAR(std::remainder(Z(slot->gameObject()) + (i + 0.5f) * c.step, 360.0), 0, 1e-3) << i;
      EXPECT_EQ(slot->ItemName, "Prize" + std::to_string(i));
      EXPECT_EQ(slot->Amount, 10 * (i + 1));
      EXPECT_EQ(slot->AmountText->text, std::to_string(10 * (i + 1)));
    }
    EXPECT_NEAR(Z(popup->PickerWheelItemList[0]->gameObject()), c.firstSlot, 1e-4);
    EXPECT_EQ(log.Count(LogLevel::Info, c.firstLog), 2);
  }
  // The log still holds the seven-prize case, where the last slot is at 6.5 * 51 = 331.5, logged
  // once per build.
  EXPECT_EQ(log.Count(LogLevel::Info, "Item 6 -- 331.5"), 2);
}

TEST_F(KAVLuckyWheelTest, PrizeUnderThePointer) {
  struct Case {
    int n;
    float degrees;
    int prize;
  };
  // The angle is brought into one turn and divided by the step: 720 + 91 becomes 91, and 91 / 45
  // gives prize 2, while -10 becomes 350 and gives prize 7. With seven prizes 357 / 51 is 7, one
  // past the end, so the last three degrees belong to prize 0.
  for (Case c : {Case{8, 100, 2}, Case{8, 0, 0}, Case{8, 44.9f, 0}, Case{8, 45, 1}, Case{8, 359.9f, 7},
                 Case{8, -10, 7}, Case{8, 720 + 91, 2}, Case{7, 358, 0}, Case{7, 357, 0}, Case{7, 356.9f, 6},
                 Case{7, 51, 1}}) {
    SCOPED_TRACE(std::to_string(c.n) + " @ " + std::to_string(c.degrees));
    popup->PickerWheelItemInfos = Prizes(c.n);
    EXPECT_EQ(popup->PrizeIndexAt(c.degrees), c.prize);
    // Read back from a transform turned to that angle, as the spin does.
    popup->PickerWheelTrans->SetLocalRotation(Quat::FromEulerZ(c.degrees));
    // The angle may come back from the quaternion slightly rounded or in another turn, and edges
    // such as 45 and 357 must still give the same prize.
    EXPECT_EQ(popup->PrizeIndexAt(popup->PickerWheelTrans->localRotation().EulerZ()), c.prize);
  }
}

TEST_F(KAVLuckyWheelTest, FreshInstallIsFreeToSpin) {
  EXPECT_EQ(manager->countDown.Get(), 0);
  EXPECT_EQ(popup->freeSpinText->text, "Spin");
  EXPECT_TRUE(FreeShown());
  EXPECT_FALSE(AdsShown());
  // Starting up reads the spin time but writes nothing, so the key is missing until a spin is
  // completed.
  EXPECT_FALSE(prefs.HasKey("TimeUseLuckyWheel"));
}

TEST_F(KAVLuckyWheelTest, ASpinAwardsTwiceAndStartsTheCooldown) {
  Launch(Prizes(8, "Gem"));
  popup->GenerateWheel();
  std::vector<int64_t> counts;
  engine::Connection bound1 = manager->countDown.Binding([&](int64_t v) { counts.push_back(v); });
  counts.clear();
  std::vector<int64_t> diamonds;
  engine::Connection bound2 = data->DiamondLiveData.Binding([&](int64_t v) { diamonds.push_back(v); });

  popup->Spin();
  EXPECT_EQ(manager->SpiningStatus.Get(), Status::SPINGING);
  EXPECT_FALSE(FreeShown());
  EXPECT_FALSE(AdsShown());
  const float before = Z(popup->PickerWheelTrans->gameObject());
  FinishSpin();
  EXPECT_NE(Z(popup->PickerWheelTrans->gameObject()), before);
  EXPECT_EQ(manager->SpiningStatus.Get(), Status::DONE);
  EXPECT_EQ(prefs.GetString("TimeUseLuckyWheel"), std::to_string(kNow));
  EXPECT_EQ((std::vector<int64_t>{300, 299}), counts);
  EXPECT_EQ(prefs.GetInt("Gem", 0), 25);
  EXPECT_EQ((std::vector<int64_t>{10, 35}), diamonds);
  EXPECT_EQ(popup->winText->text, "Gem");
  EXPECT_EQ(popup->freeSpinText->text, "0:4:59");
  EXPECT_TRUE(FreeShown());
  EXPECT_TRUE(AdsShown());

  // The same prize again: its amount a second time to each.
  popup->Spin();
  FinishSpin();
  EXPECT_EQ(prefs.GetInt("Gem", 0), 50);
  EXPECT_EQ(data->DiamondLiveData.Get(), 60);
  EXPECT_EQ(prefs.GetString("DiamondLiveData"), "60");

  // One a second, down to "Spin" (the countdown is restarted by the second spin).
  counts.clear();
  Run(299);
  EXPECT_EQ(manager->countDown.Get(), 0);
  EXPECT_EQ(popup->freeSpinText->text, "Spin");
  EXPECT_FALSE(AdsShown());
  EXPECT_TRUE(FreeShown());
  ASSERT_GE(counts.size(), 2u);
  EXPECT_EQ(counts.front(), 298);
  EXPECT_EQ(counts.back(), 0);
  Run(3);  // past the end of the countdown, which stays at 0
  EXPECT_EQ(*std::min_element(counts.begin(), counts.end()), 0);
  EXPECT_EQ(popup->freeSpinText->text, "Spin");
}

TEST_F(KAVLuckyWheelTest, CooldownResumesAfterARestart) {
  popup->GenerateWheel();
  popup->Spin();
  FinishSpin();
  clock.Advance(100);
  Launch();
  // The status is not stored, so a new manager begins idle; the cooldown is worked out from the
  // saved time, 300 - 100 = 200.
  EXPECT_EQ(manager->SpiningStatus.Get(), Status::IDLE);
  // The binding saw 200 and, in the same frame, 199.
  EXPECT_EQ(manager->countDown.Get(), 199);
  EXPECT_EQ(popup->freeSpinText->text, "0:3:19");
  EXPECT_TRUE(AdsShown());
  // Past the cooldown, a launch finds the wheel free.
  clock.Advance(250);
  // The clock now stands 100 + 250 = 350 seconds after the spin, more than the 300 of the
  // cooldown.
  Launch();
  EXPECT_EQ(manager->countDown.Get(), 0);
  EXPECT_EQ(popup->freeSpinText->text, "Spin");
  EXPECT_FALSE(AdsShown());
}

// The wheel closed mid-turn: the spin is void, the buttons come back and no cooldown starts.
TEST_F(KAVLuckyWheelTest, ASpinCutShortFreesTheWheel) {
  popup->GenerateWheel();
  popup->Spin();
  // Five frames are about 0.08 seconds, far short of the one-second RotateTime, so the wheel is
  // still turning when it is closed.
  for (int i = 0; i < 5; ++i) world->RunFrame(kFrame);
  popup->gameObject()->SetActive(false);
  EXPECT_EQ(manager->SpiningStatus.Get(), Status::IDLE);
  EXPECT_TRUE(FreeShown());
  EXPECT_EQ(log.CountContaining("the spin was cut short"), 1);
  popup->gameObject()->SetActive(true);
  // Over three seconds of frames would complete any turn that had merely been paused, and an award
  // or a stored time would show below.
  for (int i = 0; i < 200; ++i) world->RunFrame(kFrame);
  EXPECT_EQ(manager->SpiningStatus.Get(), Status::IDLE);
  EXPECT_FALSE(prefs.HasKey("TimeUseLuckyWheel"));
  EXPECT_EQ(data->DiamondLiveData.Get(), 10);
}

// A spin in a frame of no game time (a paused game, or before the first frame) cannot count
// frames by it: the wheel does not turn and the prize is the one under the pointer now.
TEST_F(KAVLuckyWheelTest, ASpinWithoutFrameTimeAwardsThePrizeUnderThePointer) {
  popup->GenerateWheel();
  world->time().timeScale = 0;
  // A frame has to run for the zero time scale to reach the frame time that Spin reads.
  world->RunFrame(kFrame);
  popup->PickerWheelTrans->SetLocalRotation(Quat::FromEulerZ(100));
  popup->Spin();
  EXPECT_EQ(manager->SpiningStatus.Get(), Status::DONE);
  // At 100 degrees the pointer is on prize 2, worth 30, which also lifts the diamonds from 10 to
  // 40. No frame runs after Spin, so the award is made inside the call.
  EXPECT_EQ(prefs.GetInt("Prize2", 0), 30);
  EXPECT_EQ(data->DiamondLiveData.Get(), 40);
}

TEST_F(KAVLuckyWheelTest, ASecondManagerDestroysItself) {
  KAVLuckyWheelManager* first = manager;
  world->CreateGameObject("Another")->AddComponent<KAVLuckyWheelManager>();
  // The extra manager's object is gone once this frame has run, and the first manager stays the
  // instance.
  world->RunFrame(kFrame);
  EXPECT_EQ(KAVLuckyWheelManager::Instance(*world), first);
  EXPECT_EQ(world->Find("Another"), nullptr);
}

TEST_F(KAVLuckyWheelTest, MalformedStoredTimeCountsAsNeverSpun) {
  prefs.SetString("TimeUseLuckyWheel", "yesterday");
  Launch();
  EXPECT_EQ(manager->countDown.Get(), 0);
  EXPECT_EQ(popup->freeSpinText->text, "Spin");
  EXPECT_EQ(log.CountContaining("\"TimeUseLuckyWheel\" holds \"yesterday\""), 1);
  // The unreadable value is reported once and left in the store, not erased or replaced by the
  // launch.
  EXPECT_EQ(prefs.GetString("TimeUseLuckyWheel"), "yesterday");
}

}  // namespace

namespace {

// A prize on diamonds or a prize counter already at the end of their range leaves them there.
TEST_F(KAVLuckyWheelTest, APrizeAtTheLimitKeepsTheLimit) {
  prefs.SetString("DiamondLiveData", "9223372036854775807");
  prefs.SetInt("Gem", INT32_MAX);
  Launch(Prizes(8, "Gem"));
  popup->GenerateWheel();
  popup->Spin();
  FinishSpin();
  EXPECT_EQ(prefs.GetString("DiamondLiveData"), "9223372036854775807");
  EXPECT_EQ(data->DiamondLiveData.Get(), INT64_MAX);
  EXPECT_EQ(prefs.GetInt("Gem", 0), INT32_MAX);
}

// A stamp the wall clock has not reached (the clock moved back after a spin, or a stored time
// from far ahead) never makes the wait longer than the cooldown, and the wait is then counted
// from now, so a restart after the cooldown finds the wheel free.
TEST_F(KAVLuckyWheelTest, TheWaitNeverPassesTheCooldown) {
  struct Case {
    const char* what;
    std::string stamp;
    int64_t clockBack;
  };
  for (const Case& c :
       {Case{"the clock moved back an hour", std::to_string(kNow), 3600}, Case{"a stamp in 2030", "1893456000", 0},
        Case{"the largest stamp", "9223372036854775807", 0}}) {
    SCOPED_TRACE(c.what);
    prefs.SetString("TimeUseLuckyWheel", c.stamp);
    clock.Advance(-static_cast<double>(c.clockBack));
    Launch();
    EXPECT_EQ(manager->countDown.Get(), 299);
    EXPECT_EQ(popup->freeSpinText->text, "0:4:59");
    EXPECT_TRUE(AdsShown());
    clock.Advance(301);
    Launch();
    EXPECT_EQ(manager->countDown.Get(), 0);
    EXPECT_EQ(popup->freeSpinText->text, "Spin");
  }
  // The oldest stamp: long free, whatever the sum of stamp and cooldown.
  prefs.SetString("TimeUseLuckyWheel", "-9223372036854775808");
  Launch();
  EXPECT_EQ(manager->countDown.Get(), 0);
  EXPECT_EQ(popup->freeSpinText->text, "Spin");
}

// Time in the background passes on the wall clock, not in frames: coming back (and any focus
// change) counts the wait again from the spin's stamp.
TEST_F(KAVLuckyWheelTest, TheCooldownFollowsTheWallClockThroughTheBackground) {
  popup->GenerateWheel();
  popup->Spin();
  FinishSpin();
  Run(4);
  EXPECT_EQ(manager->countDown.Get(), 295);
  auto background = [&](double seconds) {
    world->SetApplicationFocus(false);
    world->SetApplicationPause(true);
    clock.Advance(seconds);
    world->SetApplicationPause(false);
    world->SetApplicationFocus(true);
  };
  background(100);
  EXPECT_EQ(manager->countDown.Get(), 199);
  EXPECT_EQ(popup->freeSpinText->text, "0:3:19");
  background(400);
  EXPECT_EQ(manager->countDown.Get(), 0);
  EXPECT_EQ(popup->freeSpinText->text, "Spin");
  EXPECT_FALSE(AdsShown());
  EXPECT_TRUE(FreeShown());
  // A focus change alone does it too.
  popup->Spin();
  FinishSpin();
  clock.Advance(250);
  world->SetApplicationFocus(true);
  EXPECT_EQ(manager->countDown.Get(), 49);
}

}  // namespace
