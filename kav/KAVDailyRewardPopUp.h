// The daily reward popup: one cell per record of the data asset, cloned from a template cell;
// claiming a cell adds its diamonds and counts the claim.
#pragma once

#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "kav/KAVDailyItem.h"
#include "kav/KAVDailyRewardDataSystem.h"
#include "kav/KAVView.h"

namespace KAVUIManagerV2 {

class KAVDailyRewardPopUp : public KAVView {
  ENGINE_COMPONENT(KAVDailyRewardPopUp, KAVView)

 public:
  // The cells made by Init, in record order.
  std::vector<engine::Ref<KAVDailyItem>> DailyItems;
  // The data asset.
  engine::Ref<KAVDailyRewardDataSystem> DailyRewardDataSystem;
  // An object carrying a KAVDailyItem; copies go beside it, under its parent.
  engine::Ref<engine::GameObject> templateCell;

  // Shows itself.
  void Awake() override { Show(); }
  // Makes a cell per record, set up with that record and its claim, then activated.
  void Init() override;
  // Every cell refreshes its state.
  void UpdateUI();
  void Fields(engine::FieldVisitor& v) override;

 protected:
  // Refreshes the cells, then the view's show.
  void Show() override;

 private:
  // Adds `amount` diamonds (set, then one notification) and counts one more claim; with a
  // manager missing, an error line and nothing changes.
  void Claim(int32_t amount);
};

}  // namespace KAVUIManagerV2
