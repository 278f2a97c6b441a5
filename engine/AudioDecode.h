// Decoding of audio files held in memory (downloads) into clips: 16-bit PCM WAV and Ogg Vorbis.
#pragma once

#include <istream>
#include <string>
#include <string_view>

namespace engine {

struct AudioClip;

enum class AudioType {
  Unknown,    // told by the first bytes: "RIFF....WAVE" or "OggS"
  Wav,        // 16-bit PCM
  OggVorbis,
};

// Fills the format, length and samples of `clip` from `bytes` in the format `type`. False with
// a reason (what is wrong with the data) in `why` when the data is not such a file.
bool DecodeAudio(std::string_view bytes, AudioType type, AudioClip& clip, std::string* why);

// Walks the RIFF chunks of a 16-bit PCM WAV stream; fills the format and length of `clip`, and
// its samples when `samples` is set. False with a reason in `why` otherwise.
bool ReadWav(std::istream& in, AudioClip* clip, bool samples, std::string* why);

}  // namespace engine
