// The one seedable random source for every draw the game makes (xoshiro128**).
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed) {
    uint64_t z = seed;
    for (auto& s : s_) {  // splitmix64 to spread the seed
      z += 0x9E3779B97F4A7C15ull;
      uint64_t x = z;
      x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
      x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
      s = static_cast<uint32_t>(x ^ (x >> 31));
    }
  }
  uint32_t Next() {
    uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
  }
  // Uniform in [0, 1).
  float Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
  // Uniform integer in [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    return min + static_cast<int>((static_cast<uint64_t>(Next()) * span) >> 32);
  }
  // Uniform float in [min, max].
  float Range(float min, float max) { return min + (max - min) * Value(); }

 private:
  static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
  uint32_t s_[4];
};

}  // namespace engine
