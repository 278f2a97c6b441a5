// The HUD's labels, meter, buttons and auto-click countdown.
#include "game/ZPTInGameView.h"

#include <charconv>
#include <cstring>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/ZPTAds.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTGameController.h"
#include "game/ZPTRequire.h"
#include "kav/KAVNumber.h"

namespace {
// "<prefix><value>" into a label without touching the heap once the label has grown.
template <class T>
void SetLabel(engine::Text* label, std::string_view prefix, T value) {
  if (!label) return;
  char buf[48];
  std::memcpy(buf, prefix.data(), prefix.size());
  // The buffer must hold prefix and digits together: the longest prefix here, "Auto Click: ",
  // takes 12 bytes and an int at most 11, well within 48, so the error code goes unread. No
  // terminator is written; the label gets its length from end. A longer prefix needs this sum done
  // again.
  auto [end, ec] = std::to_chars(buf + prefix.size(), buf + sizeof buf, value);
  label->SetText(std::string_view(buf, static_cast<size_t>(end - buf)));
}
}  // namespace

void ZPTInGameView::Fields(engine::FieldVisitor& v) {
  KAVView::Fields(v);
  v("txt_XClaim", txt_XClaim, engine::Required);
  v("img_XClaim", img_XClaim, engine::Required);
  v("txt_Score", txt_Score, engine::Required);
  v("txt_SPC", txt_SPC, engine::Required);
  v("txt_SPS", txt_SPS, engine::Required);
  v("txt_AutoClickTime", txt_AutoClickTime, engine::Required);
  v("btn_ClickPower", btn_ClickPower, engine::Required);
  v("btn_AutoClick", btn_AutoClick, engine::Required);
  v("btn_Skin", btn_Skin, engine::Required);
  v("btn_Setting", btn_Setting, engine::Required);
  v("group_AutoClick", group_AutoClick);
  v("autoClickBusyAlpha", autoClickBusyAlpha);
}

void ZPTInGameView::Init() {
  // Controller and data are looked up separately, so a missing one costs only its own labels and
  // the buttons below still work.
  if (auto* controller = game::RequireInstance<ZPTGameController>(this, "the HUD shows neither the multiplier nor the free boost")) {
    Listen(controller->callback_XClaim, engine::Bind(this, &ZPTInGameView::BindingXClaim));
    Listen(controller->callback_AutoClick10Seconds, engine::Bind(this, &ZPTInGameView::StartAutoClick));
  }
  if (auto* data = game::RequireInstance<ZPTDataConfig>(this, "the HUD shows neither score nor rates")) {
    Listen(data->ZPTSPC.Binding(engine::Bind(this, &ZPTInGameView::BindingSPC)));
    Listen(data->ZPTSPS.Binding(engine::Bind(this, &ZPTInGameView::BindingSPS)));
    Listen(data->ZPTScore.Binding(engine::Bind(this, &ZPTInGameView::BindingScore)));
  }
  // The buttons and the countdown label are used without a null test from here on, so the layout
  // must have set them before Init runs.
  Listen(btn_ClickPower->Callback_OnClick, engine::Bind(this, &ZPTInGameView::ButtonClickPower));
  Listen(btn_AutoClick->Callback_OnClick, engine::Bind(this, &ZPTInGameView::ButtonAutoClick));
  Listen(btn_Skin->Callback_OnClick, engine::Bind(this, &ZPTInGameView::ButtonSkin));
  Listen(btn_Setting->Callback_OnClick, engine::Bind(this, &ZPTInGameView::ButtonSetting));
  txt_AutoClickTime->gameObject()->SetActive(false);
}

void ZPTInGameView::Update() {
  if (!img_XClaim) return;
  // Polled because the controller's events carry the multiplier and the boosts, not the meter,
  // which drains every frame. Without a controller the bar keeps its last fill.
  if (ZPTGameController* controller = ZPTGameController::Instance(world())) img_XClaim->fillAmount = controller->currentSpeed;
}

void ZPTInGameView::BindingXClaim(int xClaim) { SetLabel(txt_XClaim.get(), "x", xClaim); }

void ZPTInGameView::BindingScore(double score) {
  // Below 2^63 the text fits the string's inline storage, so this stays off the heap.
  if (txt_Score) txt_Score->SetText(KAVNumber::FormatMoneyValue(score));
}

void ZPTInGameView::BindingSPC(int spc) { SetLabel(txt_SPC.get(), "SPC:+ ", spc); }
void ZPTInGameView::BindingSPS(int sps) { SetLabel(txt_SPS.get(), "SPS:+ ", sps); }

void ZPTInGameView::ButtonClickPower() {
  if (callback_ClickPower) callback_ClickPower();
}
void ZPTInGameView::ButtonSkin() {
  if (callback_Skin) callback_Skin();
}
void ZPTInGameView::ButtonSetting() {
  if (callback_Setting) callback_Setting();
}

void ZPTInGameView::ButtonAutoClick() {
  // This is the HUD's own flag, set while its countdown runs, so a press during the free boost
  // asks for no video either.
  if (isAutoClick) return;
  ZPTAds::ShowRewardedVideo(
      world(),
      [this] {
        if (callback_AutoClick) callback_AutoClick();
      },
      [] { engine::Log::Info("Show rewarded video failed"); }, "AutoClick");
  engine::Log::Info("Show rewarded video success");
}

// For the free boost the controller raises its event before its first wait, so both routines start
// together.
void ZPTInGameView::StartAutoClick(float seconds) { StartRoutine(AutoClick30Seconds(seconds)); }

void ZPTInGameView::ShowAutoClickTime() {
  // The cast cuts the fraction off: 9.85 reads as 9, and a last step that lands on -0.05 still
  // reads as 0.
  SetLabel(txt_AutoClickTime.get(), "Auto Click: ", static_cast<int>(autoClickTime));
}

void ZPTInGameView::SetAutoClick(bool busy) {
  isAutoClick = busy;
  // The group only changes the look; without one the flag alone still blocks the button.
  if (group_AutoClick) group_AutoClick->alpha = busy ? autoClickBusyAlpha : 1;
}

engine::Routine ZPTInGameView::AutoClick30Seconds(float seconds) {
  SetAutoClick(true);
  autoClickTime = seconds;
  // Written before the label appears, which otherwise would still hold the 0 of the previous
  // countdown.
  ShowAutoClickTime();
  txt_AutoClickTime->gameObject()->SetActive(true);
  for (;;) {
    co_await waitInterval;
    // Takes off a fixed step, not the measured time, so timeInterval must equal waitInterval. The
    // controller's boosts step by the same 0.15: from 10, step 66 leaves about 0.1 and step 67
    // ends the countdown, matching the free boost's 67 taps.
    autoClickTime -= timeInterval;
    ShowAutoClickTime();
    if (autoClickTime <= 0) {
      txt_AutoClickTime->gameObject()->SetActive(false);
      // Drops the overshoot below zero, so AutoClickTime() reads 0 between countdowns.
      autoClickTime = 0;
      SetAutoClick(false);
      co_return;
    }
  }
}
