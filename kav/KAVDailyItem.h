// A cell of the daily reward calendar: claimed, claimable or locked, from the two counters of
// the daily reward manager. Cells are claimed strictly in order, one per counted day.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

class KAVDailyItem : public engine::Component {
  ENGINE_COMPONENT(KAVDailyItem, engine::Component)

 public:
  // One reward of the calendar.
  struct DailyRewardItemData {
    int32_t Day = 0;  // from 0
    std::string RewardName;
    const engine::Sprite* Icon = nullptr;
    int32_t Amount = 0;  // diamonds

    void Fields(engine::FieldVisitor& v) {
      v("Day", Day);
      v("RewardName", RewardName);
      v("Icon", Icon);
      v("Amount", Amount);
    }
  };
  using ClaimedCallback = engine::Delegate<void(KAVDailyItem*)>;

  int32_t Day = 0;
  engine::Ref<engine::GameObject> inActiveDaily;  // shown while locked
  engine::Ref<engine::GameObject> activeDaily;    // shown while claimable
  engine::Ref<engine::GameObject> receviedDaily;  // shown once claimed
  // Run with the cell when its reward is claimed; may be absent.
  ClaimedCallback claimedCallback;

  // Refreshes the state.
  void OnEnable() override { UpdateUI(); }
  // Claimed when claimed >= Day; claimable when claimed == Day - 1 and open >= Day; else locked
  // (claimed and open being the manager's counters). Without a manager: an error line, and the
  // cell stays as it is.
  virtual void UpdateUI();
  // Takes a record and the claim action; the base cell does nothing.
  virtual void SetUp(const DailyRewardItemData& data, ClaimedCallback callback);

  void Fields(engine::FieldVisitor& v) override {
    v("Day", Day);
    v("inActiveDaily", inActiveDaily);
    v("activeDaily", activeDaily);
    v("receviedDaily", receviedDaily);
  }
};
