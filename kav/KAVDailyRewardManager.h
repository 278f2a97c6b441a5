// The daily reward's counters: the calendar days on which the game was in use and the rewards
// claimed, both in the preference store and both minus one (-1 before the first).
#pragma once

#include <string>

#include "kav/KAVMono.h"

class KAVDailyRewardManager : public KAVMono {
  ENGINE_COMPONENT(KAVDailyRewardManager, KAVMono)
  // The first manager created stays; a later one's object is destroyed.
  ENGINE_INSTANCE(FirstWinsDestroyLater)

 public:
  static constexpr const char* kOldDayOpenGame = "OldDayOpenGame";
  static constexpr const char* kOldDayOpenGameCount = "OldDayOpenGameCount";
  static constexpr const char* kOldDayOpenGameCountDailyClaimed = "OldDayOpenGameCountDailyClaimed";

  // Counted days minus one; -1 before the first.
  int OpenGameCount();
  void SaveDayOpenGameCount(int count);
  // Claimed rewards minus one; -1 before the first.
  int OpenGameCountDailyClaimed();
  void SaveDayOpenGameCountDailyClaimed(int count);
  // Deletes EVERY key of the preference store, not only these: all the game's progress goes.
  void ResetData();

  // Gaining or losing the focus on a calendar day not counted yet counts it.
  void OnApplicationFocus(bool hasFocus) override;

 private:
  // The local date, "yyyy-MM-dd".
  std::string TodayString();
  std::string OldDayOpenGame();
  void SaveDayOpenGame(const std::string& dayStr);
};
