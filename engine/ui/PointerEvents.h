// Pointer events of the UI event system; components receive them by implementing the handlers.
#pragma once

#include "engine/Math.h"

namespace engine {

class GameObject;

// Which button (or, for touches, the primary finger: Left) an event comes from.
enum class InputButton { Left, Right, Middle };

struct PointerEventData {
  Vec2 position;  // screen pixels, origin bottom-left
  int pointerId = 0;
  GameObject* pointerPress = nullptr;            // the object that received the press
  GameObject* pointerCurrentRaycast = nullptr;   // the topmost object under the pointer
  InputButton button = InputButton::Left;
  Vec2 pressPosition;                            // where the pointer went down
  Vec2 delta;                                    // movement since the previous event of this drag
  GameObject* pointerDrag = nullptr;             // the object receiving this press's drag events
  bool dragging = false;                         // the drag has begun (past the drag threshold)
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};

}  // namespace engine

namespace engine {

// Drag events. On a press, the first object at or above the topmost hit that has a drag handler
// becomes the drag target and gets "initialize potential drag". Once the pointer has moved the
// event system's drag threshold away from the press, the target gets "begin drag", then "drag"
// on every move, and "end drag" on the release.
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};

class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};

class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};

class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

}  // namespace engine
