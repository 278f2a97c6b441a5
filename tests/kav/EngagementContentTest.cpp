// The engagement toolkit placed from content: every component and field of the currencies, the
// wheel, the daily reward and the toast loads from a scene file and works from there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"
#include "kav/KAVDailyRewardManager.h"
#include "kav/KAVDailyRewardPopUp.h"
#include "kav/KAVDefaultDailyItem.h"
#include "kav/KAVGameDataManager.h"
#include "kav/KAVLuckyWheelManager.h"
#include "kav/KAVNotification.h"
#include "kav/KAVPickerWheelPopUp.h"
#include "kav/RegisterKav.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// References are written as paths from a root object, such as "Wheel/Disc/Slot", while
// "@Data/DailyReward" points to the asset file Data/DailyReward.json. Renaming or moving an object
// therefore means changing each path that runs through it. The calendar's Cell and the toast's
// Panel start inactive, which lets the test see them being filled or shown by code. The label
// texts are left out of the scene, so a text found later was written by a component.
constexpr const char* kScene = R"({"objects": [
  {"name": "GameData", "components": [{"type": "KAVGameDataManager"}]},
  {"name": "LuckyWheel", "components": [{"type": "KAVLuckyWheelManager", "timeIntervalCountDown": 60}]},
  {"name": "DailyReward", "components": [{"type": "KAVDailyRewardManager"}]},
  {"name": "Wheel", "rect": {}, "components": [{"type": "KAVPickerWheelPopUp",
      "PickerWheelItemInfos": [{"NameItem": "Gem", "Amount": 5}, {"NameItem": "Coin", "Amount": 7},
                               {"NameItem": "Star", "Amount": 9}],
      "PickerWheelItemSample": "Wheel/Disc/Slot", "LineSample": "Wheel/Disc/Line", "PickerWheelTrans": "Wheel/Disc",
      "RotateTime": 0.5, "winText": "Wheel/Win", "buttonFreeSpin": "Wheel/FreeSpin",
      "freeSpinText": "Wheel/FreeSpin/Label", "buttonAdsSpin": "Wheel/AdsSpin"}],
    "children": [
      {"name": "Disc", "rect": {}, "children": [
        {"name": "Line", "rect": {}},
        {"name": "Slot", "rect": {}, "components": [{"type": "Image"}, {"type": "KAVPickerWheelItem",
            "ItemImage": "Wheel/Disc/Slot", "AmountText": "Wheel/Disc/Slot/Amount"}],
          "children": [{"name": "Amount", "rect": {}, "components": [{"type": "Text"}]}]}]},
      {"name": "Win", "rect": {}, "components": [{"type": "Text"}]},
      {"name": "FreeSpin", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"}],
        "children": [{"name": "Label", "rect": {}, "components": [{"type": "Text"}]}]},
      {"name": "AdsSpin", "rect": {}}]},
  {"name": "Calendar", "rect": {}, "components": [{"type": "KAVDailyRewardPopUp",
      "DailyRewardDataSystem": "@Data/DailyReward", "templateCell": "Calendar/Grid/Cell"}],
    "children": [{"name": "Grid", "rect": {}, "children": [
      {"name": "Cell", "rect": {}, "active": false, "components": [{"type": "KAVDefaultDailyItem", "Day": 0,
          "inActiveDaily": "Calendar/Grid/Cell/Locked", "activeDaily": "Calendar/Grid/Cell/Open",
          "receviedDaily": "Calendar/Grid/Cell/Done", "titleTexts": ["Calendar/Grid/Cell/Title"], "itemTexts": [],
          "icons": [], "claimButton": "Calendar/Grid/Cell/Open"}],
        "children": [{"name": "Locked", "rect": {}},
                     {"name": "Open", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"}]},
                     {"name": "Done", "rect": {}},
                     {"name": "Title", "rect": {}, "components": [{"type": "Text"}]}]}]}]},
  {"name": "Toast", "rect": {}, "components": [{"type": "KAVNotification", "Notification": "Toast/Panel",
      "Loading": "Toast/Panel/Loading", "Success": "Toast/Panel/Success", "Fail": "Toast/Panel/Fail",
      "CloseButton": "Toast/Panel/Close", "OkButton": "Toast/Panel/Ok", "messageText": "Toast/Panel/Message"}],
    "children": [{"name": "Panel", "rect": {}, "active": false, "children": [
      {"name": "Loading", "rect": {}}, {"name": "Success", "rect": {}}, {"name": "Fail", "rect": {}},
      {"name": "Close", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"}]},
      {"name": "Ok", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"}]},
      {"name": "Message", "rect": {}, "components": [{"type": "Text"}]}]}]}
]})";

