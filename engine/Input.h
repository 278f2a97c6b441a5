// Pointer and touch state of the current frame. The application or the simulator feeds events
// before a frame; the world clears the per-frame flags after it.
#pragma once

#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // Screen pixels, origin bottom-left, y up.
  Vec2 mousePosition;

  bool GetMouseButtonDown(int button) const { return button == 0 && down_; }
  bool GetMouseButtonUp(int button) const { return button == 0 && up_; }
  bool GetMouseButton(int button) const { return button == 0 && held_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int i) const { return touches_[static_cast<size_t>(i)]; }
  // The primary pointer's position: the first touch if any, else the mouse.
  Vec2 PointerPosition() const { return touches_.empty() ? mousePosition : touches_[0].position; }

  // Feeding, before a frame.
  void PointerDown(Vec2 p) {
    mousePosition = p;
    down_ = true;
    held_ = true;
  }
  void PointerMove(Vec2 p) { mousePosition = p; }
  void PointerUp(Vec2 p) {
    mousePosition = p;
    up_ = true;
    held_ = false;
  }
  void SetTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
  // After a frame: clears "this frame" flags.
  void EndFrame() {
    down_ = up_ = false;
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  }

 private:
  bool down_ = false, up_ = false, held_ = false;
  std::vector<Touch> touches_;
};

}  // namespace engine
