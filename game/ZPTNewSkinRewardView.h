// The offer of the last skin for a rewarded video: it only reports its two buttons; the canvas
// window runs the video and grants the skin. Like every screen over the HUD it holds the idle
// countdown off while shown, so an idle player is not offered the skin again on top of it.
#pragma once

#include "engine/Delegate.h"
#include "kav/KAVButton.h"
#include "game/ZPTCoveringView.h"

class ZPTNewSkinRewardView : public ZPTCoveringView {
  ENGINE_COMPONENT(ZPTNewSkinRewardView, ZPTCoveringView)

 public:
  engine::Ref<KAVButton> btn_Back;
  engine::Ref<KAVButton> btn_Claim;
  engine::Delegate<void()> callback_Back;   // set by the canvas window
  engine::Delegate<void()> callback_Claim;  // set by the canvas window

  void Init() override;
  using KAVView::Back;
  void Back() override { KAVView::Back(); }
  void Fields(engine::FieldVisitor& v) override {
    KAVView::Fields(v);
    v("btn_Back", btn_Back, engine::Required);
    v("btn_Claim", btn_Claim, engine::Required);
  }

 private:
  void BindingBack() {
    if (callback_Back) callback_Back();
  }
  void ButtonClaim() {
    if (callback_Claim) callback_Claim();
  }
};
