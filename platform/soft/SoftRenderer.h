// The drawing backend in software, with no display library: frames are drawn into 32-bit pixels
// (a Bitmap: a window's, an offscreen Pixmap, a browser canvas's buffer) by the SoftBlit
// blitters, images decoded by stb_image and text rasterized by stb_truetype, so every build
// draws the same frames. The world's screen is scaled to fit the target and centred (black bars
// elsewhere); texture coordinates past 0..1 repeat the texture. Images are decoded once per
// file; glyphs are packed into atlases once per glyph and size step; draws that repeat keep
// their filtered pixels (ScaledImageCache): a steady frame allocates nothing.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Renderer.h"
#include "engine/TextureWrap.h"
#include "platform/soft/Bitmap.h"
#include "platform/soft/Font.h"
#include "platform/soft/SoftBlit.h"

namespace platform {

class SoftRenderer : public engine::Renderer {
 public:
  // Text in `fontFile` (see FindFont); without a usable one text is skipped, with one warning.
  // Nothing is drawn until SetTarget names the pixels.
  explicit SoftRenderer(const std::filesystem::path& fontFile);
  ~SoftRenderer() override;
  SoftRenderer(const SoftRenderer&) = delete;
  SoftRenderer& operator=(const SoftRenderer&) = delete;

  // Draws into `target` from the next BeginFrame on (not owned: the pixels must stay valid
  // while frames are drawn into them). Other pixels or another size than before: the next frame
  // is drawn whatever it holds.
  void SetTarget(const Bitmap& target);
  const Bitmap& target() const { return target_; }

  void BeginFrame(int width, int height, engine::Color clear) override;
  void EndFrame() override {}
  void DrawSprite(const engine::Sprite* sprite, const engine::Rect& dest, const engine::Rect& uv, engine::Color color,
                  float degrees, bool flipX) override;
  void DrawTriangles(const engine::Sprite* texture, std::span<const engine::RenderVertex> vertices,
                     std::span<const int32_t> indices) override;
  void DrawText(std::string_view text, float pixelSize, const engine::Rect& box, engine::TextAnchor anchor,
                engine::Color color, engine::TextFit fit) override;
  void SetClip(const engine::Rect* clip) override;
  // New at every BeginFrame, SetTarget to other pixels and Invalidate.
  uint64_t shownVersion() const override { return shown_.load(); }
  // The target lost what it showed (a window exposed or reset): the next frame is drawn again
  // whatever it holds. Safe to call from any thread.
  void Invalidate();

  // Where the world's screen lands in the target: target pixels per screen pixel and the
  // offset of its top-left corner. Valid after BeginFrame.
  float scale() const { return scale_; }
  engine::Vec2 offset() const { return {offsetX_, offsetY_}; }
  // Target pixel (origin top-left) to the world's screen pixel (origin bottom-left).
  engine::Vec2 OutputToScreen(float x, float y) const;
  bool hasFont() const { return glyphs_.ok(); }
  // Keeps the filtered pixels of draws that repeat (see ScaledImageCache), up to three times
  // the target's pixels; off, every draw filters anew. Either way the frames are the same.
  void SetImageCache(bool on);
  const ScaledImageCache& imageCache() const { return cache_; }
  size_t textureCount() const { return images_.size(); }

 private:
  class TextSink;
  const Pixmap* ImageFor(const engine::Sprite* sprite);
  PixelRect MapClip(const engine::Rect& r) const;

  GlyphCache glyphs_;
  std::unordered_map<std::string, std::unique_ptr<Pixmap>> images_;  // by file; premultiplied; null: failed
  Bitmap target_{};
  ScaledImageCache cache_;
  bool cacheWanted_ = true;
  PixelRect clip_{}, viewport_{};
  std::vector<TriangleCorner> corners_;
  engine::TextureWrap wrap_;
  int screenW_ = 1, screenH_ = 1;
  std::atomic<uint64_t> shown_{0};
  float scale_ = 1, offsetX_ = 0, offsetY_ = 0;
};

}  // namespace platform
