// The daily reward: one counted day per local calendar day, the cells' states and in-order
// claims, and the hand-out gate with its culture-independent stamp.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "kav/KAVDailyRewardDataSystem.h"
#include "kav/KAVDailyRewardManager.h"
#include "kav/KAVDailyRewardPopUp.h"
#include "kav/KAVDefaultDailyItem.h"
#include "kav/KAVGameDataManager.h"

using namespace engine;
using KAVUIManagerV2::KAVDailyRewardPopUp;
using Record = KAVDailyItem::DailyRewardItemData;

namespace {

// 2024-03-05 21:30:00 UTC: 23:30 local at UTC+2, half an hour before the local day turns.
constexpr int64_t kStart = 1709674200;
constexpr int64_t kOffset = 7200;
constexpr double kFrame = 1.0 / 60;

class KAVDailyRewardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = Clock::SetCurrent(&clock);
    Launch();
  }
  void TearDown() override {
    world.reset();
    Clock::SetCurrent(previous);
  }
  void Launch() {
    world.reset();
    world = std::make_unique<World>(WorldConfig{&prefs});
    data = world->CreateGameObject("GameData")->AddComponent<KAVGameDataManager>();
    manager = world->CreateGameObject("DailyReward")->AddComponent<KAVDailyRewardManager>();
    asset = world->CreateGameObject("DailyRewardData")->AddComponent<KAVDailyRewardDataSystem>();
    asset->DailyRewardsDatas = {{0, "Gems", nullptr, 50}, {1, "Pile", nullptr, 20}, {2, "Chest", nullptr, 30}};
    world->RunFrame(kFrame);
  }
  // The popup with a template cell (three state objects, a claim button in the claimable one).
  KAVDailyRewardPopUp* MakePopup() {
    GameObject* root = world->CreateGameObject("Calendar", nullptr, true);
    GameObject* grid = world->CreateGameObject("Grid", root->transform(), true);
    GameObject* cell = world->CreateGameObject("Cell", grid->transform(), true);
    cell->SetActive(false);
    auto* item = cell->AddComponent<KAVDefaultDailyItem>();
    item->inActiveDaily = world->CreateGameObject("Locked", cell->transform(), true);
    item->activeDaily = world->CreateGameObject("Claimable", cell->transform(), true);
    item->receviedDaily = world->CreateGameObject("Claimed", cell->transform(), true);
    item->claimButton = world->CreateGameObject("Claim", item->activeDaily->transform(), true)->AddComponent<Button>();
    item->titleTexts = {world->CreateGameObject("Title", cell->transform(), true)->AddComponent<Text>()};
    item->itemTexts = {world->CreateGameObject("Name", cell->transform(), true)->AddComponent<Text>()};
    auto* popup = root->AddComponent<KAVDailyRewardPopUp>();
    popup->DailyRewardDataSystem = asset;
    popup->templateCell = cell;
    popup->InitIfNeed();
    popup->UpdateUI();
    world->RunFrame(kFrame);
    return popup;
  }
  // "L", "A" (claimable) or "C" per cell.
  static std::string States(KAVDailyRewardPopUp* popup) {
    std::string s;
    for (auto& cell : popup->DailyItems) {
      const bool l = cell->inActiveDaily->activeSelf(), a = cell->activeDaily->activeSelf(),
                 c = cell->receviedDaily->activeSelf();
      s += (l + a + c != 1) ? "?" : l ? "L" : a ? "A" : "C";
    }
    return s;
  }
  void Claim(KAVDailyRewardPopUp* popup, size_t cell) {
    static_cast<KAVDefaultDailyItem*>(popup->DailyItems[cell].get())->claimButton->onClick.Invoke();
  }
  void Focus() {
    world->SetApplicationFocus(false);
    world->SetApplicationFocus(true);
  }

  CapturingLogSink log;
  ScopedLogSink scope{&log};
  SimulatedClock clock{Clock::TimePoint{std::chrono::seconds(kStart)}, kOffset};
  Clock* previous = nullptr;
  MemoryPreferenceStore prefs;
  std::unique_ptr<World> world;
  KAVGameDataManager* data = nullptr;
  KAVDailyRewardManager* manager = nullptr;
  KAVDailyRewardDataSystem* asset = nullptr;
};

