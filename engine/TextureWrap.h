// Texture repeat for backends that only clamp: triangles whose texture coordinates leave 0..1
// are cut along the texture's repeat lines into pieces that each lie in one repeat, with their
// coordinates moved back into 0..1. Drawn clamped, the pieces show the repeating texture.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Renderer.h"

namespace engine {

class TextureWrap {
 public:
  // Cuts `vertices`/`indices` (three indices per triangle; a stray last one or two ignored).
  // Returns false when no coordinate leaves 0..1: draw the input as it is. Otherwise the pieces
  // are in vertices() and indices(). A triangle over more than kMaxRepeats repeats is drawn
  // clamped instead of cut. Storage is kept between calls, so a steady caller allocates nothing.
  bool Cut(std::span<const RenderVertex> vertices, std::span<const int32_t> indices);
  std::span<const RenderVertex> vertices() const { return vertices_; }
  std::span<const int32_t> indices() const { return indices_; }

  static constexpr int kMaxRepeats = 4096;

 private:
  std::vector<RenderVertex> vertices_;
  std::vector<int32_t> indices_;
};

}  // namespace engine
