// Text for the numbers the game shows: money counters, countdowns and progress percentages.
// Everything here is pure formatting; nothing is cached between calls.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

class KAVNumber {
 public:
  // Amounts below 1000 as plain digits; larger ones scaled to K, M or B with at most two
  // decimals (ties to even). B is the largest unit, so a trillion reads "1000B".
  // The decimal point follows the current C locale.
  static std::string FormatMoney(int64_t moneyCount);
  // The same for any double amount (a score): within the 64-bit range as its whole part;
  // beyond it from the double's exact digits, so 1e19 reads "10000000000B"; non-finite values
  // as FormatGeneral writes them.
  static std::string FormatMoneyValue(double money);

  // Seconds as "minutes:seconds", seconds padded to two digits; minutes never roll into hours.
  // A negative count (a countdown that overshot) reads "0:00".
  static std::string FormatTime(int time);

  // The general decimal text of a double: the shortest digits that read back as the same
  // value, written plainly ("100000", "0.1", "-7") while the decimal exponent lies in -4..14,
  // else in exponent form ("1E+15", "1.2345E-06"); "NaN", "Infinity", "-Infinity" otherwise.
  // Locale independent, so stored text reads back anywhere. FormatGeneralTo writes into
  // [first, last) without touching the heap (32 bytes always suffice); on overflow it returns
  // ec == errc::value_too_large.
  static std::string FormatGeneral(double value);
  static std::to_chars_result FormatGeneralTo(char* first, char* last, double value);

  // time as a whole percentage of maxTime, rounded half to even. A non-finite ratio
  // (maxTime 0) reads "0%".
  static std::string FormatPercent(float time, int maxTime);
};