// However often the focus changes, a local calendar day counts once.
TEST_F(KAVDailyRewardTest, OneCountedDayPerLocalCalendarDay) {
  EXPECT_EQ(manager->OpenGameCount(), -1);
  struct Step {
    double advance;
    int count;
    const char* day;
  };
  for (Step s : {Step{0, 0, "2024-03-05"}, Step{60, 0, "2024-03-05"}, Step{25 * 60, 0, "2024-03-05"},
                 Step{5 * 60, 1, "2024-03-06"},  // 00:01 local, though still 22:01 in UTC
                 Step{3600, 1, "2024-03-06"}, Step{2 * 86400, 2, "2024-03-08"}}) {
    clock.Advance(s.advance);
    Focus();
    EXPECT_EQ(manager->OpenGameCount(), s.count) << s.day;
    EXPECT_EQ(prefs.GetString("OldDayOpenGame"), s.day);
  }
  // A restart on the same day counts nothing more.
  Launch();
  Focus();
  EXPECT_EQ(manager->OpenGameCount(), 2);
}

TEST_F(KAVDailyRewardTest, CellsAreClaimedInOrderOnePerCountedDay) {
  KAVDailyRewardPopUp* popup = MakePopup();
  ASSERT_EQ(popup->DailyItems.size(), 3u);
  auto* first = static_cast<KAVDefaultDailyItem*>(popup->DailyItems[1].get());
  EXPECT_EQ(first->titleTexts[0]->text, "DAY 1");
  EXPECT_EQ(first->itemTexts[0]->text, "Pile");
  EXPECT_FALSE(popup->templateCell->activeSelf());
  EXPECT_EQ(States(popup), "LLL");  // nothing before the first focus change

  std::vector<int64_t> diamonds;
  engine::Connection bound1 = data->DiamondLiveData.Binding([&](int64_t v) { diamonds.push_back(v); });
  diamonds.clear();
  Focus();
  popup->UpdateUI();
  EXPECT_EQ(States(popup), "ALL");
  Claim(popup, 0);
  EXPECT_EQ((std::vector<int64_t>{60}), diamonds);
  EXPECT_EQ(prefs.GetString("DiamondLiveData"), "60");
  EXPECT_EQ(manager->OpenGameCountDailyClaimed(), 0);
  EXPECT_EQ(States(popup), "CLL");  // the next waits for the next day

  clock.Advance(86400);
  Focus();
  popup->UpdateUI();
  EXPECT_EQ(States(popup), "CAL");
  // Two days counted before the next claim still open one cell at a time.
  clock.Advance(86400);
  Focus();
  popup->UpdateUI();
  EXPECT_EQ(States(popup), "CAL");
  Claim(popup, 1);
  EXPECT_EQ(States(popup), "CCA");
  Claim(popup, 2);
  EXPECT_EQ(States(popup), "CCC");
  EXPECT_EQ((std::vector<int64_t>{60, 80, 110}), diamonds);
}

// Records numbered from 1 never open: the claimed counter starts at -1.
TEST_F(KAVDailyRewardTest, CalendarNumberedFromOneNeverOpens) {
  asset->DailyRewardsDatas = {{1, "A", nullptr, 5}, {2, "B", nullptr, 5}};
  KAVDailyRewardPopUp* popup = MakePopup();
  for (int day = 0; day < 3; ++day) {
    Focus();
    popup->UpdateUI();
    EXPECT_EQ(States(popup), "LL");
    clock.Advance(86400);
  }
}

TEST_F(KAVDailyRewardTest, DayRewardHandsOutOncePerDayTimeUntilTheLastRecord) {
  // A stamp already there does not hold back the first.
  prefs.SetString("Reward_Clamp_DateTime", "2024-03-05T23:00:00");
  EXPECT_EQ(asset->DayReward(), 1);
  EXPECT_EQ(prefs.GetString("Reward_Clamp_DateTime"), "2024-03-05T23:30:00");  // local time
  EXPECT_EQ(asset->DayReward(), -1);
  clock.Advance(86399);
  EXPECT_EQ(asset->DayReward(), -1);
  clock.Advance(1);
  EXPECT_TRUE(asset->CheckReward());
  EXPECT_EQ(asset->DayReward(), 2);
  clock.Advance(90000);
  EXPECT_EQ(asset->DayReward(), 3);
  clock.Advance(90000);
  EXPECT_EQ(asset->DayReward(), -1);  // past the last record, for good
  clock.Advance(10 * 86400);
  EXPECT_EQ(asset->DayReward(), -1);
  EXPECT_EQ(prefs.GetInt("DailyReward", 0), 4);
}

