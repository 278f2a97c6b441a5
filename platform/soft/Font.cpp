// Glyphs rasterized by stb_truetype into atlas pages, and text layout.
#include "platform/soft/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/Log.h"
#include "platform/FileKind.h"

// Debian's stb ships each library as one header holding its implementation: this file is the
// one that compiles stb_truetype's.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace platform {
namespace {

constexpr int kMaxPageSize = 1024;
constexpr int kMaxFaceSize = 256;

// Above 24 the size climbs from 24 by factors of 1.125 until it reaches the request, then rounds
// up, so larger texts are mostly shrunk from their face rather than enlarged. For 30 pixels the
// steps are 24, 27, 30.375, giving a face of 31, and FaceFor returns k = 30/31. Past 256 the face
// stays at 256 and k exceeds 1.
int FaceSize(float pixels) {
  int px = std::max(4, static_cast<int>(std::lround(pixels)));
  if (px <= 24) return px;
  float step = 24;
  while (step < static_cast<float>(px) && step < kMaxFaceSize) step *= 1.125f;
  return std::min(kMaxFaceSize, static_cast<int>(std::ceil(step)));
}

// Reads a big-endian number of up to four bytes; the caller must have checked that they lie inside
// `b`.
uint32_t Big(const std::vector<unsigned char>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | b[at + static_cast<size_t>(i)];
  return v;
}

// Whether the font's table directory at `offset`, and every table it lists, lie inside the
// file. stb_truetype reads tables without bounds checks, so a file that is no font (or a cut
// one) would have it read past the end.
bool TablesInside(const std::vector<unsigned char>& b, size_t offset) {
  // The offset is tested first because the subtraction is unsigned and would wrap for an offset
  // past the end.
  if (offset > b.size() || b.size() - offset < 12) return false;
  const size_t tables = Big(b, offset + 4, 2);
  // Each table record takes 16 bytes after the 12-byte header, and the whole list must fit before
  // the loop reads it.
  if ((b.size() - offset - 12) / 16 < tables) return false;
  for (size_t i = 0; i < tables; ++i) {
    const size_t entry = offset + 12 + 16 * i;
    // Kept in 64 bits for the sum below: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass
    // the test.
    const uint64_t at = Big(b, entry + 8, 4), length = Big(b, entry + 12, 4);
    if (at + length > b.size()) return false;
  }
  return true;
}

}  // namespace

// Needs i < s.size() and moves `i` by at least one byte, which the loops over a text rely on to
// end. The bytes E2 82 AC build up 0x2, then 0x82, then 0x20AC.
char32_t NextChar(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // The lead byte holds 5, 4 or 3 bits of the character when 1, 2 or 3 bytes follow it.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks the sequence is not consumed, so the next call decodes it as the start
    // of a character.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

std::filesystem::path FindFont(const std::filesystem::path& preferred, std::string* error) {
  std::error_code ec;
  // A font named by the caller is either used or reported; there is no fallback to another one.
  // The same holds for the environment variable below, where an empty value counts as unset.
  if (!preferred.empty()) {
    std::string why = NotARegularFile(preferred);
    if (why.empty()) return preferred;
    if (error)
      *error = "cannot read the font file " + engine::QuotedPath(preferred.string()) + ": " + why + "; name a TTF file";
    return {};
  }
  if (const char* env = std::getenv("TAPFIELD_FONT"); env && *env) {
    std::string why = NotARegularFile(env);
    if (why.empty()) return env;
    if (error)
      *error = "TAPFIELD_FONT names " + engine::QuotedPath(env) + ", which cannot be read as a font: " + why +
               "; name a TTF file";
    return {};
  }
  // Directories form the outer loop, so plain Sans in an earlier directory wins over Bold in a
  // later one.
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/local/share/fonts/truetype/dejavu",
                          "/usr/share/fonts/TTF", "/usr/share/fonts/dejavu"})
    for (const char* name : {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"}) {
      std::filesystem::path p = std::filesystem::path(dir) / name;
      if (std::filesystem::is_regular_file(p, ec)) return p;
    }
  if (error)
    *error =
        "no DejaVu Sans font found; install Debian's fonts-dejavu-core (scripts/setup does) or name a TTF "
        "file with --font FILE or TAPFIELD_FONT";
  return {};
}

