// Integer sums that stop at the end of their type instead of wrapping: a counter or a currency a
// player can push to its limit stays at the limit, and a sum near it is never undefined.
#pragma once

#include <limits>
#include <type_traits>

namespace engine {

// a + b, held at T's minimum or maximum when the exact sum lies beyond it.
template <class T>
constexpr T SaturatingAdd(T a, T b) {
  static_assert(std::is_integral_v<T> && std::is_signed_v<T>, "a signed integer sum");
  T sum{};
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

// a - b, held likewise.
template <class T>
constexpr T SaturatingSub(T a, T b) {
  static_assert(std::is_integral_v<T> && std::is_signed_v<T>, "a signed integer difference");
  T difference{};
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

}  // namespace engine
