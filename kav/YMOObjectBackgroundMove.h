// Carries a whole object across the screen with the texture backgrounds' scroll, stops it at a
// target position and freezes a set of texture backgrounds while it travels.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "kav/YMOBackgroundMove.h"

class YMOObjectBackgroundMove : public engine::Component {
  ENGINE_COMPONENT(YMOObjectBackgroundMove, engine::Component)

 public:
  engine::Ref<engine::Transform> mainCameraTransform;  // the main camera's when not set
  float scrollSpeed = 0;  // own speed while no root exists; else the negated root speed
  float far = 1;
  float farScale = 0;
  engine::Vec3 orgPosition;
  engine::Ref<engine::Transform> currentTransform;
  engine::Vec3 distanceToDestroy{40, 0, 0};  // kept for content; nothing reads it
  bool moving = false;
  engine::Vec3 movingToPostion;
  engine::Delegate<void(YMOObjectBackgroundMove*)> _finishedMoveEvent;  // once, on arrival
  std::vector<engine::Ref<YMOBackgroundMove>> bgMoves;  // frozen while this object travels
  bool needStopTrain = false;  // kept for content; nothing reads it
  engine::Vec3 _oldPosition;
  float offset = 0;
  float tx = 0;

  // Places the object at `nPosition`, makes `toPosition` the target and starts moving;
  // `finishedMoveEvent` runs once, with this mover, when the target is reached or crossed. The
  // scroll position is set from where the object stood before, so from the next frame on the
  // object follows the scroll from there.
  void ShowBackgroundAtPosition(engine::Vec3 nPosition, engine::Vec3 toPosition,
                                engine::Delegate<void(YMOObjectBackgroundMove*)> finishedMoveEvent);
  // Follows the scroll from now on and freezes bgMoves.
  void Move();
  // Stops following the scroll and lets bgMoves scroll again.
  void Stop();
  // Stop, then deactivates this object.
  void HideBackground();

  void Awake() override;
  void LateUpdate() override;
  void Fields(engine::FieldVisitor& v) override {
    v("mainCameraTransform", mainCameraTransform);
    v("scrollSpeed", scrollSpeed);
    v("far", far);
    v("distanceToDestroy", distanceToDestroy);
    v("bgMoves", bgMoves);
    v("needStopTrain", needStopTrain);
  }
};
