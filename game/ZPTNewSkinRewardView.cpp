// The new-skin offer's buttons.
#include "game/ZPTNewSkinRewardView.h"

#include "engine/World.h"

// Both buttons are used without a null check, so they must be assigned before this runs.
void ZPTNewSkinRewardView::Init() {
  Listen(btn_Back->Callback_OnClick, engine::Bind(this, &ZPTNewSkinRewardView::BindingBack));
  Listen(btn_Claim->Callback_OnClick, engine::Bind(this, &ZPTNewSkinRewardView::ButtonClaim));
}