// `info` points into `bytes`, so the two must live together and `bytes` must not change after
// stbtt_InitFont.
struct GlyphCache::Font {
  std::vector<unsigned char> bytes;  // stb_truetype reads the file in place
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;  // font units
};

GlyphCache::GlyphCache(const std::filesystem::path& fontFile) : file_(fontFile) {
  if (fontFile.empty()) return;
  auto font = std::make_unique<Font>();
  std::ifstream in(fontFile, std::ios::binary);
  if (in) font->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::string why;
  if (!in && !in.eof()) {
    why = "cannot read it";
  } else {
    const int offset = font->bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(font->bytes.data(), 0) : -1;
    // The tests run left to right: the tables must be known to lie inside the file before
    // stbtt_InitFont follows their offsets.
    if (offset < 0 || !TablesInside(font->bytes, static_cast<size_t>(offset)) ||
        !stbtt_InitFont(&font->info, font->bytes.data(), offset))
      why = "not a TrueType font";
  }
  if (!why.empty()) {
    engine::Log::Warning("text: cannot open the font " + fontFile.string() + " (" + why + "); text is not drawn");
    return;
  }
  stbtt_GetFontVMetrics(&font->info, &font->ascent, &font->descent, &font->lineGap);
  // Set last, so a non-null font_ means a parsed font with its metrics read. Moving the pointer
  // leaves the Font itself, and the bytes `info` refers to, in place.
  font_ = std::move(font);
}

// Defined here, where Font is a complete type, because unique_ptr needs that to delete it.
GlyphCache::~GlyphCache() = default;

// Faces are made on first use and kept as long as the cache. Each has its own allocation, so
// pointers handed out stay valid when faces_ grows. Without a font `k` is left untouched.
GlyphCache::Face* GlyphCache::FaceFor(float pixelSize, float* k) {
  if (!font_) return nullptr;
  const int size = FaceSize(pixelSize);
  *k = pixelSize / static_cast<float>(size);
  for (auto& f : faces_)
    if (f->size == size) return f.get();
  auto face = std::make_unique<Face>();
  face->size = size;
  // Sizes are pixels per em, as TrueType rasterizers (and CSS) take them.
  face->scale = stbtt_ScaleForMappingEmToPixels(&font_->info, static_cast<float>(size));
  face->ascent = static_cast<int>(std::ceil(static_cast<float>(font_->ascent) * face->scale));
  // The descent is negative below the baseline, so subtracting it adds to the height: 800 - (-200)
  // units at scale 0.0125 give 12.5, rounded up to 13 pixels.
  face->lineSkip =
      static_cast<int>(std::ceil(static_cast<float>(font_->ascent - font_->descent + font_->lineGap) * face->scale));
  faces_.push_back(std::move(face));
  return faces_.back().get();
}

