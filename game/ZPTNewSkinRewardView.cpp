// The new-skin offer's buttons and its hold on the idle countdown.
#include "game/ZPTNewSkinRewardView.h"

#include "engine/World.h"

void ZPTNewSkinRewardView::Init() {
  Listen(btn_Back->Callback_OnClick, engine::Bind(this, &ZPTNewSkinRewardView::BindingBack));
  Listen(btn_Claim->Callback_OnClick, engine::Bind(this, &ZPTNewSkinRewardView::ButtonClaim));
}

void ZPTNewSkinRewardView::OnDestroy() {
  idleHold.Release();
  KAVView::OnDestroy();
}

void ZPTNewSkinRewardView::Show() {
  KAVView::Show();
  idleHold = ads::IdleHolds::Of(world()).Take("ZPTNewSkinRewardView");
}

void ZPTNewSkinRewardView::Hide() {
  idleHold.Release();
  KAVView::Hide();
}
