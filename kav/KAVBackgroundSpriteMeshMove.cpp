// Mesh-offset scrolling of one sprite mesh.
#include "kav/KAVBackgroundSpriteMeshMove.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/World.h"

// Turns elapsed time and camera position into the mesh's scroll fraction. Awake caches the mesh,
// camera and farScale, so a later change to far has no effect, and LateUpdate adds to tx and
// writes the result to MeshOffsetY.
void KAVBackgroundSpriteMeshMove::Awake() {
  spriteRenderer = GetComponent<KAVSpriteMeshOffset>();
  if (engine::Camera* cam = engine::Camera::main(world())) mainCameraTransform = cam->transform();
  farScale = (1000 - far) / 1000;
  orgPosition = transform()->position();
  world().application().targetFrameRate = 60;
}

void KAVBackgroundSpriteMeshMove::LateUpdate() {
  if (isStop) return;
  float speed = scrollSpeed;
  if (control) {
    if (KAVBackgroundController* root = KAVBackgroundController::control(world())) {
      speed = root->speed.x;
      scrollSpeed = speed;
    }
  }
  tx += speed * (world().time().deltaTime / 0.016f);
  const float cameraX = mainCameraTransform ? mainCameraTransform->position().x : 0;
  if (!spriteRenderer || spriteRenderer->size == 0) return;  // no width to scroll across
  // Whole sprite widths change nothing on screen: kept within one, the sums keep resolving a
  // frame's step however long the game stays open.
  if (const float width = spriteRenderer->size / std::fabs(farScale); std::fabs(tx) >= width) tx = std::fmod(tx, width);
  offset = (tx + cameraX) * farScale / spriteRenderer->size;
  if (std::fabs(offset) >= 1) offset = std::fmod(offset, 1.0f);
  spriteRenderer->MeshOffsetY = offset;
}

void KAVBackgroundSpriteMeshMove::Validate(engine::Validator& v) {
  if (!GetComponent<KAVSpriteMeshOffset>())
    v.Error("", "no KAVSpriteMeshOffset on this object; the mover scrolls the sprite mesh beside it");
}
