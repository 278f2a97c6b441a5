// Drawing straight into a 32-bit ARGB surface, for frames drawn in software: a scaled, turned,
// tinted and filtered copy of part of an image, and a blended fill. SDL's software renderer
// allocates inside every scaled or recoloured blit; these allocate nothing.
#pragma once

#include <SDL.h>

namespace platform {

struct Tint {
  int r = 255, g = 255, b = 255, a = 255;  // 0..255 each; multiplies the image
};

// Turns a straight-alpha ARGB8888 image into the premultiplied form BlitImage reads.
void Premultiply(SDL_Surface& image);

// Copies `src` (ARGB8888, premultiplied alpha) part `from` onto `dst` (ARGB8888) over the rectangle
// x, y, w, h (output pixels, origin top-left), turned by `degrees` clockwise about its centre,
// mirrored left-right when `flipX`, tinted and blended over what is there. Only pixels inside
// `clip` change. Bilinear filtering, clamped to the edges of `from`.
void BlitImage(const SDL_Surface& src, const SDL_Rect& from, SDL_Surface& dst, float x, float y, float w, float h,
               float degrees, bool flipX, Tint tint, const SDL_Rect& clip);

// Blends `tint` over the rectangle, inside `clip`.
void FillRect(SDL_Surface& dst, float x, float y, float w, float h, Tint tint, const SDL_Rect& clip);

}  // namespace platform
