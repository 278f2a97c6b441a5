// WAV encoding: a RIFF header, a 16-byte PCM fmt chunk and one data chunk, all little-endian.
#include "assetgen/Wav.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

// Emits the low byte first and drops bits above 16, so 0x1234 becomes 34 12.
void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

void PutTag(std::vector<std::uint8_t>& out, const char tag[4]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples) {
  constexpr std::uint32_t kChannels = 1, kBits = 16;
  constexpr std::uint32_t kBlockAlign = kChannels * kBits / 8;
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBlockAlign);

  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out the tag and size field before it: 4 bytes for WAVE, 24 for the fmt
  // chunk and 8 for the data header make 36.
  PutU32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, kChannels);
  PutU32(out, kSampleRate);
  // Bytes per second: 44100 * 2 = 88200.
  PutU32(out, kSampleRate * kBlockAlign);
  PutU16(out, kBlockAlign);
  PutU16(out, kBits);
  PutTag(out, "data");
  PutU32(out, dataBytes);
  // The cast keeps the two's complement bits, so -2 goes out as FE FF. Empty input leaves just the
  // 44-byte header.
  for (std::int16_t s : samples) PutU16(out, static_cast<std::uint16_t>(s));
  return out;
}

std::vector<std::int16_t> ToPcm16(const std::vector<float>& samples) {
  std::vector<std::int16_t> out(samples.size());
  std::transform(samples.begin(), samples.end(), out.begin(), [](float s) {
    const float clipped = std::clamp(s, -1.0f, 1.0f);
    // Scaling by 32767 keeps both ends in range: 1.0 gives 32767 and -1.0 gives -32767, never
    // -32768. Halves round away from zero, so 0.5 gives 16384.
    return static_cast<std::int16_t>(std::lround(clipped * 32767.0f));
  });
  return out;
}

}  // namespace assetgen
