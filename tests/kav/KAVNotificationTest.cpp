// The toast panel: its three stages, the buttons that close it, and one panel per world.
#include "kav/KAVNotification.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Builds a toast by hand, with the component on a root object and the graphics, buttons and text
// under a separate panel. Tests call ShowNotification with a stage number or invoke a button's
// click, then compare the visibility of six objects as one string of digits. The component sits
// outside the panel, so it stays active while the panel is hidden. One toast serves a whole test,
// so each call also has to undo what the stage before it showed.
class KAVNotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* root = world.CreateGameObject("Toast", nullptr, true);
    toast = root->AddComponent<KAVNotification>();
    GameObject* panel = world.CreateGameObject("Panel", root->transform(), true);
    toast->Notification = panel;
    toast->Loading = world.CreateGameObject("Loading", panel->transform(), true);
    toast->Success = world.CreateGameObject("Success", panel->transform(), true);
    toast->Fail = world.CreateGameObject("Fail", panel->transform(), true);
    toast->CloseButton = world.CreateGameObject("Close", panel->transform(), true)->AddComponent<Button>();
    toast->OkButton = world.CreateGameObject("Ok", panel->transform(), true)->AddComponent<Button>();
    toast->messageText = world.CreateGameObject("Message", panel->transform(), true)->AddComponent<Text>();
    panel->SetActive(false);
    // The fields were filled after AddComponent, so this first frame starts the component with its
    // buttons and panel in place.
    world.RunFrame(1.0 / 60);
  }
  // Panel, loading, success, fail, close, OK: 1 shown, 0 hidden.
  std::string Shown() const {
    // activeSelf reads an object's own flag, not whether its parents are shown, so the stage can
    // still be read while the panel is hidden.
    std::string s;
    for (GameObject* g : {toast->Notification.get(), toast->Loading.get(), toast->Success.get(), toast->Fail.get(),
                          toast->CloseButton->gameObject(), toast->OkButton->gameObject()})
      s += g->activeSelf() ? '1' : '0';
    return s;
  }

  MemoryPreferenceStore prefs;
  World world{WorldConfig{&prefs}};
  KAVNotification* toast = nullptr;
};

TEST_F(KAVNotificationTest, StagesShowTheirGraphicAndTheOkButtonForAnOutcome) {
  EXPECT_EQ(KAVNotification::Instance(world), toast);
  struct Case {
    int step;
    const char* shown;
  };
  // Stage 0 shows loading and the close button, 1 success and 2 fail, both with OK as well. Other
  // numbers, such as 7 and -1, show the panel with just the close button. Going from 2 to 1 checks
  // that the fail graphic is switched off again.
  for (Case c : {Case{0, "110010"}, Case{2, "100111"}, Case{1, "101011"}, Case{7, "100010"}, Case{-1, "100010"}}) {
    SCOPED_TRACE(c.step);
    const std::string message = "step " + std::to_string(c.step);
    toast->ShowNotification(message, c.step);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(toast->messageText->text, message);
  }
}

TEST_F(KAVNotificationTest, OkAndCloseHideThePanelAndLeaveTheStage) {
  toast->ShowNotification("Saving", 0);
  toast->ShowNotification("Saved", 1);
  toast->OkButton->onClick.Invoke();
  // Only the first digit has dropped from 101011: the panel is hidden, while success and both
  // buttons keep their own flags.
  EXPECT_EQ(Shown(), "001011");
  toast->ShowNotification("Failed", 2);
  toast->CloseButton->onClick.Invoke();
  EXPECT_EQ(Shown(), "000111");
  EXPECT_EQ(toast->messageText->text, "Failed");
}

TEST_F(KAVNotificationTest, ASecondPanelDestroysItself) {
  // This one gets no panel, buttons or text. It must be gone after one frame, with the first toast
  // still the instance.
  world.CreateGameObject("Another")->AddComponent<KAVNotification>();
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(world.Find("Another"), nullptr);
  EXPECT_EQ(KAVNotification::Instance(world), toast);
}

}  // namespace
