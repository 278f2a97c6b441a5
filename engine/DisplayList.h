// A frame's drawing recorded as the Renderer calls that make it, so that a frame that would
// draw exactly what the last one drew can be told and left as it is. Every argument is copied
// (texts and vertices included) into storage kept between frames: recording a steady frame
// allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Renderer.h"

namespace engine {

class DisplayList : public Renderer {
 public:
  // Starts a new recording (what was recorded before is dropped).
  void BeginFrame(int width, int height, Color clear) override;
  void EndFrame() override {}
  void DrawSprite(const Sprite* sprite, const Rect& dest, const Rect& uv, Color color, float degrees,
                  bool flipX) override;
  void DrawTriangles(const Sprite* texture, std::span<const RenderVertex> vertices,
                     std::span<const int32_t> indices) override;
  void DrawText(std::string_view text, float pixelSize, const Rect& box, TextAnchor anchor, Color color,
                TextFit fit) override;
  void SetClip(const Rect* clip) override;

  // Makes the recorded calls on `r`, BeginFrame to EndFrame.
  void Replay(Renderer& r) const;
  // The same calls with the same arguments, bit for bit.
  bool SameAs(const DisplayList& other) const;
  // Matches no recording.
  void Clear();
  size_t size() const { return commands_.size(); }

 private:
  enum Kind : int32_t { kSprite, kTriangles, kText, kClip, kNoClip };
  // Every field is 4 bytes or a pointer, and the size is a multiple of a pointer's (8 bytes here,
  // 4 in WebAssembly): no padding, so bytes compare.
  struct Command {
    const Sprite* sprite;
    int32_t kind;
    int32_t flags;  // flipX, or the text's anchor and fit
    Rect rect;      // dest, text box, clip
    Rect uv;
    Color color;
    float number;          // degrees, text pixel size
    uint32_t begin, count;  // text bytes, or vertices
    uint32_t indexBegin, indexCount;
    uint32_t unused;
  };
  static_assert(sizeof(Command) == sizeof(const Sprite*) + 4 * 2 + 16 * 3 + 4 * 6, "Command has padding");

  int width_ = 0, height_ = 0;
  Color clear_{};
  bool valid_ = false;
  std::vector<Command> commands_;
  std::vector<char> text_;
  std::vector<RenderVertex> vertices_;
  std::vector<int32_t> indices_;
};

}  // namespace engine
