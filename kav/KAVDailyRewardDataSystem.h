// The daily reward's data asset (a template whose root carries this component): the calendar's
// records, and a 24-hour gate that hands out reward numbers 1, 2, ... one per dayTime seconds.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "kav/KAVDailyItem.h"

class KAVDailyRewardDataSystem : public engine::Component {
  ENGINE_COMPONENT(KAVDailyRewardDataSystem, engine::Component)

 public:
  using DailyRewardItemData = KAVDailyItem::DailyRewardItemData;
  static constexpr const char* kDailyReward = "DailyReward";
  static constexpr const char* kRewardClampDateTime = "Reward_Clamp_DateTime";

  // In calendar order (Day 0, 1, ...).
  std::vector<DailyRewardItemData> DailyRewardsDatas;
  // Seconds between two hand-outs.
  int32_t dayTime = 86400;

  // The reward number to hand out now (from 1), or -1: the first is handed out at once, each
  // later one once dayTime seconds have passed since the last, none after the last record.
  // Stamps the hand-out time (local, ISO 8601) and moves the number on.
  int DayReward();
  // True once dayTime seconds have passed since the stamped hand-out time. No stamp counts as
  // now; a stamp that is no ISO 8601 local time counts as now too, with an error line.
  bool CheckReward();
  // The record at list position `day`, or null (an error line) outside the list. Builds the
  // Day-to-record table on first use.
  const DailyRewardItemData* GetRewardItem(int day);

  void Fields(engine::FieldVisitor& v) override {
    v("DailyRewardsDatas", DailyRewardsDatas);
    v("dayTime", dayTime);
  }

 private:
  std::unordered_map<int32_t, DailyRewardItemData> hashtable;
};
