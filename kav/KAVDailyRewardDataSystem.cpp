// The daily reward's records and its hand-out gate.
#include "kav/KAVDailyRewardDataSystem.h"

#include <optional>
#include <string>

#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"
#include "kav/KAVDate.h"

// Hands out numbered rewards using two stored preferences: the next number and the local time of
// the last hand-out. DayReward asks CheckReward whether enough time has passed, then writes both
// preferences before returning the number. Numbers start at 1, whereas GetRewardItem takes a list
// position starting at 0.
bool KAVDailyRewardDataSystem::CheckReward() {
  const int64_t now = KAVDate::NowLocalInterval();
  engine::PreferenceStore& prefs = world().prefs();
  int64_t stored = now;
  if (prefs.HasKey(kRewardClampDateTime)) {
    const std::string text = prefs.GetString(kRewardClampDateTime, "");
    if (std::optional<int64_t> t = KAVDate::ParseLocalDateTime(text))
      stored = *t;
    else
      engine::Log::Error(std::string("Stored \"") + kRewardClampDateTime + "\" holds \"" + text +
                         "\", which is not a local time like 2024-03-05T14:07:09; counting the last hand-out as now");
  }
  return now - stored >= dayTime;
}

int KAVDailyRewardDataSystem::DayReward() {
  engine::PreferenceStore& prefs = world().prefs();
  int n = prefs.GetInt(kDailyReward, 1);
  // Must be read before the new stamp is written below, which would bring the elapsed time back to
  // zero.
  const bool due = CheckReward();
  if (n < 1) {
    engine::Log::Error(std::string("Stored \"") + kDailyReward + "\" holds " + std::to_string(n) +
                       ", but reward numbers start at 1; using 1");
    n = 1;
  }
  // A first run has no stamp, so due is false under the default dayTime and n == 1 lets the first
  // reward through. With 7 records, handing out number 7 stores 8, and later calls return -1.
  if ((due || n == 1) && n <= static_cast<int>(DailyRewardsDatas.size())) {
    prefs.SetString(kRewardClampDateTime, KAVDate::LocalDateTimeString(KAVDate::NowLocalInterval()));
    prefs.SetInt(kDailyReward, n + 1);
    return n;
  }
  return -1;
}

const KAVDailyRewardDataSystem::DailyRewardItemData* KAVDailyRewardDataSystem::GetRewardItem(int day) {
  if (hashtable.empty())
    for (const DailyRewardItemData& d : DailyRewardsDatas) hashtable.emplace(d.Day, d);
  if (day < 0 || day >= static_cast<int>(DailyRewardsDatas.size())) {
    engine::Log::Error("KAVDailyRewardDataSystem: there is no reward at position " + std::to_string(day) + " of " +
                       std::to_string(DailyRewardsDatas.size()));
    return nullptr;
  }
  return &DailyRewardsDatas[static_cast<size_t>(day)];
}
