// The calendar cell that ships with the toolkit: "DAY n" titles, the reward's name and icon, and
// a claim button.
#pragma once

#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "kav/KAVDailyItem.h"

class KAVDefaultDailyItem : public KAVDailyItem {
  ENGINE_COMPONENT(KAVDefaultDailyItem, KAVDailyItem)

 public:
  std::vector<engine::Ref<engine::Text>> titleTexts;
  std::vector<engine::Ref<engine::Text>> itemTexts;
  std::vector<engine::Ref<engine::Image>> icons;
  // The button whose click claims (it sits in the claimable state's objects); may be unset
  // when the game calls ClaimedButtonClick itself.
  engine::Ref<engine::Button> claimButton;

  // Keeps the callback and the record's day; titles read "DAY <Day>", item texts the reward's
  // name, icons its icon.
  void SetUp(const DailyRewardItemData& data, ClaimedCallback callback) override;
  // Runs claimedCallback with this cell, if set.
  void ClaimedButtonClick();

  void Start() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override {
    KAVDailyItem::Fields(v);
    v("titleTexts", titleTexts);
    v("itemTexts", itemTexts);
    v("icons", icons);
    v("claimButton", claimButton);
  }
};