// Fills pages in rows from left to right, with a blank pixel around each glyph. The page side
// depends on the face size alone (24 gives 256, 40 gives 512), so a face's pages are all alike.
// Returns false, with nothing changed, for a glyph too big for an empty page.
bool GlyphCache::Pack(Face& face, const uint8_t* coverage, int w, int h, Glyph& g) {
  // Pages sized to the font: a label's few dozen glyphs fit one, and small sizes stay small.
  int pageSize = 256;
  while (pageSize < face.size * 8 && pageSize < kMaxPageSize) pageSize *= 2;
  if (w + 2 > pageSize || h + 2 > pageSize) return false;
  // The row is full: move below its tallest glyph. A row at y = 1 with height 20 covers 1 to 20,
  // 21 stays blank, and the next row starts at 22.
  if (face.pages.empty() || face.penX + w + 1 > pageSize) {
    face.penX = 1;
    face.penY += face.rowHeight + 1;
    face.rowHeight = 0;
  }
  // Tested after the row change, since the new penY may no longer leave room for the glyph;
  // earlier pages are not revisited.
  if (face.pages.empty() || face.penY + h + 1 > pageSize) {
    face.pages.emplace_back(pageSize, pageSize, 0);
    face.penX = face.penY = 1;
    face.rowHeight = 0;
  }
  Pixmap& page = face.pages.back();
  g.page = static_cast<int>(face.pages.size()) - 1;
  g.src = {face.penX, face.penY, w, h};
  for (int y = 0; y < h; ++y) {
    uint32_t* out = page.row(g.src.y + y) + g.src.x;
    for (int x = 0; x < w; ++x) {
      const uint32_t a = coverage[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      // The multiplication copies the coverage into all four bytes: 0x80 becomes 0x80808080.
      out[x] = a * 0x01010101u;
    }
  }
  face.penX += w + 1;
  face.rowHeight = std::max(face.rowHeight, h);
  // Called once the pixels are in place, so the listener can read them from the page.
  if (listener_) listener_(face, g.page, g.src);
  return true;
}

// Rasterizes a character on first request and answers from the slot afterwards. The reference
// stays valid while the face lives: neither the array nor the map moves its elements when others
// are added, which the nested call below also depends on.
const GlyphCache::Glyph& GlyphCache::GlyphFor(Face& face, char32_t c) {
  Glyph* slot = c < 128 ? &face.ascii[c] : &face.other[c];  // allocates once per new character
  if (slot->loaded) return *slot;
  slot->loaded = true;
  const int index = stbtt_FindGlyphIndex(&font_->info, static_cast<int>(c));
  // Excluding U+FFFD ends the recursion when the font lacks the replacement mark too; that slot
  // then gets an advance but no image.
  if (index == 0 && c != 0xFFFD) {
    // Characters the font lacks show as the replacement mark, as text engines do.
    *slot = GlyphFor(face, 0xFFFD);
    return *slot;
  }
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&font_->info, index, &advance, &bearing);
  slot->advance = static_cast<int>(std::lround(static_cast<float>(advance) * face.scale));
  if (c == ' ' || c == '\t' || index == 0 || stbtt_IsGlyphEmpty(&font_->info, index)) return *slot;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&font_->info, index, face.scale, face.scale, &x0, &y0, &x1, &y1);
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return *slot;
  scratch_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  stbtt_MakeGlyphBitmap(&font_->info, scratch_.data(), w, h, w, face.scale, face.scale, index);
  slot->offsetX = x0;
  // y0 is measured from the baseline and is negative above it: with an ascent of 20 and y0 = -15
  // the image starts 5 pixels below the line's top.
  slot->offsetY = face.ascent + y0;
  // A glyph that fits no page keeps its advance, so the text around it stays where it belongs.
  if (!Pack(face, scratch_.data(), w, h, *slot)) slot->page = -1;
  return *slot;
}

float GlyphCache::Advance(Face& face, std::string_view text, size_t begin, size_t end, float k) {
  float w = 0;
  for (size_t i = begin; i < end;) w += static_cast<float>(GlyphFor(face, NextChar(text, i)).advance) * k;
  return w;
}

// For a non-empty remainder `*next` ends up past `begin`, so callers can loop on it. With advances
// of 10 and maxWidth 35, "ab cd" crosses the limit at c: the line ends at 2 and the next starts at
// 3.
size_t GlyphCache::LineEnd(Face& face, std::string_view text, size_t begin, float maxWidth, float k, size_t* next) {
  size_t i = begin, lastBreak = std::string_view::npos;
  float width = 0;
  while (i < text.size()) {
    size_t at = i;
    char32_t c = NextChar(text, i);
    if (c == '\n') {
      *next = i;
      return at;
    }
    if (c == ' ') lastBreak = at;
    width += static_cast<float>(GlyphFor(face, c).advance) * k;
    // A space may hang over the limit; a line breaks only when a visible character crosses it.
    if (maxWidth > 0 && width > maxWidth + 0.5f && c != ' ') {
      if (lastBreak != std::string_view::npos) {
        size_t after = lastBreak;
        while (after < text.size() && text[after] == ' ') ++after;
        *next = after;
        return lastBreak;
      }
      if (at > begin) {  // a line holds one character at least
        *next = at;
        return at;
      }
    }
  }
  *next = text.size();
  return text.size();
}

