// KAVButton: scale feedback on press and release, and the click fan-out with its sound.
#include "kav/KAVButton.h"

#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "kav/KAVSoundManagement.h"

void KAVButton::Awake() {
  // Without an image the button has no graphic for the pointer to hit, so it could never be
  // pressed; the content check warns about such a button.
  if (!GetComponent<engine::Image>()) gameObject()->AddComponent<engine::Image>();
  engine::Button* b = GetComponent<engine::Button>();
  if (!b) b = gameObject()->AddComponent<engine::Button>();
  button = b;
  b->onClick.RemoveAllListeners();
  b->onClick.AddListener(engine::Bind(this, &KAVButton::OnClick));
  defaultScale = transform()->localScale();
}

void KAVButton::OnClick() {
  Callback_OnClick.Invoke();
  if (KAVSoundManagement* sound = KAVSoundManagement::Instance(world())) sound->Play(kClickSound);
}

void KAVButton::OnPointerDown(engine::PointerEventData&) {
  engine::GameObject* target = scaleObject.get();
  if (!IsAnimation || !target) return;
  engine::Vec3 to = defaultScale;
  if (IsScaleUpOnHover)
    to = defaultScale * 1.2f;
  else if (IsScaleDownOnHover)
    to = defaultScale * 0.8f;
  world().tweens().ScaleTo(target->transform(), to, 0.1f);
}

void KAVButton::OnPointerUp(engine::PointerEventData&) {
  engine::GameObject* target = scaleObject.get();
  if (!IsAnimation || !target) return;
  world().tweens().ScaleTo(target->transform(), defaultScale, 0.2f);
}

void KAVButton::Fields(engine::FieldVisitor& v) {
  v("IsSound", IsSound);
  v("IsAnimation", IsAnimation);
  v("isHaptic", isHaptic);
  v("IsScaleUpOnHover", IsScaleUpOnHover);
  v("IsScaleDownOnHover", IsScaleDownOnHover);
  v("scaleObject", scaleObject);
}

void KAVButton::Validate(engine::Validator& v) {
  if (!GetComponent<engine::Image>())
    v.Warning("", "a KAVButton's object has no Image: nothing could be pressed, so one is added at start (add it to the object)");
}
