// Texture-offset scrolling of one sprite renderer.
#include "kav/YMOBackgroundMove.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "kav/YMOBackgroundControl.h"

// Scrolls a sprite's texture by changing the offset of a material copied for this object. Awake
// finds the renderer, has cloneMaterial put the copy in its first material slot and measures the
// sprite's world width. LateUpdate then adds up the scroll in tx and turns it, together with the
// camera's x, into a texture offset. Without a renderer or a width no offset is written.
void YMOBackgroundMove::cloneMaterial() {
  // A renderer without a material draws with the default one; the copy starts from that.
  static const engine::Material kDefault = [] {
    engine::Material m;
    m.address = "Sprites-Default";
    m.kind = engine::AssetKind::Material;
    return m;
  }();
  std::vector<const engine::Material*> shared = spriteRenderer->sharedMaterials;
  const engine::Material* first = shared.empty() || !shared.front() ? &kDefault : shared.front();
  material = world().resources().CopyMaterial(*first);
  if (shared.empty()) shared.resize(1);
  shared[0] = material;
  spriteRenderer->sharedMaterials = shared;
}

void YMOBackgroundMove::Awake() {
  spriteRenderer = GetComponent<engine::SpriteRenderer>();
  if (spriteRenderer) {
    cloneMaterial();
    const engine::Sprite* s = spriteRenderer->sprite;
    const engine::Vec3 scale = transform()->lossyScale();
    if (s && s->pixelsPerUnit > 0) {
      // 1024 pixels at 100 per unit and scale 2 make 20.48 units, or 10.24 for a doubled material,
      // which is the width of one repeat.
      size.x = static_cast<float>(s->width) / s->pixelsPerUnit * scale.x;
      if (isDoubleSizeMatereial) size.x /= 2;
      size.y = static_cast<float>(s->height) / s->pixelsPerUnit * scale.y;
    }
  }
  if (engine::Camera* cam = engine::Camera::main(world())) mainCameraTransform = cam->transform();
  // A far of 500 gives 0.5. It is worked out only here, so changing far later does not alter the
  // scroll.
  farScale = (1000 - far) / 1000;
  orgPosition = transform()->position();
  world().application().targetFrameRate = 60;
}

void YMOBackgroundMove::LateUpdate() {
  if (isStop) return;
  float speed = scrollSpeed;
  if (YMOBackgroundControl* root = YMOBackgroundControl::control(world())) {
    speed = root->speed.x;
    scrollSpeed = speed;
  }
  tx += speed * (world().time().deltaTime / 0.016f);
  const float cameraX = mainCameraTransform ? mainCameraTransform->position().x : 0;
  // Without a picture there is no width to scroll across.
  if (!material || size.x == 0) return;
  // Whole repeats change nothing on screen. Kept within one, the sums stay where a float still
  // resolves a frame's step; left to grow, after days they stop changing and the picture stands.
  if (const float repeat = size.x / std::fabs(farScale); std::fabs(tx) >= repeat) tx = std::fmod(tx, repeat);
  offset = farScale * (tx + cameraX) / size.x;
  if (std::fabs(offset) >= 1) offset = std::fmod(offset, 1.0f);
  material->SetTextureOffset("_MainTex", {offset, 0});
}

void YMOBackgroundMove::OnDestroy() {
  // The copy is this background's alone; anything still drawing with it gets the original.
  if (material) world().resources().ReleaseCopy(material);
  material = nullptr;
}

void YMOBackgroundMove::Validate(engine::Validator& v) {
  auto* renderer = GetComponent<engine::SpriteRenderer>();
  if (!renderer)
    v.Error("", "no SpriteRenderer on this object; a texture background scrolls the sprite renderer beside it");
  else if (!renderer->sprite)
    v.Error("", "the SpriteRenderer beside it has no sprite, so there is no width to scroll across");
}