void SetText(GlyphCache& glyphs, std::string_view text, float pixelSize, float boxX, float boxY, float boxW, float boxH,
             engine::TextAnchor anchor, engine::TextFit fit, GlyphSink& sink) {
  if (text.empty()) return;
  float k = 1;
  GlyphCache::Face* face = glyphs.FaceFor(pixelSize, &k);
  if (!face) return;
  const bool wrap = fit == engine::TextFit::Wrap;
  // Zero turns the width limit off, so without Wrap only newlines break lines.
  const float maxWidth = wrap ? boxW : 0;
  if (fit == engine::TextFit::Shrink && boxW > 0) {
    // Widths scale with the size but whole-pixel advances round them, so a size found by
    // proportion is checked and stepped down until the widest line fits.
    float size = pixelSize;
    for (int attempt = 0; attempt < 8; ++attempt) {
      float widest = 0;
      for (size_t begin = 0, next = 0; begin < text.size(); begin = next)
        widest =
            std::max(widest, glyphs.Advance(*face, text, begin, glyphs.LineEnd(*face, text, begin, 0, k, &next), k));
      if (widest <= boxW + 0.5f || size <= 1) break;
      // Dropping at least half a pixel keeps the search moving: size 20 with widest 102 in a box
      // of 100 gives 19.6 by proportion, so 19.5 is taken.
      size = std::max(1.0f, std::min(size * boxW / widest, size - 0.5f));
      face = glyphs.FaceFor(size, &k);
    }
  }
  // Lines are counted before any is drawn, because the block's height decides where the first one
  // starts.
  int lines = 0;
  for (size_t begin = 0, next = 0; begin < text.size(); begin = next) {
    glyphs.LineEnd(*face, text, begin, maxWidth, k, &next);
    ++lines;
  }
  const float lineSkip = static_cast<float>(face->lineSkip) * k;
  const float blockHeight = lineSkip * static_cast<float>(lines);
  const int a = static_cast<int>(anchor);
  // Anchors count row by row: 5 gives row 1, column 2, the middle right.
  const int row = a / 3, column = a % 3;  // 0 upper/left, 1 middle/centre, 2 lower/right
  float y = row == 0 ? boxY : row == 1 ? boxY + (boxH - blockHeight) / 2 : boxY + boxH - blockHeight;
  for (size_t begin = 0, next = 0; begin < text.size(); begin = next, y += lineSkip) {
    size_t end = glyphs.LineEnd(*face, text, begin, maxWidth, k, &next);
    float width = glyphs.Advance(*face, text, begin, end, k);
    float x = column == 0 ? boxX : column == 1 ? boxX + (boxW - width) / 2 : boxX + boxW - width;
    if (k == 1) {
      // At the face's own size glyphs land on whole pixels and are copied, not filtered.
      x = std::round(x);
      y = std::round(y);
    }
    for (size_t i = begin; i < end;) {
      const GlyphCache::Glyph& gl = glyphs.GlyphFor(*face, NextChar(text, i));
      if (gl.page >= 0)
        sink.Glyph(*face, gl, x + static_cast<float>(gl.offsetX) * k, y + static_cast<float>(gl.offsetY) * k,
                   static_cast<float>(gl.src.w) * k, static_cast<float>(gl.src.h) * k);
      x += static_cast<float>(gl.advance) * k;
    }
  }
}

}  // namespace platform
