// Recording, replaying and comparing a frame's drawing.
#include "engine/DisplayList.h"

#include <cstring>

namespace engine {
namespace {

// SameAs compares vertices with memcmp, so padding bytes, whose values are indeterminate, could
// make two equal recordings differ.
static_assert(sizeof(RenderVertex) == 8 * sizeof(float), "RenderVertex has padding");

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  // An empty vector may return a null data(), which memcmp must not be given even for zero bytes.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Bits rather than ==: 0.0f and -0.0f differ here, while a NaN matches a NaN of the same bits.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

void DisplayList::BeginFrame(int width, int height, Color clear) {
  width_ = width;
  height_ = height;
  clear_ = clear;
  valid_ = true;
  // clear() keeps the capacity, so a later frame of no greater size appends without allocating.
  commands_.clear();
  text_.clear();
  vertices_.clear();
  indices_.clear();
}

void DisplayList::Clear() {
  BeginFrame(0, 0, {});
  // Has to follow BeginFrame, which sets valid_ to true. SameAs needs both sides valid, so even
  // two cleared lists do not match.
  valid_ = false;
}

void DisplayList::DrawSprite(const Sprite* sprite, const Rect& dest, const Rect& uv, Color color, float degrees,
                             bool flipX) {
  commands_.push_back({sprite, kSprite, flipX ? 1 : 0, dest, uv, color, degrees, 0, 0, 0, 0, 0});
}

void DisplayList::DrawTriangles(const Sprite* texture, std::span<const RenderVertex> vertices,
                                std::span<const int32_t> indices) {
  // Recorded before the inserts below, because the current sizes are where this call's data will
  // start. With 4 vertices and 6 indices stored, a call with 3 of each gets begin 4, count 3,
  // indexBegin 6, indexCount 3. The indices stay as passed, since Replay hands out a vertex span
  // that starts at begin.
  commands_.push_back({texture, kTriangles, 0, {}, {}, {}, 0, static_cast<uint32_t>(vertices_.size()),
                       static_cast<uint32_t>(vertices.size()), static_cast<uint32_t>(indices_.size()),
                       static_cast<uint32_t>(indices.size()), 0});
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  indices_.insert(indices_.end(), indices.begin(), indices.end());
}

void DisplayList::DrawText(std::string_view text, float pixelSize, const Rect& box, TextAnchor anchor, Color color,
                           TextFit fit) {
  // Anchor and fit share flags, and Replay splits them with / 2 and % 2, so fit must stay 0 or 1:
  // anchor 4 with fit 1 is stored as 9 and read back as 4 and 1.
  commands_.push_back({nullptr, kText, static_cast<int32_t>(anchor) * 2 + static_cast<int32_t>(fit), box, {}, color, pixelSize,
                       static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(text.size()), 0, 0, 0});
  text_.insert(text_.end(), text.begin(), text.end());
}

void DisplayList::SetClip(const Rect* clip) {
  // The rectangle is copied, so the caller's pointer is not kept; without a clip it is zeroed,
  // which keeps equal calls equal byte for byte.
  commands_.push_back({nullptr, clip ? kClip : kNoClip, 0, clip ? *clip : Rect{}, {}, {}, 0, 0, 0, 0, 0, 0});
}

void DisplayList::Replay(Renderer& r) const {
  r.BeginFrame(width_, height_, clear_);
  for (const Command& c : commands_) {
    switch (c.kind) {
      case kSprite:
        r.DrawSprite(c.sprite, c.rect, c.uv, c.color, c.number, c.flags != 0);
        break;
      case kTriangles:
        r.DrawTriangles(c.sprite, std::span<const RenderVertex>(vertices_.data() + c.begin, c.count),
                        std::span<const int32_t>(indices_.data() + c.indexBegin, c.indexCount));
        break;
      case kText:
        r.DrawText(std::string_view(text_.data() + c.begin, c.count), c.number, c.rect,
                   static_cast<TextAnchor>(c.flags / 2), c.color, static_cast<TextFit>(c.flags % 2));
        break;
      case kClip:
        r.SetClip(&c.rect);
        break;
      case kNoClip:
        r.SetClip(nullptr);
        break;
    }
  }
  r.EndFrame();
}

// Sprites are compared by address, as part of the command bytes, not by their contents.
bool DisplayList::SameAs(const DisplayList& o) const {
  return valid_ && o.valid_ && width_ == o.width_ && height_ == o.height_ && SameBits(clear_.r, o.clear_.r) &&
         SameBits(clear_.g, o.clear_.g) && SameBits(clear_.b, o.clear_.b) && SameBits(clear_.a, o.clear_.a) &&
         SameBytes(commands_, o.commands_) && SameBytes(text_, o.text_) && SameBytes(vertices_, o.vertices_) &&
         SameBytes(indices_, o.indices_);
}

}  // namespace engine
