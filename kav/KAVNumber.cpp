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

// whole + remainder / divisor in two decimals at most, then the suffix; remainder < divisor <=
// 10^9. `whole` is decimal digits, so that amounts past 64 bits scale the same way.
std::string Scaled(std::string whole, int64_t remainder, int64_t divisor, const char* suffix) {
  // remainder < 10^9, so scaling it by 100 cannot overflow.
  const int64_t scaled = remainder * 100;
  int64_t hundredths = scaled / divisor;
  const int64_t leftover = scaled % divisor;

  if (leftover == 0) {
    // Exact in two decimals: show only the digits it needs.
    if (hundredths == 0) return whole + suffix;
    if (hundredths % 10 == 0) return whole + DecimalPoint() + std::to_string(hundredths / 10) + suffix;
    return whole + DecimalPoint() + TwoDigits(hundredths) + suffix;
  }

  // Half-to-even on the third decimal onwards; leftover < divisor <= 10^9, so doubling is safe.
  const int64_t twice = leftover * 2;
  if (twice > divisor || (twice == divisor && hundredths % 2 == 1)) ++hundredths;
  if (hundredths == 100) {
    // Stays in the same unit on purpose: 999995 reads "1000.00K", not "1M".
    hundredths = 0;
    size_t i = whole.size();
    while (i > 0 && whole[i - 1] == '9') whole[--i] = '0';
    if (i == 0)
      whole.insert(whole.begin(), '1');
    else
      ++whole[i - 1];
  }
  return whole + DecimalPoint() + TwoDigits(hundredths) + suffix;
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

  return Scaled(std::to_string(moneyCount / divisor), moneyCount % divisor, divisor, suffix);
}

std::string KAVNumber::FormatTime(int time) {
  // Truncating division would print "-1:-5" for -65; a negative countdown has simply run out.
  if (time < 0) time = 0;
  return std::to_string(time / 60) + ":" + TwoDigits(time % 60);
}

std::string KAVNumber::FormatMoneyValue(double money) {
  // Every double in [-2^63, 2^63) has a whole part an int64 holds.
  constexpr double kTwo63 = 9223372036854775808.0;
  if (money >= -kTwo63 && money < kTwo63) return FormatMoney(static_cast<int64_t>(money));
  if (!std::isfinite(money)) return FormatGeneral(money);
  // Past 2^53 every double is a whole number, so its fixed form is its exact digits (309 at
  // most). Negative amounts are written plainly, as FormatMoney does.
  char digits[330];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, money, std::chars_format::fixed, 0);
  if (ec != std::errc()) return FormatGeneral(money);
  std::string text(digits, end);
  if (money < 0) return text;
  // Billions: all but the last nine digits, which are the remainder.
  const size_t split = text.size() - 9;
  int64_t remainder = 0;
  std::from_chars(text.data() + split, text.data() + text.size(), remainder);
  text.resize(split);
  return Scaled(std::move(text), remainder, 1'000'000'000, "B");
}

std::to_chars_result KAVNumber::FormatGeneralTo(char* first, char* last, double value) {
  auto put = [&](std::string_view s) -> std::to_chars_result {
    if (static_cast<size_t>(last - first) < s.size()) return {last, std::errc::value_too_large};
    for (char c : s) *first++ = c;
    return {first, std::errc()};
  };
  if (std::isnan(value)) return put("NaN");
  if (std::isinf(value)) return put(value < 0 ? "-Infinity" : "Infinity");

  // The shortest round-trip digits, taken from the scientific form "d.ddde+XX".
  char sci[32];
  auto [end, ec] = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  if (ec != std::errc()) return {last, ec};
  std::string_view text(sci, static_cast<size_t>(end - sci));
  bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  size_t e = text.find('e');
  std::string_view mantissa = text.substr(0, e);
  int exponent = 0;
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  char digits[20];
  size_t count = 0;
  for (char c : mantissa)
    if (c != '.') digits[count++] = c;
  while (count > 1 && digits[count - 1] == '0') --count;

  char out[40];
  size_t n = 0;
  if (negative) out[n++] = '-';
  if (exponent >= 15 || exponent < -4) {
    out[n++] = digits[0];
    if (count > 1) {
      out[n++] = '.';
      for (size_t i = 1; i < count; ++i) out[n++] = digits[i];
    }
    out[n++] = 'E';
    out[n++] = exponent < 0 ? '-' : '+';
    int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) out[n++] = '0';
    auto r = std::to_chars(out + n, out + sizeof out, magnitude);
    n = static_cast<size_t>(r.ptr - out);
  } else if (exponent < 0) {
    out[n++] = '0';
    out[n++] = '.';
    for (int i = -1; i > exponent; --i) out[n++] = '0';
    for (size_t i = 0; i < count; ++i) out[n++] = digits[i];
  } else {
    // Digits before the point are the exponent + 1 leading ones, padded with zeros.
    size_t whole = static_cast<size_t>(exponent) + 1;
    for (size_t i = 0; i < whole; ++i) out[n++] = i < count ? digits[i] : '0';
    if (count > whole) {
      out[n++] = '.';
      for (size_t i = whole; i < count; ++i) out[n++] = digits[i];
    }
  }
  return put(std::string_view(out, n));
}

std::string KAVNumber::FormatGeneral(double value) {
  char buf[32];
  auto [end, ec] = FormatGeneralTo(buf, buf + sizeof buf, value);
  return std::string(buf, end);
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
