// Text for the numbers the game shows: money counters, countdowns and progress percentages.
// Everything here is pure formatting; nothing is cached between calls.
#pragma once

#include <cstdint>
#include <string>

class KAVNumber {
 public:
  // Amounts below 1000 as plain digits; larger ones scaled to K, M or B with at most two
  // decimals (ties to even). B is the largest unit, so a trillion reads "1000B".
  // The decimal point follows the current C locale.
  static std::string FormatMoney(int64_t moneyCount);

  // Seconds as "minutes:seconds", seconds padded to two digits; minutes never roll into hours.
  static std::string FormatTime(int time);

  // time as a whole percentage of maxTime, rounded half to even. A non-finite ratio
  // (maxTime 0) reads "0%".
  static std::string FormatPercent(float time, int maxTime);
};
