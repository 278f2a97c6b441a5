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

// The shortest round-trip form, choosing fixed or scientific as the standard does (the one with
// fewer characters, fixed on a tie), or always fixed. Both use the same shortest digits (fixed
// pads with zeros).
template <class T>
to_chars_result Shortest(char* first, char* last, T value, bool alwaysFixed = false) {
  char sci[64];
  const auto r = fmt::format_to_n(sci, sizeof sci, "{:e}", value);
  const size_t sciLen = r.size;
  const std::string_view s(sci, sciLen);
  const size_t e = s.find('e');
  if (e == std::string_view::npos) return Put(first, last, sci, sciLen);  // inf, nan
  // Split "-d.ddde+XX" into sign, digits and exponent.
  size_t at = 0;
  const bool negative = s[0] == '-';
  if (negative) at = 1;
  char digits[40];
  size_t nd = 0;
  for (size_t i = at; i < e; ++i)
    if (s[i] != '.') digits[nd++] = s[i];
  int exponent = 0;
  std::from_chars(sci + e + (s[e + 1] == '+' ? 2 : 1), sci + sciLen, exponent);
  char fixed[400];
  size_t n = 0;
  if (negative) fixed[n++] = '-';
  if (exponent >= 0) {
    const size_t whole = static_cast<size_t>(exponent) + 1;
    for (size_t i = 0; i < whole; ++i) fixed[n++] = i < nd ? digits[i] : '0';
    if (nd > whole) {
      fixed[n++] = '.';
      for (size_t i = whole; i < nd; ++i) fixed[n++] = digits[i];
    }
  } else {
    fixed[n++] = '0';
    fixed[n++] = '.';
    for (int i = 0; i < -exponent - 1; ++i) fixed[n++] = '0';
    for (size_t i = 0; i < nd; ++i) fixed[n++] = digits[i];
  }
  if (alwaysFixed || n <= sciLen) return Put(first, last, fixed, n);
  return Put(first, last, sci, sciLen);
}

template <class T>
to_chars_result Formatted(char* first, char* last, T value, chars_format format, int precision) {
  char buf[400];
  fmt::format_to_n_result<char*> r{};
  switch (format) {
    case chars_format::scientific:
      r = precision < 0 ? fmt::format_to_n(buf, sizeof buf, "{:e}", value)
                        : fmt::format_to_n(buf, sizeof buf, "{:.{}e}", value, precision);
      break;
    case chars_format::fixed:
      if (precision < 0) return Shortest(first, last, value, true);
      r = fmt::format_to_n(buf, sizeof buf, "{:.{}f}", value, precision);
      break;
    case chars_format::hex:
      r = precision < 0 ? fmt::format_to_n(buf, sizeof buf, "{:a}", value)
                        : fmt::format_to_n(buf, sizeof buf, "{:.{}a}", value, precision);
      break;
    default:  // general
      // Without a precision: the plain shortest form, which no caller here asks for otherwise.
      if (precision < 0) return Shortest(first, last, value);
      r = fmt::format_to_n(buf, sizeof buf, "{:.{}g}", value, precision);
      break;
  }
  if (r.size > sizeof buf) return {last, errc::value_too_large};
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
