// Text for every renderer, from one rasterizer (stb_truetype) so that a window, a screenshot and
// the browser show the same glyphs: the font file's discovery, glyph images packed into atlas
// pages once per glyph and size step, and the layout of a text in its box (lines, wrapping,
// shrinking to fit, anchoring). A steady frame, even one whose labels change, allocates nothing
// once its glyphs have been seen.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Renderer.h"
#include "platform/soft/Bitmap.h"

namespace platform {

// The TTF file text is drawn with: `preferred` when given, else $TAPFIELD_FONT, else DejaVu
// Sans Bold (or Sans) from Debian's fonts-dejavu-core. Empty, with a reason, when none exists.
std::filesystem::path FindFont(const std::filesystem::path& preferred, std::string* error);

// Decodes one UTF-8 character at `i` and moves past it; malformed bytes read as U+FFFD.
char32_t NextChar(std::string_view s, size_t& i);

class GlyphCache {
 public:
  struct Glyph {
    bool loaded = false;
    int page = -1;    // -1: nothing to draw (a space, or a glyph the font lacks)
    PixelRect src{};  // its image on the page
    int offsetX = 0;  // where the image starts right of the pen
    int offsetY = 0;  // and below the line's top
    int advance = 0;  // whole pixels, as a hinted rasterizer rounds them
  };
  struct Face {
    int size = 0;  // pixels per em
    float scale = 0;
    int ascent = 0, lineSkip = 0;
    std::array<Glyph, 128> ascii{};
    std::unordered_map<char32_t, Glyph> other;
    // White glyphs, premultiplied (each pixel its coverage in all four channels), as the
    // blitter reads them.
    std::vector<Pixmap> pages;
    int penX = 0, penY = 0, rowHeight = 0;  // the packer's cursor on the last page
  };
  // Called when a glyph's image lands on a page (a new page: `page` == pages.size() - 1 and the
  // rest of it empty), for a renderer that mirrors the pages elsewhere.
  using PackListener = std::function<void(const Face& face, int page, const PixelRect& where)>;

  // Reads `fontFile` (see FindFont); without a usable one text is skipped, with one warning.
  explicit GlyphCache(const std::filesystem::path& fontFile);
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  bool ok() const { return font_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }
  void SetPackListener(PackListener listener) { listener_ = std::move(listener); }

  // The face a text of `pixelSize` is drawn from (exact up to 24 pixels, then steps of 1/8, so
  // that a label scaled by a tween reuses a few faces), and in `k` the scale from its size to
  // `pixelSize`. Null without a font.
  Face* FaceFor(float pixelSize, float* k);
  const Glyph& GlyphFor(Face& face, char32_t c);

  // The pen's advance over text[begin, end), scaled by k.
  float Advance(Face& face, std::string_view text, size_t begin, size_t end, float k);
  // The end of the line that starts at `begin` (exclusive) and where the next one starts: at a
  // newline, or before the word that would cross `maxWidth`; a word wider than the whole line (a
  // long URL, a line of digits) breaks before the character that would cross it, so that no text
  // spills out of its box (0: no limit).
  size_t LineEnd(Face& face, std::string_view text, size_t begin, float maxWidth, float k, size_t* next);

 private:
  struct Font;
  bool Pack(Face& face, const uint8_t* coverage, int w, int h, Glyph& g);

  std::filesystem::path file_;
  std::unique_ptr<Font> font_;
  std::vector<std::unique_ptr<Face>> faces_;
  std::vector<uint8_t> scratch_;  // a glyph's coverage while it is packed
  PackListener listener_;
};

// Where a laid-out text puts each glyph.
class GlyphSink {
 public:
  virtual ~GlyphSink() = default;
  // `glyph` of `face` (page >= 0) over x, y, w, h (output pixels, origin top-left).
  virtual void Glyph(const GlyphCache::Face& face, const GlyphCache::Glyph& glyph, float x, float y, float w,
                     float h) = 0;
};

// Lays out `text` in `box` (output pixels, origin top-left) at `pixelSize` (output pixels) as
// engine::Renderer::DrawText describes, and hands each visible glyph to `sink`.
void SetText(GlyphCache& glyphs, std::string_view text, float pixelSize, float boxX, float boxY, float boxW, float boxH,
             engine::TextAnchor anchor, engine::TextFit fit, GlyphSink& sink);

}  // namespace platform
