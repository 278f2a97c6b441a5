// Floating-text and burst animations.
#include "kav/KAVSelfAnimation.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/ui/Text.h"
#include "kav/KAVSoundManagement.h"

void KAVFloatingText::OnEnable() {
  elapsed_ = 0;
  started_ = false;
}

// Looked up once: a per-frame lookup that misses walks every component of the object, which
// content with thousands of components turns into a frame that never ends.
void KAVFloatingText::Start() { text_ = GetComponent<engine::Text>(); }

void KAVFloatingText::Update() {
  engine::RectTransform* rt = rectTransform();
  if (!rt) return;
  if (!started_) {
    // The spawner places the label after enabling it; take the start on the first frame.
    start_ = rt->anchoredPosition();
    started_ = true;
  }
  elapsed_ += world().time().deltaTime;
  float t = duration > 0 ? std::min(1.0f, elapsed_ / duration) : 1.0f;
  rt->SetAnchoredPosition({start_.x, start_.y + rise * t});
  if (engine::Text* text = text_.get()) text->color.a = 1 - t;
}

void KAVBurstEffect::OnEnable() {
  elapsed_ = 0;
  if (sound.empty()) return;
  if (KAVSoundManagement* sounds = KAVSoundManagement::Instance(world())) sounds->PlayOneShot(sound);
}

void KAVBurstEffect::Start() { sprite_ = GetComponent<engine::SpriteRenderer>(); }

void KAVBurstEffect::Update() {
  elapsed_ += world().time().deltaTime;
  float t = progress();
  // Put this on a child of the effect's root: the root's scale belongs to whoever plays it.
  transform()->SetLocalScale(engine::Vec3(startScale + (endScale - startScale) * t));
  if (engine::SpriteRenderer* sr = sprite_.get()) sr->color.a = 1 - t;
}
