// What a drawing backend offers the scene renderer: textured quads, triangle lists, text runs
// and a clip rectangle, all in screen pixels of the world's screen (origin bottom-left, y up).
// The backend maps that screen onto its target (a window, an offscreen image) and owns every
// texture and glyph cache; the scene renderer decides what is drawn and in which order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/Assets.h"
#include "engine/Math.h"

namespace engine {

// One corner of a triangle list. `uv` is in texture space with the origin at the top-left of
// the image (0..1 across the whole texture).
struct RenderVertex {
  Vec2 position;  // screen pixels, origin bottom-left
  Color color;
  Vec2 uv;
};

enum class TextAnchor : int32_t {
  UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};

// How a text meets its box's width: broken between words onto more lines, or kept to its lines
// and set smaller until the widest of them fits.
enum class TextFit : int32_t { Wrap, Shrink };

class Renderer {
 public:
  virtual ~Renderer() = default;

  // Starts a frame of a screen `width` x `height` pixels, cleared to `clear`.
  virtual void BeginFrame(int width, int height, Color clear) = 0;
  // Shows the frame (a window presents it; an offscreen target keeps it for reading).
  virtual void EndFrame() = 0;

  // `sprite` over `dest`, showing the part `uv` of its texture (origin top-left, 0..1), tinted
  // and faded by `color`, turned by `degrees` counter-clockwise about the centre of `dest`.
  // A null sprite fills `dest` with `color`.
  virtual void DrawSprite(const Sprite* sprite, const Rect& dest, const Rect& uv, Color color, float degrees,
                          bool flipX) = 0;
  // Exactly the given triangles (three indices each), textured by `texture` (null: untextured).
  virtual void DrawTriangles(const Sprite* texture, std::span<const RenderVertex> vertices,
                             std::span<const int32_t> indices) = 0;
  // A UTF-8 text laid out inside `box`: lines break at '\n' and, with TextFit::Wrap, between
  // words that would cross the box's width; with TextFit::Shrink the font is made smaller than
  // `pixelSize` (never larger) as far as the widest line needs to fit the width. The block is
  // placed by `anchor`. `pixelSize` is the font's size on the screen.
  virtual void DrawText(std::string_view text, float pixelSize, const Rect& box, TextAnchor anchor, Color color,
                        TextFit fit) = 0;
  // Limits later drawing to `clip` (screen pixels); null lifts the limit.
  virtual void SetClip(const Rect* clip) = 0;

  // A number that changes whenever the target may stop showing the frame ended last: at every
  // BeginFrame, and when the target loses or resizes what it shows (a window exposed, resized
  // or reset). A caller that sees the same number as after its own EndFrame, and has the same
  // frame to draw, may leave the target as it is. 0: the target keeps no frame to rely on.
  virtual uint64_t shownVersion() const { return 0; }
};

}  // namespace engine
