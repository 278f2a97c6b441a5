// Assets that content refers to by address: sprites (PNG) and audio clips (WAV).
// An address is a path under content/ without its extension ("Sprites/Skins/level_1_0").
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

enum class AssetKind { Sprite, AudioClip };

struct Asset {
  virtual ~Asset() = default;
  std::string address;
  std::string name;  // the last component of the address, as artists name their files
  std::filesystem::path file;
  AssetKind kind = AssetKind::Sprite;
};

struct Sprite : Asset {
  int width = 0, height = 0;  // pixels
  float pixelsPerUnit = 100;
};

struct AudioClip : Asset {
  int sampleRate = 44100;
  int channels = 1;
  double length = 0;  // seconds
  // 16-bit samples, interleaved; filled when a backend that plays sound first asks for them.
  mutable std::vector<int16_t> samples;
  bool LoadSamples(std::string* error) const;
};

}  // namespace engine
