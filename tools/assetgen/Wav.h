// Encodes sample buffers as WAV files: 16-bit PCM, mono, 44100 Hz, the one format the game plays.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

inline constexpr int kSampleRate = 44100;

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples);

// Rounds samples in [-1, 1] to 16 bits; anything outside is clipped rather than wrapped.
std::vector<std::int16_t> ToPcm16(const std::vector<float>& samples);

}  // namespace assetgen
