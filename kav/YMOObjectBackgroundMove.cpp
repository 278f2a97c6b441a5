// An object that travels with the scroll to a target.
#include "kav/YMOObjectBackgroundMove.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "kav/YMOBackgroundControl.h"

// Moves an object along x with the background scroll until it meets a target.
// ShowBackgroundAtPosition sets the accumulator tx, the target and the arrival event; Move starts
// the travel and halts the texture backgrounds. LateUpdate derives the position from tx, the
// camera and orgPosition, and compares it with _oldPosition to notice when the target is passed.
// Awake has to run first, since it records orgPosition and farScale.
void YMOObjectBackgroundMove::Awake() {
  if (!mainCameraTransform)
    if (engine::Camera* cam = engine::Camera::main(world())) mainCameraTransform = cam->transform();
  farScale = (1000 - far) / 1000;
  orgPosition = transform()->position();
  world().application().targetFrameRate = 60;
  currentTransform = transform();
  _oldPosition = transform()->position();
}

void YMOObjectBackgroundMove::ShowBackgroundAtPosition(engine::Vec3 nPosition, engine::Vec3 toPosition,
                                                       engine::Delegate<void(YMOObjectBackgroundMove*)> finishedMoveEvent) {
  const float cameraX = mainCameraTransform ? mainCameraTransform->position().x : 0;
  // An object at depth 1000 never leaves its place, whatever the accumulator; dividing by its
  // zero farScale would make the accumulator, and then the position, not a number.
  tx = farScale != 0 ? (transform()->position().x - orgPosition.x) / farScale - cameraX : 0;
  _finishedMoveEvent = std::move(finishedMoveEvent);
  // Has to come before Move, which records the current position as the start of the crossing test.
  transform()->SetPosition(nPosition);
  movingToPostion = toPosition;
  Move();
}

void YMOObjectBackgroundMove::Move() {
  moving = true;
  _oldPosition = transform()->position();
  for (auto& bg : bgMoves)
    if (bg) bg->isStop = true;
}

// Restarts each background in bgMoves, even one that was already stopped before Move. An arrival
// event that has not run stays stored.
void YMOObjectBackgroundMove::Stop() {
  moving = false;
  for (auto& bg : bgMoves)
    if (bg) bg->isStop = false;
}

void YMOObjectBackgroundMove::HideBackground() {
  Stop();
  gameObject()->SetActive(false);
}

void YMOObjectBackgroundMove::LateUpdate() {
  if (!moving) return;
  float speed = scrollSpeed;
  if (YMOBackgroundControl* root = YMOBackgroundControl::control(world())) {
    speed = -root->speed.x;
    scrollSpeed = speed;
  }
  tx += speed * (world().time().deltaTime / 0.016f);
  const float cameraX = mainCameraTransform ? mainCameraTransform->position().x : 0;
  offset = (tx + cameraX) * farScale;
  transform()->SetPosition({offset + orgPosition.x, orgPosition.y, orgPosition.z});
  const float p = transform()->position().x, t = movingToPostion.x, o = _oldPosition.x;
  // Tests x only, in both directions: a step from 3 to -0.2 passes a target at 0. After arrival
  // _oldPosition equals the target, so the test holds again on the next frame and keeps the object
  // pinned there while `moving` stays set.
  if ((p >= t && t >= o) || (p <= t && t <= o)) {
    transform()->SetPosition(movingToPostion);
    if (_finishedMoveEvent) {
      // Taken out of the member before the call, so the callback can start another journey whose
      // new event is not wiped afterwards.
      auto done = std::move(_finishedMoveEvent);
      _finishedMoveEvent = {};
      done(this);
    }
  }
  _oldPosition = transform()->position();
}
