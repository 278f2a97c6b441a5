// The drawing backend on SDL2's renderer, for the window and for screenshots alike: the world's
// screen is scaled to fit the output and centred (black bars elsewhere). Textures are loaded
// once per file and shared, and texture coordinates past 0..1 repeat the texture; text is drawn
// glyph by glyph from atlases filled once per glyph and size step, so a steady frame (even one
// whose labels change) allocates nothing.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Renderer.h"
#include "engine/TextureWrap.h"
#include "platform/sdl/SoftBlit.h"

namespace platform {

// The TTF file text is drawn with: `preferred` when given, else $TAPFIELD_FONT, else DejaVu
// Sans Bold (or Sans) from Debian's fonts-dejavu-core. Empty, with a reason, when none exists.
std::filesystem::path FindFont(const std::filesystem::path& preferred, std::string* error);

class SdlRenderer : public engine::Renderer {
 public:
  // Draws on `renderer` (not owned; it must outlive this object), over its whole output.
  // Without a usable `fontFile` text is skipped, with one warning line. With `surface` (the
  // software renderer's own target, ARGB8888) images and text are drawn straight into it by
  // SoftBlit, which allocates nothing; SDL's software blits allocate on every scaled or
  // recoloured copy.
  SdlRenderer(SDL_Renderer* renderer, std::filesystem::path fontFile, SDL_Surface* surface = nullptr);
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

  // Draws images and text straight into `surface` from now on (see the constructor), for a
  // window whose pixels SDL's software renderer draws into and that may make new ones when it
  // is resized. A surface of another pixel format than 32-bit (A)RGB, or null, leaves the
  // drawing to SDL's renderer.
  void SetSurface(SDL_Surface* surface);

  // Whether EndFrame presents (a window) or leaves the frame in the target (an image).
  void SetPresent(bool present) { present_ = present; }
  // Where the world's screen lands in the output: output pixels per screen pixel and the
  // offset of its top-left corner. Valid after BeginFrame.
  float scale() const { return scale_; }
  SDL_FPoint offset() const { return {offsetX_, offsetY_}; }
  // Output pixel (origin top-left) to the world's screen pixel (origin bottom-left).
  engine::Vec2 OutputToScreen(float x, float y) const;
  bool hasFont() const { return !fontFile_.empty(); }
  // Drawing into the surface keeps the filtered pixels of draws that repeat (see
  // ScaledImageCache), up to three times the surface's pixels; off, every draw filters anew.
  // Either way the frames are the same.
  void SetImageCache(bool on);
  const ScaledImageCache& imageCache() const { return cache_; }
  size_t textureCount() const { return textures_.size() + images_.size(); }

 private:
  struct Glyph {
    bool loaded = false;
    int page = -1;  // -1: nothing to draw (a space, or a glyph the font lacks)
    SDL_Rect src{};
    int offsetX = 0;  // where the glyph image starts relative to the pen
    int advance = 0;
  };
  struct Face {
    int size = 0;
    TTF_Font* font = nullptr;
    int lineSkip = 0;
    std::array<Glyph, 128> ascii{};
    std::unordered_map<char32_t, Glyph> other;
    std::vector<SDL_Texture*> pages;      // drawing through the SDL renderer
    std::vector<SDL_Surface*> pageImages;  // drawing straight into the surface
    int penX = 0, penY = 0, rowHeight = 0;  // the atlas packer's cursor on the last page
  };

  SDL_Texture* TextureFor(const engine::Sprite* sprite);
  SDL_Surface* ImageFor(const engine::Sprite* sprite);
  Face* FaceFor(float pixelSize, float* scale);
  const Glyph& GlyphFor(Face& face, char32_t c);
  bool Pack(Face& face, SDL_Surface* image, Glyph& g);
  float Advance(Face& face, std::string_view text, size_t begin, size_t end, float k);
  size_t LineEnd(Face& face, std::string_view text, size_t begin, float maxWidth, float k, size_t* next);
  SDL_FRect Map(const engine::Rect& r) const;

  SDL_Renderer* renderer_;
  std::filesystem::path fontFile_;
  bool ttfStarted_ = false;
  bool warnedFont_ = false;
  bool present_ = true;
  std::unordered_map<std::string, SDL_Texture*> textures_;  // by file path; null: failed to load
  std::unordered_map<std::string, SDL_Surface*> images_;    // the same, as ARGB8888 surfaces
  SDL_Surface* surface_ = nullptr;
  int surfaceW_ = 0, surfaceH_ = 0;
  ScaledImageCache cache_;
  bool cacheWanted_ = true, useCache_ = true;
  SDL_Rect clip_{};
  std::vector<std::unique_ptr<Face>> faces_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<TriangleCorner> corners_;
  engine::TextureWrap wrap_;
  int screenW_ = 0, screenH_ = 0;
  int outputW_ = -1, outputH_ = -1;  // the output's size at BeginFrame
  std::atomic<uint64_t> shown_{0};
  float scale_ = 1, offsetX_ = 0, offsetY_ = 0;
  SDL_Rect viewport_{};
};

}  // namespace platform
