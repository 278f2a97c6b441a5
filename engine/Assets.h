// Assets that content refers to by address: sprites (PNG), audio clips (WAV) and materials.
// An address is a path under content/ without its extension ("Sprites/Skins/level_1_0"). A
// sprite cut from a sheet is addressed "<image address>#<name>" (see Resources::LoadAsset).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class AssetKind { Sprite, AudioClip, Material };

struct Asset {
  virtual ~Asset() = default;
  std::string address;
  std::string name;  // the last component of the address, as artists name their files
  std::filesystem::path file;
  AssetKind kind = AssetKind::Sprite;
};

// A picture: a rectangle of an image file, with the geometry a mesh draws it with. A sprite of
// its own file covers the whole image as the four corners top-left, top-right, bottom-left,
// bottom-right with the triangles {0, 1, 2, 2, 1, 3}; a sheet may give a sprite a tighter outline.
struct Sprite : Asset {
  int width = 0, height = 0;  // pixels of the sprite's rectangle
  float pixelsPerUnit = 100;
  int textureWidth = 0, textureHeight = 0;  // pixels of the whole image (`file`)
  Rect rect;               // the sprite's part of the image, pixels, origin bottom-left
  Vec2 pivot{0.5f, 0.5f};  // the local origin, as fractions of `rect`
  std::vector<Vec2> vertices;    // outline, world units relative to the pivot
  std::vector<uint16_t> triangles;
  std::vector<Vec2> uv;  // one per vertex, 0..1 across the whole image, origin bottom-left

  // `part` (0..1 of the sprite, origin top-left) as a part of the whole image, for
  // Renderer::DrawSprite.
  Rect TexturePart(const Rect& part) const;
};

// What a renderer draws a mesh or sprite with: a main texture, a tint, and the offset and scale
// of its texture coordinates. Offsets past 0..1 repeat the texture.
struct Material : Asset {
  const Sprite* mainTexture = nullptr;
  Color color{};
  Vec2 mainTextureOffset{0, 0};
  Vec2 mainTextureScale{1, 1};

  // The texture property "_MainTex" is the only one a material has; other names are ignored
  // (false).
  bool SetTextureOffset(std::string_view property, Vec2 offset);
  Vec2 GetTextureOffset(std::string_view property) const;
  // Maps a texture coordinate by scale, then offset.
  Vec2 Apply(Vec2 uv) const {
    return {uv.x * mainTextureScale.x + mainTextureOffset.x, uv.y * mainTextureScale.y + mainTextureOffset.y};
  }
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
