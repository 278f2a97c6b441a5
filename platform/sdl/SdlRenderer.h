// The drawing backend on SDL2's renderer (hardware when there is one), for a window that asks
// for it: the world's screen is scaled to fit the output and centred (black bars elsewhere).
// Images come from the same decoder and glyphs from the same rasterizer and atlases as the
// software renderer's (platform/soft), uploaded to textures once per file and per glyph;
// texture coordinates past 0..1 repeat the texture. A steady frame allocates nothing.
#pragma once

#include <SDL.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Renderer.h"
#include "engine/TextureWrap.h"
#include "platform/soft/Font.h"

namespace platform {

class SdlRenderer : public engine::Renderer {
 public:
  // Draws on `renderer` (not owned; it must outlive this object), over its whole output.
  // Without a usable `fontFile` text is skipped, with one warning line.
  SdlRenderer(SDL_Renderer* renderer, const std::filesystem::path& fontFile);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  void BeginFrame(int width, int height, engine::Color clear) override;
  void EndFrame() override;
  void DrawSprite(const engine::Sprite* sprite, const engine::Rect& dest, const engine::Rect& uv, engine::Color color,
                  float degrees, bool flipX) override;
  void DrawTriangles(const engine::Sprite* texture, std::span<const engine::RenderVertex> vertices,
                     std::span<const int32_t> indices) override;
  void DrawText(std::string_view text, float pixelSize, const engine::Rect& box, engine::TextAnchor anchor,
                engine::Color color, engine::TextFit fit) override;
  void SetClip(const engine::Rect* clip) override;
  // New at every BeginFrame and Invalidate; 0 while the output's size differs from the frame's.
  uint64_t shownVersion() const override;
  // The output lost what it showed (a window exposed or reset): the next frame is drawn again
  // whatever it holds. Safe to call from any thread.
  void Invalidate();

  // Whether EndFrame presents (a window) or leaves the frame in the target (an image).
  void SetPresent(bool present) { present_ = present; }
  // Where the world's screen lands in the output: output pixels per screen pixel and the
  // offset of its top-left corner. Valid after BeginFrame.
  float scale() const { return scale_; }
  engine::Vec2 offset() const { return {offsetX_, offsetY_}; }
  // Output pixel (origin top-left) to the world's screen pixel (origin bottom-left).
  engine::Vec2 OutputToScreen(float x, float y) const;
  bool hasFont() const { return glyphs_.ok(); }
  size_t textureCount() const { return textures_.size(); }

 private:
  class TextSink;
  SDL_Texture* TextureFor(const engine::Sprite* sprite);
  // The glyph pages of a face as textures, made and filled as the cache packs glyphs.
  void Mirror(const GlyphCache::Face& face, int page, const PixelRect& where);
  SDL_FRect Map(const engine::Rect& r) const;

  SDL_Renderer* renderer_;
  GlyphCache glyphs_;
  bool present_ = true;
  std::unordered_map<std::string, SDL_Texture*> textures_;  // by file path; null: failed to load
  std::unordered_map<const GlyphCache::Face*, std::vector<SDL_Texture*>> pages_;
  std::vector<uint32_t> upload_;  // a glyph's pixels on their way to its page
  std::vector<SDL_Vertex> vertices_;
  engine::TextureWrap wrap_;
  int screenW_ = 0, screenH_ = 0;
  int outputW_ = -1, outputH_ = -1;  // the output's size at BeginFrame
  std::atomic<uint64_t> shown_{0};
  float scale_ = 1, offsetX_ = 0, offsetY_ = 0;
  SDL_Rect viewport_{};
};

}  // namespace platform
