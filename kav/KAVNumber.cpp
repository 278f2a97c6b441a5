// Number formatting for the HUD and shop. Money is scaled with integer arithmetic only, so
// the shown decimals are exactly what decimal rounding gives, not what a double happens to hold.
#include "kav/KAVNumber.h"

#include <charconv>
#include <clocale>
#include <cmath>

namespace {

std::string DecimalPoint() {
  // Read per call: the game may switch LC_NUMERIC after startup.
  const std::lconv* conv = std::localeconv();
  if (conv == nullptr || conv->decimal_point == nullptr || conv->decimal_point[0] == '\0') return ".";
  return conv->decimal_point;
}

std::string TwoDigits(int64_t value) {
  std::string text = std::to_string(value);
  return value >= 0 && value < 10 ? "0" + text : text;
}

}  // namespace

std::string KAVNumber::FormatMoney(int64_t moneyCount) {
  if (moneyCount < 1000) return std::to_string(moneyCount);

  int64_t divisor;
  const char* suffix;
  if (moneyCount < 1'000'000) {
    divisor = 1'000;
    suffix = "K";
  } else if (moneyCount < 1'000'000'000) {
    divisor = 1'000'000;
    suffix = "M";
  } else {
    divisor = 1'000'000'000;
    suffix = "B";
  }

  int64_t whole = moneyCount / divisor;
  // remainder < 10^9, so scaling it by 100 cannot overflow even for INT64_MAX.
  const int64_t scaled = moneyCount % divisor * 100;
  int64_t hundredths = scaled / divisor;
  const int64_t leftover = scaled % divisor;

  if (leftover == 0) {
    // Exact in two decimals: show only the digits it needs.
    if (hundredths == 0) return std::to_string(whole) + suffix;
    if (hundredths % 10 == 0) return std::to_string(whole) + DecimalPoint() + std::to_string(hundredths / 10) + suffix;
    return std::to_string(whole) + DecimalPoint() + TwoDigits(hundredths) + suffix;
  }

  // Half-to-even on the third decimal onwards; leftover < divisor <= 10^9, so doubling is safe.
  const int64_t twice = leftover * 2;
  if (twice > divisor || (twice == divisor && hundredths % 2 == 1)) ++hundredths;
  if (hundredths == 100) {
    // Stays in the same unit on purpose: 999995 reads "1000.00K", not "1M".
    hundredths = 0;
    ++whole;
  }
  return std::to_string(whole) + DecimalPoint() + TwoDigits(hundredths) + suffix;
}

std::string KAVNumber::FormatTime(int time) {
  // Negative input follows C++ truncating division (-65 -> "-1:-5"); callers clamp countdowns.
  return std::to_string(time / 60) + ":" + TwoDigits(time % 60);
}

std::string KAVNumber::FormatPercent(float time, int maxTime) {
  const float percent = std::nearbyint(time * 100 / maxTime);
  // maxTime 0 gives inf or nan; converting those to an integer is undefined, so pin them.
  if (!std::isfinite(percent)) return "0%";
  // Print the rounded float itself rather than casting: huge ratios would overflow an int.
  // Adding 0.0f turns -0 (from e.g. -0.4) into +0.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, percent + 0.0f, std::chars_format::fixed, 0);
  return std::string(buffer, result.ptr) + "%";
}
