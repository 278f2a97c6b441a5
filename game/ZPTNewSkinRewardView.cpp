// The new-skin offer's buttons.
#include "game/ZPTNewSkinRewardView.h"

void ZPTNewSkinRewardView::Init() {
  btn_Back->Callback_OnClick += engine::Bind(this, &ZPTNewSkinRewardView::BindingBack);
  btn_Claim->Callback_OnClick += engine::Bind(this, &ZPTNewSkinRewardView::ButtonClaim);
}

void ZPTNewSkinRewardView::OnDestroy() {
  if (btn_Back) btn_Back->Callback_OnClick -= engine::Bind(this, &ZPTNewSkinRewardView::BindingBack);
  if (btn_Claim) btn_Claim->Callback_OnClick -= engine::Bind(this, &ZPTNewSkinRewardView::ButtonClaim);
  KAVView::OnDestroy();
}
