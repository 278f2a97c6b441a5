// The heads-up display over the play area: score, score per click and per second, multiplier
// and speed meter, the buttons that open the other screens and trade a video for an auto-click,
// and the countdown of a running auto-click. Its buttons only report through callbacks.
#pragma once

#include "engine/Delegate.h"
#include "engine/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "kav/KAVButton.h"
#include "kav/KAVView.h"

class ZPTInGameView : public KAVView {
  ENGINE_COMPONENT(ZPTInGameView, KAVView)

 public:
  engine::Ref<engine::Text> txt_XClaim;
  engine::Ref<engine::Image> img_XClaim;  // the speed meter, drawn by fill fraction
  engine::Ref<engine::Text> txt_Score;
  engine::Ref<engine::Text> txt_SPC;
  engine::Ref<engine::Text> txt_SPS;
  engine::Ref<engine::Text> txt_AutoClickTime;  // hidden while no countdown runs
  engine::Ref<KAVButton> btn_ClickPower;
  engine::Ref<KAVButton> btn_AutoClick;
  engine::Ref<KAVButton> btn_Skin;
  engine::Ref<KAVButton> btn_Setting;
  // Optional: the auto-click button's group, faded to autoClickBusyAlpha while a countdown
  // runs, when pressing the button does nothing.
  engine::Ref<engine::CanvasGroup> group_AutoClick;
  float autoClickBusyAlpha = 0.4f;
  // Set by the canvas window; callback_AutoClick runs when the rewarded video completes.
  engine::Delegate<void()> callback_ClickPower;
  engine::Delegate<void()> callback_AutoClick;
  engine::Delegate<void()> callback_Skin;
  engine::Delegate<void()> callback_Setting;

  // Binds the labels to the game's values and the buttons to their handlers. The event
  // subscriptions end with the view; the value bindings are never undone, since the HUD lives
  // as long as the game.
  void Init() override;
  using KAVView::Back;
  void Back() override { KAVView::Back(); }
  // The meter follows the controller's speed every frame.
  void Update() override;
  void Fields(engine::FieldVisitor& v) override;

  void BindingXClaim(int xClaim);
  void BindingScore(double score);
  void BindingSPC(int spc);
  void BindingSPS(int sps);
  void ButtonClickPower();
  void ButtonAutoClick();
  void ButtonSkin();
  void ButtonSetting();
  // Starts AutoClick30Seconds(seconds) on this view (game seconds).
  void StartAutoClick(float seconds);
  // The countdown shown beside an auto-click: steps of 0.15 s until the time is used up.
  engine::Routine AutoClick30Seconds(float seconds);

  bool IsAutoClick() const { return isAutoClick; }
  float AutoClickTime() const { return autoClickTime; }

 protected:
  using KAVView::Hide;
  void Show() override { KAVView::Show(); }
  void Hide() override { KAVView::Hide(); }

 private:
  void ShowAutoClickTime();
  // isAutoClick = busy, and the button shows whether it can be used.
  void SetAutoClick(bool busy);
  bool isAutoClick = false;
  float autoClickTime = 0;
  const float timeInterval = 0.15f;
  const engine::WaitSeconds waitInterval{0.15f};
};