// The stamp is read the same wherever it was written; a text that is no stamp (a culture's
// own date form) counts as now, and says so.
TEST_F(KAVDailyRewardTest, AStampThatDoesNotParseCountsAsNow) {
  EXPECT_EQ(asset->DayReward(), 1);
  for (const char* bad : {"3/6/2024 11:30:00 PM", "06.03.2024 23:30:00", ""}) {
    SCOPED_TRACE(bad);
    prefs.SetString("Reward_Clamp_DateTime", bad);
    clock.Advance(2 * 86400);
    log.Clear();
    EXPECT_FALSE(asset->CheckReward());
    EXPECT_EQ(asset->DayReward(), -1);
    EXPECT_EQ(log.CountContaining(std::string("\"Reward_Clamp_DateTime\" holds \"") + bad + "\""), 2);
  }
  prefs.SetString("Reward_Clamp_DateTime", "2024-03-01T00:00:00");
  EXPECT_EQ(asset->DayReward(), 2);
}

// Only a hand-out stamps the time: the asset going away (a quit) does not hold the next one
// back.
TEST_F(KAVDailyRewardTest, ClosingTheGameDoesNotRestartTheGate) {
  EXPECT_EQ(asset->DayReward(), 1);
  clock.Advance(23 * 3600);
  Launch();  // the old world, and its asset, are destroyed
  clock.Advance(2 * 3600);
  EXPECT_EQ(asset->DayReward(), 2);
}

TEST_F(KAVDailyRewardTest, GetRewardItemTakesAListPosition) {
  asset->DailyRewardsDatas = {{5, "Five", nullptr, 1}, {0, "Zero", nullptr, 2}};
  ASSERT_NE(asset->GetRewardItem(0), nullptr);
  EXPECT_EQ(asset->GetRewardItem(0)->RewardName, "Five");
  EXPECT_EQ(asset->GetRewardItem(2), nullptr);
  EXPECT_EQ(asset->GetRewardItem(-1), nullptr);
  EXPECT_EQ(log.CountContaining("no reward at position"), 2);
}

TEST_F(KAVDailyRewardTest, ResetDataWipesTheWholeStore) {
  Focus();
  prefs.SetString("ZPTScore", "123");
  manager->ResetData();
  EXPECT_TRUE(prefs.Entries().empty());
  EXPECT_EQ(manager->OpenGameCount(), -1);
}

TEST_F(KAVDailyRewardTest, ASecondManagerDestroysItselfAndCountsNothing) {
  world->CreateGameObject("Another")->AddComponent<KAVDailyRewardManager>();
  Focus();  // before the copy's destruction at the end of the frame
  world->RunFrame(kFrame);
  EXPECT_EQ(world->Find("Another"), nullptr);
  EXPECT_EQ(KAVDailyRewardManager::Instance(*world), manager);
  EXPECT_EQ(manager->OpenGameCount(), 0);
}

}  // namespace

// Counters and diamonds at the end of their range stay there: the day counter does not wrap to
// a negative count that locks every cell, nor does a claim wrap the diamonds or the claims.
TEST_F(KAVDailyRewardTest, CountersAndDiamondsAtTheirLimitStayThere) {
  prefs.SetInt("OldDayOpenGameCount", INT32_MAX);
  prefs.SetString("DiamondLiveData", "9223372036854775807");
  Launch();
  KAVDailyRewardPopUp* popup = MakePopup();
  Focus();
  EXPECT_EQ(manager->OpenGameCount(), INT32_MAX);
  popup->UpdateUI();
  EXPECT_EQ(States(popup), "ALL");
  Claim(popup, 0);
  EXPECT_EQ(prefs.GetString("DiamondLiveData"), "9223372036854775807");
  EXPECT_EQ(States(popup), "CAL");

  prefs.SetInt("OldDayOpenGameCountDailyClaimed", INT32_MAX);
  Claim(popup, 2);
  EXPECT_EQ(manager->OpenGameCountDailyClaimed(), INT32_MAX);
  EXPECT_EQ(States(popup), "CCC");
}
