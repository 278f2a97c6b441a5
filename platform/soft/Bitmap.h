// 32-bit pixels as the software renderer reads and writes them: each pixel one uint32_t,
// 0xAARRGGBB (SDL's ARGB8888 and XRGB8888, a browser canvas after a channel swap), rows
// `stride` pixels apart. A Bitmap views pixels someone else owns (a window's, a Pixmap's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// A rectangle of whole pixels, origin top-left.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct Bitmap {
  uint32_t* pixels = nullptr;
  int w = 0, h = 0;
  int stride = 0;  // pixels from one row to the next
};

// Pixels owned: a software frame, a decoded image, a glyph page.
class Pixmap {
 public:
  Pixmap() = default;
  Pixmap(int width, int height, uint32_t fill = 0) { Reset(width, height, fill); }
  void Reset(int width, int height, uint32_t fill = 0) {
    w_ = width > 0 ? width : 0;
    h_ = height > 0 ? height : 0;
    pixels_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), fill);
  }
  int width() const { return w_; }
  int height() const { return h_; }
  uint32_t* data() { return pixels_.data(); }
  const uint32_t* data() const { return pixels_.data(); }
  uint32_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(w_); }
  const uint32_t* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(w_); }
  Bitmap bitmap() { return {pixels_.data(), w_, h_, w_}; }
  // The blitter reads sources through a Bitmap but never writes them.
  Bitmap bitmap() const { return {const_cast<uint32_t*>(pixels_.data()), w_, h_, w_}; }
  bool empty() const { return pixels_.empty(); }

 private:
  std::vector<uint32_t> pixels_;
  int w_ = 0, h_ = 0;
};

}  // namespace platform
