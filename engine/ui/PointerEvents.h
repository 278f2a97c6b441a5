// Pointer events of the UI event system; components receive them by implementing the handlers.
#pragma once

#include "engine/Math.h"

namespace engine {

class GameObject;

struct PointerEventData {
  Vec2 position;  // screen pixels, origin bottom-left
  int pointerId = 0;
  GameObject* pointerPress = nullptr;            // the object that received the press
  GameObject* pointerCurrentRaycast = nullptr;   // the topmost object under the pointer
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
