// The power screen's rows, back button and hold on the idle countdown.
#include "game/ZPTClickPowerView.h"

#include "engine/World.h"
#include "game/ZPTAds.h"
#include "game/ZPTPowerManagement.h"
#include "game/ZPTRequire.h"
#include "kav/KAVPoolingGameManager.h"

// Init fills the list with one pooled row per power, then connects the back button to
// callback_Back, which the canvas window sets. Init and SetContent use the references declared
// here without testing them, so they must be filled in before Init runs.
void ZPTClickPowerView::Fields(engine::FieldVisitor& v) {
  KAVView::Fields(v);
  v("contentParent", contentParent, engine::Required);
  v("powerButtonPrefab", powerButtonPrefab, engine::Required);
  v("btn_Back", btn_Back, engine::Required);
}

void ZPTClickPowerView::Init() {
  SetContent();
  Listen(btn_Back->Callback_OnClick, engine::Bind(this, &ZPTClickPowerView::BindingBack));
}

void ZPTClickPowerView::SetContent() {
  KAVPoolingGameManager* pool = game::RequireInstance<KAVPoolingGameManager>(this, "the power screen stays empty");
  ZPTPowerManagement* powers = game::RequireInstance<ZPTPowerManagement>(this, "the power screen stays empty");
  // Init still connects the back button after this return, so the player can leave an empty
  // screen.
  if (!pool || !powers) return;
  for (const ZPTPower& power : powers->ZPTPowers) {
    engine::GameObject* row = pool->GenerateObject(powerButtonPrefab->gameObject(), contentParent.get());
    // A power without a row is skipped, so an index into clickPowers need not match one into
    // ZPTPowers.
    if (!row) continue;
    auto* button = row->GetComponent<ZPTPowerButton>();
    button->Init(power);
    clickPowers.push_back(button);
  }
}

void ZPTClickPowerView::BindingBack() {
  // The view does not close itself here; the callback does that.
  if (callback_Back) callback_Back();
}

void ZPTClickPowerView::OnDestroy() {
  ZPTCoveringView::OnDestroy();
}
