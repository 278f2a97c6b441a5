// Drawing straight into 32-bit ARGB pixels, for frames drawn in software: a scaled, turned,
// tinted and filtered copy of part of an image, and a blended fill. SDL's software renderer
// allocates inside every scaled or recoloured blit; these allocate nothing in steady state.
// Draws that repeat (the same image part at the same size and sub-pixel offset) can keep their
// filtered pixels in a ScaledImageCache, so that later frames only blend them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/soft/Bitmap.h"

namespace platform {

struct Tint {
  int r = 255, g = 255, b = 255, a = 255;  // 0..255 each; multiplies the image
};

class ScaledImageCache;

// Copies `src` (ARGB8888, premultiplied alpha) part `from` onto `dst` (ARGB8888) over the rectangle
// x, y, w, h (output pixels, origin top-left), turned by `degrees` clockwise about its centre,
// mirrored left-right when `flipX`, tinted and blended over what is there. Only pixels inside
// `clip` change. Bilinear filtering, clamped to the edges of `from`. With `cache`, an unturned
// draw that repeats blends its filtered pixels from there, to the same result.
void BlitImage(const Bitmap& src, const PixelRect& from, Bitmap& dst, float x, float y, float w, float h,
               float degrees, bool flipX, Tint tint, const PixelRect& clip, ScaledImageCache* cache = nullptr);

// Filtered, untinted copies of image parts at the sizes and sub-pixel offsets they were drawn
// at. An unturned blit samples the image as a function of the output pixel's position relative
// to the integer corner below the destination's top-left, never of where a clip starts, so a
// cached copy blended at any whole-pixel position under any clip gives the same pixels as the
// blit it stands for. A draw is kept once it was drawn in two frames running; entries not drawn
// in the last two frames give way, least recently drawn first, and their storage serves later
// entries, so that a steady stream of changing draws allocates nothing once it has been seen. The images named
// must stay unchanged (within the parts drawn) while this cache lives.
class ScaledImageCache {
 public:
  // At most `budgetPixels` cached pixels (4 bytes each).
  explicit ScaledImageCache(size_t budgetPixels = 0);
  void SetBudget(size_t budgetPixels);
  // Starts a frame: "recently drawn" counts in frames.
  void NextFrame() { ++frame_; }
  // Forgets every entry and frees its storage.
  void Clear();

  size_t pixels() const { return pixels_; }  // storage held now, never above the budget
  int entries() const;  // built entries
  long long hits() const { return hits_; }

  struct Key {
    const uint32_t* src;  // the image's pixels
    int32_t fromX, fromY, fromW, fromH;
    float w, h, fx, fy;  // the destination's size and its offset above the integer corner
    int32_t flipX;
    bool operator==(const Key& o) const;
  };
  struct Entry {
    Key key{};
    uint64_t hash = 0;
    uint64_t lastUsed = 0;  // the frame it was last drawn in
    int streak = 0;         // frames running it was drawn in
    bool used = false;   // the slot holds a key
    bool built = false;  // and its pixels
    bool opaque = false;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
  };

 private:
  friend void BlitImage(const Bitmap&, const PixelRect&, Bitmap&, float, float, float, float, float, bool,
                        Tint, const PixelRect&, ScaledImageCache*);
  // The entry for `key`: built (ready to blend), to be built now (the key repeats and there is
  // room: the caller fills `pixels` and sets `built`), or null (seen once, or no room).
  Entry* Find(const Key& key, size_t area);
  // Gives `e` storage for `area` pixels: storage a slot holds and does not need this frame,
  // else new storage within the budget (freeing storage of unneeded slots for it).
  bool Storage(Entry& e, size_t area);
  void FreeStorage(Entry& e);
  std::vector<Entry> slots_;
  size_t budget_ = 0, pixels_ = 0;  // pixels_: the capacity of every slot's storage
  uint64_t frame_ = 1;
  long long hits_ = 0;
};

// One corner of a triangle for BlitTriangles.
struct TriangleCorner {
  float x, y;  // output pixels, origin top-left
  float u, v;  // 0..1 across `src`, origin top-left
  Tint tint;
};

// Draws the triangles (three indices into `corners` each; indices outside are skipped) textured
// by `src` (ARGB8888, premultiplied; null: filled with the tint), blended over `dst` inside
// `clip`. Pixels whose centres lie inside a triangle are drawn, and a pixel on an edge two
// triangles share is drawn by exactly one of them. Bilinear filtering clamped to the image's
// edges; each triangle is tinted by the mean of its corners' tints. Allocates nothing.
void BlitTriangles(const Bitmap* src, std::span<const TriangleCorner> corners, std::span<const int32_t> indices,
                   Bitmap& dst, const PixelRect& clip);

// Turns a straight-alpha ARGB8888 image into the premultiplied form BlitImage reads.
void Premultiply(Bitmap& image);

// Blends `tint` over the rectangle, inside `clip`.
void FillRect(Bitmap& dst, float x, float y, float w, float h, Tint tint, const PixelRect& clip);

}  // namespace platform
