// The interlude screen between stretches of play: native ads from the slot in its layout, and a
// close button that appears only after a countdown from 5 to 0 has run (6 seconds).
#pragma once

#include "engine/Delegate.h"
#include "engine/Routine.h"
#include "engine/ui/Text.h"
#include "kav/KAVButton.h"
#include "game/ZPTCoveringView.h"

class ZPTNativeAdsView : public ZPTCoveringView {
  ENGINE_COMPONENT(ZPTNativeAdsView, ZPTCoveringView)

 public:
  engine::Ref<engine::Text> text_CountDown;
  engine::Ref<KAVButton> btn_Close;
  engine::Delegate<void()> callback_Back;  // set by the canvas window; run by the close button

  void Init() override;
  using KAVView::Back;
  void Back() override { KAVView::Back(); }
  void Fields(engine::FieldVisitor& v) override {
    KAVView::Fields(v);
    v("text_CountDown", text_CountDown, engine::Required);
    v("btn_Close", btn_Close, engine::Required);
  }

 protected:
  using KAVView::Hide;
  // The view's show (which holds the idle countdown off), "5" on the countdown, the countdown
  // starts.
  void Show() override;

 private:
  void BindingClose() {
    if (callback_Back) callback_Back();
  }
  engine::Routine CountDown();
  void ShowCount(int count);
  const engine::WaitSeconds waitSecond{1.0f};
};
