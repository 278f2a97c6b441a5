// WAV and Ogg Vorbis decoding from memory.
#include "engine/AudioDecode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/Assets.h"

// Debian's stb ships the decoder as one header holding its implementation: this file is the one
// place that compiles it. Its own warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {

// 7.1 sound; more is no clip a game plays (and 65535 leaves a short data chunk no frames).
constexpr int kMaxWavChannels = 8;

// Turns encoded sound bytes into a clip's channel count, rate, length and interleaved 16-bit
// samples. DecodeAudio settles the format from the requested type or the leading bytes, then
// passes the data to DecodeVorbis or, wrapped in a string stream, to ReadWav, which can also be
// called alone to get just the format and length. Each decoder reports failure by returning false
// with a reason in `why`; the clip may already be partly written by then, so its contents count
// only after true.
uint32_t Le32(const unsigned char* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24); }
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool DecodeVorbis(std::string_view bytes, AudioClip& clip, std::string* why) {
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
    *why = "the Ogg Vorbis data is larger than 2 GiB";
    return false;
  }
  // The decoder works in memory of ours: some of its failures while reading the headers of a
  // damaged stream return without freeing what they took, which an arena of ours frees anyway.
  // The headers of a common stream need about 200 KiB; a stream that asks for more gets more,
  // up to a bound.
  constexpr size_t kFirstArena = 512u << 10, kLargestArena = 32u << 20;
  std::unique_ptr<char[]> arena;
  stb_vorbis* v = nullptr;
  int error = 0;
  for (size_t size = kFirstArena; !v && size <= kLargestArena; size *= 4) {
    arena.reset(new char[size]);  // left unset: the decoder writes before it reads
    stb_vorbis_alloc alloc{arena.get(), static_cast<int>(size)};
    v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                               &error, &alloc);
    if (error != VORBIS_outofmem) break;
  }
  if (!v) {
    *why = error == VORBIS_outofmem
               ? "the Ogg Vorbis stream's headers ask for more than " + std::to_string(kLargestArena >> 20) +
                     " MiB to decode"
               : "not an Ogg Vorbis stream (decoder error " + std::to_string(error) + ")";
    return false;
  }
  stb_vorbis_info info = stb_vorbis_get_info(v);
  if (info.channels < 1 || info.sample_rate < 1) {
    stb_vorbis_close(v);
    *why = "the Ogg Vorbis stream names no channels or no sample rate";
    return false;
  }
  clip.channels = info.channels;
  clip.sampleRate = static_cast<int>(info.sample_rate);
  clip.samples.clear();
  // Decoded a block at a time, so that a damaged stream stops where it breaks.
  std::vector<int16_t> block(4096 * static_cast<size_t>(info.channels));
  for (;;) {
    int frames = stb_vorbis_get_samples_short_interleaved(v, info.channels, block.data(), static_cast<int>(block.size()));
    if (frames <= 0) break;
    clip.samples.insert(clip.samples.end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(frames) * info.channels);
  }
  stb_vorbis_close(v);
  if (clip.samples.empty()) {
    *why = "the Ogg Vorbis stream holds no sound";
    return false;
  }
  clip.length = static_cast<double>(clip.samples.size() / static_cast<size_t>(clip.channels)) / clip.sampleRate;
  return true;
}

}  // namespace

bool ReadWav(std::istream& in, AudioClip* clip, bool samples, std::string* why) {
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
    *why = "not a WAV file";
    return false;
  }
  int bits = 0;
  bool haveFormat = false;
  unsigned char chunk[8];
  while (in.read(reinterpret_cast<char*>(chunk), 8)) {
    uint32_t size = Le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) break;
      if (Le16(fmt) != 1) {
        *why = "only PCM WAV files are supported";
        return false;
      }
      clip->channels = Le16(fmt + 2);
      clip->sampleRate = static_cast<int>(Le32(fmt + 4));
      bits = Le16(fmt + 14);
      haveFormat = true;
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat || bits != 16 || clip->channels < 1 || clip->sampleRate < 1) {
        *why = "expected 16-bit PCM with a format chunk before the data";
        return false;
      }
      if (clip->channels > kMaxWavChannels) {
        *why = "the WAV file has " + std::to_string(clip->channels) + " channels; 1 to " +
               std::to_string(kMaxWavChannels) + " are supported";
        return false;
      }
      size_t frames = size / (2u * static_cast<unsigned>(clip->channels));
      clip->length = static_cast<double>(frames) / clip->sampleRate;
      if (samples) {
        // Read a block at a time: the size is only what the header claims, and a file of a few
        // bytes that claims 4 GiB gets no more memory than the bytes it holds.
        const size_t want = frames * static_cast<size_t>(clip->channels);
        constexpr size_t kBlock = size_t{1} << 18;  // samples
        clip->samples.clear();
        while (clip->samples.size() < want) {
          const size_t at = clip->samples.size(), n = std::min(kBlock, want - at);
          clip->samples.resize(at + n);
          const auto bytes = static_cast<std::streamsize>(n * 2);
          in.read(reinterpret_cast<char*>(clip->samples.data() + at), bytes);
          if (in.gcount() != bytes) {
            *why = "the WAV data is cut short (" + std::to_string(at * 2 + static_cast<size_t>(in.gcount())) + " of " +
                   std::to_string(want * 2) + " bytes)";
            clip->samples.clear();
            clip->samples.shrink_to_fit();
            return false;
          }
        }
      }
      return true;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  *why = "the WAV file has no data chunk";
  return false;
}

bool DecodeAudio(std::string_view bytes, AudioType type, AudioClip& clip, std::string* why) {
  std::string ignored;
  // ReadWav and DecodeVorbis write to `why` unchecked, so a null one is pointed at a local string.
  if (!why) why = &ignored;
  if (type == AudioType::Unknown) {
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE")
      type = AudioType::Wav;
    else if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS")
      type = AudioType::OggVorbis;
    else {
      *why = "neither a WAV nor an Ogg Vorbis file (the first bytes are neither \"RIFF....WAVE\" nor \"OggS\")";
      return false;
    }
  }
  if (type == AudioType::OggVorbis) return DecodeVorbis(bytes, clip, why);
  std::istringstream in{std::string(bytes)};
  return ReadWav(in, &clip, true, why);
}

}  // namespace engine
