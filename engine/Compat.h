// What the web toolchain's C++ library (emscripten's libc++ 13) lacks of C++20, supplied under
// the standard names so that the sources read the same for every compiler: floating-point
// to_chars/from_chars (fmt's shortest round trip and fast_float's parser, which give the same
// characters and values as libstdc++), std::format over fmt, std::bit_cast, and <coroutine>
// over <experimental/coroutine> (through engine/compat/coroutine). The web build includes this
// header in every source; with a library that has all of it, it adds nothing.
#pragma once

#if defined(__cplusplus) && defined(__EMSCRIPTEN__)
#include <version>
#endif
#if defined(__cplusplus) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

#include <charconv>
#include <cstdint>
#include <cstring>
#include <experimental/coroutine>
#include <string>
#include <system_error>
#include <type_traits>

#ifndef FMT_HEADER_ONLY
#define FMT_HEADER_ONLY
#endif
#include <fast_float/fast_float.h>
#include <fmt/format.h>

namespace std {

// --- <coroutine>: clang 14 finds the traits in std, so std names the experimental ones.
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;

// --- <bit>
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

// --- <charconv>, floating point (chars_format itself is there)

namespace tapfield_compat {

// Writes `s` to [first, last) or reports that it does not fit, as to_chars does.
inline to_chars_result Put(char* first, char* last, const char* s, size_t n) {
  if (static_cast<size_t>(last - first) < n) return {last, errc::value_too_large};
  std::memcpy(first, s, n);
  return {first + n, errc()};
}

// The shortest digits that read back as `value` (fmt's "{}", whatever form it picks) as a digit
// string without leading or trailing zeros and the decimal exponent of its first digit.
struct ShortestDigits {
  bool negative = false;
  char digits[40] = {};
  size_t count = 0;
  int exponent = 0;
};

template <class T>
bool Decompose(T value, ShortestDigits& d, char* special, size_t& specialLen) {
  char text[64];
  const auto r = fmt::format_to_n(text, sizeof text, "{}", value);
  const std::string_view s(text, r.size);
  size_t at = 0;
  d.negative = s[0] == '-';
  if (d.negative) at = 1;
  if (s[at] < '0' || s[at] > '9') {  // inf, nan
    std::memcpy(special, text, r.size);
    specialLen = r.size;
    return false;
  }
  const size_t e = s.find('e');
  const size_t mantissaEnd = e == std::string_view::npos ? s.size() : e;
  int exponent = 0;
  if (e != std::string_view::npos) std::from_chars(text + e + (s[e + 1] == '+' ? 2 : 1), text + r.size, exponent);
  int point = -1, seen = 0;
  bool leading = true;
  for (size_t i = at; i < mantissaEnd; ++i) {
    if (s[i] == '.') {
      point = seen;
      continue;
    }
    ++seen;
    if (leading && s[i] == '0') {
      d.exponent = 0;
      continue;
    }
    if (leading) {
      leading = false;
      // The first significant digit: its place counts from the digits before the point.
      d.exponent = -seen;
    }
    d.digits[d.count++] = s[i];
  }
  if (point < 0) point = seen;
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  if (d.count == 0) {
    d.digits[d.count++] = '0';
    d.exponent = 0;
  } else {
    d.exponent += point + exponent;
  }
  return true;
}

// "d.ddde+XX" (two exponent digits at least) from the digits; `precision` < 0 keeps them all,
// otherwise pads with zeros to that many after the point.
inline size_t Scientific(const ShortestDigits& d, char* out) {
  size_t n = 0;
  if (d.negative) out[n++] = '-';
  out[n++] = d.digits[0];
  if (d.count > 1) {
    out[n++] = '.';
    for (size_t i = 1; i < d.count; ++i) out[n++] = d.digits[i];
  }
  out[n++] = 'e';
  int x = d.exponent;
  out[n++] = x < 0 ? '-' : '+';
  if (x < 0) x = -x;
  char exp[8];
  int ne = 0;
  do exp[ne++] = static_cast<char>('0' + x % 10), x /= 10;
  while (x > 0);
  if (ne < 2) exp[ne++] = '0';
  while (ne > 0) out[n++] = exp[--ne];
  return n;
}

// Fixed notation from the digits; an integer longer than its digits is written exactly, as the
// value it holds (libstdc++ does so), not padded with zeros.
template <class T>
size_t Fixed(const ShortestDigits& d, T value, char* out) {
  if (d.exponent >= 0 && static_cast<size_t>(d.exponent) + 1 > d.count)
    return fmt::format_to_n(out, 400, "{:.0f}", value).size;
  size_t n = 0;
  if (d.negative) out[n++] = '-';
  if (d.exponent >= 0) {
    const size_t whole = static_cast<size_t>(d.exponent) + 1;
    for (size_t i = 0; i < whole; ++i) out[n++] = i < d.count ? d.digits[i] : '0';
    if (d.count > whole) {
      out[n++] = '.';
      for (size_t i = whole; i < d.count; ++i) out[n++] = d.digits[i];
    }
  } else {
    out[n++] = '0';
    out[n++] = '.';
    for (int i = 0; i < -d.exponent - 1; ++i) out[n++] = '0';
    for (size_t i = 0; i < d.count; ++i) out[n++] = d.digits[i];
  }
  return n;
}

enum class ShortestForm { Plain, Scientific, Fixed, General };

// The shortest round-trip digits in the form asked: plain chooses fixed or scientific, the one
// with fewer characters (fixed on a tie); general chooses as libstdc++ does, as printf's %g with
// its default precision would (scientific below 1e-4 and from 1e6 on).
template <class T>
to_chars_result Shortest(char* first, char* last, T value, ShortestForm form = ShortestForm::Plain) {
  ShortestDigits d;
  char special[64];
  size_t specialLen = 0;
  if (!Decompose(value, d, special, specialLen)) return Put(first, last, special, specialLen);
  char sci[64], fixed[400];
  switch (form) {
    case ShortestForm::Scientific:
      return Put(first, last, sci, Scientific(d, sci));
    case ShortestForm::Fixed:
      return Put(first, last, fixed, Fixed(d, value, fixed));
    case ShortestForm::General:
      if (d.exponent < -4 || d.exponent >= 6) return Put(first, last, sci, Scientific(d, sci));
      return Put(first, last, fixed, Fixed(d, value, fixed));
    case ShortestForm::Plain:
      break;
  }
  const size_t ns = Scientific(d, sci), nf = Fixed(d, value, fixed);
  if (nf <= ns) return Put(first, last, fixed, nf);
  return Put(first, last, sci, ns);
}

// The shortest hexadecimal form as libstdc++ writes it: "1.8p+0" (no "0x"), subnormals as
// "0.xxxp-1022" (-126 for float), the mantissa's trailing zeros dropped.
template <class T>
to_chars_result Hex(char* first, char* last, T value) {
  constexpr bool isDouble = sizeof(T) == 8;
  constexpr int mantissaBits = isDouble ? 52 : 23, bias = isDouble ? 1023 : 127;
  uint64_t bits = 0;
  if constexpr (isDouble) {
    std::memcpy(&bits, &value, 8);
  } else {
    uint32_t b;
    std::memcpy(&b, &value, 4);
    bits = b;
  }
  const bool negative = (bits >> (isDouble ? 63 : 31)) & 1;
  const int biased = static_cast<int>((bits >> mantissaBits) & (isDouble ? 0x7ff : 0xff));
  uint64_t mantissa = bits & ((uint64_t{1} << mantissaBits) - 1);
  char out[64];
  size_t n = 0;
  if (negative) out[n++] = '-';
  if (biased == (isDouble ? 0x7ff : 0xff)) {
    const char* word = mantissa ? "nan" : "inf";
    std::memcpy(out + n, word, 3);
    return Put(first, last, out, n + 3);
  }
  int exponent;
  if (biased == 0) {
    out[n++] = '0';
    exponent = mantissa ? 1 - bias : 0;
  } else {
    out[n++] = '1';
    exponent = biased - bias;
  }
  // A whole number of hex digits: float's 23 bits move up one.
  int digits = isDouble ? 13 : 6;
  if (!isDouble) mantissa <<= 1;
  while (digits > 0 && (mantissa & 0xf) == 0 && mantissa != 0) mantissa >>= 4, --digits;
  if (mantissa != 0) {
    out[n++] = '.';
    for (int i = digits - 1; i >= 0; --i) out[n++] = "0123456789abcdef"[(mantissa >> (4 * i)) & 0xf];
  }
  out[n++] = 'p';
  out[n++] = exponent < 0 ? '-' : '+';
  const auto r = std::to_chars(out + n, out + sizeof out, exponent < 0 ? -exponent : exponent);
  return Put(first, last, out, static_cast<size_t>(r.ptr - out));
}

template <class T>
to_chars_result Formatted(char* first, char* last, T value, chars_format format, int precision) {
  char buf[400];
  fmt::format_to_n_result<char*> r{};
  switch (format) {
    case chars_format::scientific:
      if (precision < 0) return Shortest(first, last, value, ShortestForm::Scientific);
      r = fmt::format_to_n(buf, sizeof buf, "{:.{}e}", value, precision);
      break;
    case chars_format::fixed:
      if (precision < 0) return Shortest(first, last, value, ShortestForm::Fixed);
      r = fmt::format_to_n(buf, sizeof buf, "{:.{}f}", value, precision);
      break;
    case chars_format::hex:
      if (precision < 0) return Hex(first, last, value);
      r = fmt::format_to_n(buf, sizeof buf, "{:.{}a}", value, precision);
      break;
    default:  // general
      if (precision < 0) return Shortest(first, last, value, ShortestForm::General);
      r = fmt::format_to_n(buf, sizeof buf, "{:.{}g}", value, precision);
      break;
  }
  if (r.size > sizeof buf) return {last, errc::value_too_large};
  if (format == chars_format::hex) {
    // printf's "0x" prefix is not part of to_chars' form.
    const size_t x = buf[0] == '-' ? 1 : 0;
    if (r.size >= x + 2 && buf[x] == '0' && buf[x + 1] == 'x') {
      std::memmove(buf + x, buf + x + 2, r.size - x - 2);
      return Put(first, last, buf, r.size - 2);
    }
  }
  return Put(first, last, buf, r.size);
}

template <class T>
from_chars_result Parse(const char* first, const char* last, T& value, chars_format format) {
  fast_float::chars_format f = fast_float::chars_format::general;
  if (format == chars_format::scientific) f = fast_float::chars_format::scientific;
  if (format == chars_format::fixed) f = fast_float::chars_format::fixed;
  T parsed;
  const auto r = fast_float::from_chars(first, last, parsed, f);
  if (r.ec != errc()) return {r.ptr, r.ec};
  // As libstdc++: a finite text whose value overflows is out of range and leaves `value` alone.
  if (__builtin_isinf(parsed)) {
    const char* p = first;
    if (p != r.ptr && *p == '-') ++p;
    if (p != r.ptr && (*p == 'i' || *p == 'I')) {
      value = parsed;
      return {r.ptr, errc()};
    }
    return {r.ptr, errc::result_out_of_range};
  }
  // And one that underflows to zero, from a mantissa that is not zero.
  if (parsed == 0) {
    for (const char* p = first; p != r.ptr && *p != 'e' && *p != 'E'; ++p)
      if (*p >= '1' && *p <= '9') return {r.ptr, errc::result_out_of_range};
  }
  value = parsed;
  return {r.ptr, errc()};
}


}  // namespace tapfield_compat

inline to_chars_result to_chars(char* first, char* last, float value) {
  return tapfield_compat::Shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return tapfield_compat::Shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
  return tapfield_compat::Formatted(first, last, value, format, -1);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
  return tapfield_compat::Formatted(first, last, value, format, -1);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format, int precision) {
  return tapfield_compat::Formatted(first, last, value, format, precision);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
  return tapfield_compat::Formatted(first, last, value, format, precision);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format format = chars_format::general) {
  return tapfield_compat::Parse(first, last, value, format);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format format = chars_format::general) {
  return tapfield_compat::Parse(first, last, value, format);
}

// --- <format>: the subset the sources use, over fmt.
using fmt::format;
using fmt::format_to;
using fmt::format_to_n;
using fmt::formatted_size;

}  // namespace std

#endif