// The asset wraps a single "object", unlike the scene's "objects" list. Its two records give the
// calendar two cells, and the 50 of day 0 is the amount the claim below must pay.
constexpr const char* kDailyAsset = R"({"object": {"name": "DailyReward", "components": [
  {"type": "KAVDailyRewardDataSystem", "dayTime": 3600, "DailyRewardsDatas": [
    {"Day": 0, "RewardName": "Gems", "Amount": 50}, {"Day": 1, "RewardName": "Pile", "Amount": 20}]}]}})";

// Writes the scene and the asset to disk, loads them as a game would, then drives the wheel, the
// calendar and the toast in turn through their own buttons. The three parts share one world and
// one diamond balance, so what the wheel pays is already in the balance when the calendar is
// checked.
TEST(EngagementContent, LoadsFromASceneAndRuns) {
  RegisterKavComponents();
  // The process id keeps test processes running at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("tapfield-engage-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Scenes");
  fs::create_directories(dir / "Data");
  // The stream is a temporary, closed at the end of the statement, so the text is fully on disk
  // before LoadScene reads it.
  std::ofstream(dir / "Scenes" / "Engage.json") << kScene;
  std::ofstream(dir / "Data" / "DailyReward.json") << kDailyAsset;
  CapturingLogSink log;
  ScopedLogSink scope{&log};
  MemoryPreferenceStore prefs;
  {
    // The world lives in its own block: it is gone before its content directory is removed, and
    // the store it points to outlives it.
    World world{WorldConfig{.prefs = &prefs, .contentDir = dir}};
    std::vector<std::string> errors;
    ASSERT_TRUE(world.LoadScene("Engage", &errors)) << (errors.empty() ? "" : errors.front());
    world.RunFrame(1.0 / 60);
    // Looks at what was logged by loading and by the first frame; lines below Error level do not
    // fail the test.
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.message;

    auto* wheel = world.FindObjectOfType<KAVUIManagerV2::KAVPickerWheelPopUp>();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(KAVLuckyWheelManager::Instance(world)->timeIntervalCountDown, 60);
    EXPECT_EQ(wheel->freeSpinText->text, "Spin");
    wheel->GenerateWheel();
    ASSERT_EQ(wheel->PickerWheelItemList.size(), 3u);
    // Index 1 is the Coin record, so the amounts reached the slots in list order.
    EXPECT_EQ(wheel->PickerWheelItemList[1]->AmountText->text, "7");
    // The free-spin button spins.
    wheel->buttonFreeSpin->GetComponent<Button>()->onClick.Invoke();
    // 200 frames are about 3.3 s, well past the 0.5 s RotateTime. About as much can have run off
    // the 60 s countdown, which is why it is only required to be above 50.
    for (int i = 0; i < 200; ++i) world.RunFrame(1.0 / 60);
    EXPECT_EQ(KAVLuckyWheelManager::Instance(world)->SpiningStatus.Get(), KAVLuckyWheelManager::SpinStatus::DONE);
    EXPECT_GT(KAVLuckyWheelManager::Instance(world)->countDown.Get(), 50);  // of the scene's 60
    // A lower bound, because the slices pay different amounts: 5, 7 or 9.
    EXPECT_GT(KAVGameDataManager::Instance(world)->DiamondLiveData.Get(), 10);

    auto* calendar = world.FindObjectOfType<KAVUIManagerV2::KAVDailyRewardPopUp>();
    ASSERT_NE(calendar, nullptr);
    calendar->InitIfNeed();
    ASSERT_EQ(calendar->DailyItems.size(), 2u);
    // Gaining focus is what counts the day. It has to come before UpdateUI, or the first cell
    // would still be locked.
    world.SetApplicationFocus(true);
    calendar->UpdateUI();
    // The cells are copies of the scene's Cell, which carries a KAVDefaultDailyItem, so the
    // downcast holds.
    auto* first = static_cast<KAVDefaultDailyItem*>(calendar->DailyItems[0].get());
    EXPECT_EQ(first->titleTexts[0]->text, "DAY 0");
    ASSERT_TRUE(first->activeDaily->activeSelf());
    world.RunFrame(1.0 / 60);  // the cell's Start binds its claim button
    // Read just before the claim, since the balance depends on where the wheel stopped.
    const int64_t before = KAVGameDataManager::Instance(world)->DiamondLiveData.Get();
    first->claimButton->onClick.Invoke();
    EXPECT_EQ(KAVGameDataManager::Instance(world)->DiamondLiveData.Get(), before + 50);
    // The cell changes state within the click itself; no frame runs in between.
    EXPECT_TRUE(first->receviedDaily->activeSelf());

    auto* toast = KAVNotification::Instance(world);
    ASSERT_NE(toast, nullptr);
    toast->ShowNotification("Saved", 1);
    // The panel is inactive in the scene, so ShowNotification must have switched it on.
    EXPECT_TRUE(toast->Notification->activeSelf());
    toast->OkButton->onClick.Invoke();
    EXPECT_FALSE(toast->Notification->activeSelf());
  }
  fs::remove_all(dir);
}

}  // namespace
