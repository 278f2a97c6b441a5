// Day counting for the daily reward.
#include "kav/KAVDailyRewardManager.h"

#include "engine/PreferenceStore.h"
#include "engine/Saturating.h"
#include "engine/World.h"
#include "kav/KAVDate.h"

// Keeps the day and claim counters in the preference store, with no copy in memory, so each read
// sees the latest saved value. Focus events drive the day counter, while claims are saved through
// SaveDayOpenGameCountDailyClaimed.
int KAVDailyRewardManager::OpenGameCount() { return world().prefs().GetInt(kOldDayOpenGameCount, -1); }

void KAVDailyRewardManager::SaveDayOpenGameCount(int count) { world().prefs().SetInt(kOldDayOpenGameCount, count); }

int KAVDailyRewardManager::OpenGameCountDailyClaimed() {
  return world().prefs().GetInt(kOldDayOpenGameCountDailyClaimed, -1);
}

void KAVDailyRewardManager::SaveDayOpenGameCountDailyClaimed(int count) {
  world().prefs().SetInt(kOldDayOpenGameCountDailyClaimed, count);
}

// Both counters read -1 again afterwards, so the calendar starts over from Day 0.
void KAVDailyRewardManager::ResetData() { world().prefs().DeleteAll(); }

std::string KAVDailyRewardManager::TodayString() { return KAVDate::LocalDateString(); }

std::string KAVDailyRewardManager::OldDayOpenGame() { return world().prefs().GetString(kOldDayOpenGame, ""); }

void KAVDailyRewardManager::SaveDayOpenGame(const std::string& dayStr) { world().prefs().SetString(kOldDayOpenGame, dayStr); }

void KAVDailyRewardManager::OnApplicationFocus(bool) {
  // A later copy awaiting its destruction would count the same day a second time.
  if (Instance(world()) != this) return;
  const std::string today = TodayString();
  if (OldDayOpenGame() == today) return;
  SaveDayOpenGame(today);
  // Held at the largest count: a wrap to a negative count would lock every cell for good.
  SaveDayOpenGameCount(engine::SaturatingAdd(OpenGameCount(), 1));
}
