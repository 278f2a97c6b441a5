// The gallery's wheel glue.
#include "gallery/GalleryWheel.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"

// Leaves the building of the wheel to the popup's GenerateWheel.
void GalleryWheel::Awake() {
  if (auto* p = popup.get()) p->GenerateWheel();
}

void GalleryWheel::Start() {
  // Hooked up before the manager is looked for, so this button works even when the scene has no
  // manager.
  if (KAVButton* b = btn_AdsSpin.get()) Listen(b->Callback_OnClick, engine::Bind(this, &GalleryWheel::ButtonAdsSpin));
  KAVLuckyWheelManager* manager = KAVLuckyWheelManager::Instance(world());
  if (!manager) {
    engine::Log::Error("GalleryWheel on \"" + gameObject()->Path() +
                       "\": the scene has no KAVLuckyWheelManager; the free-spin button stays as authored");
    return;
  }
  Listen(manager->countDown.Binding(engine::Bind(this, &GalleryWheel::BindingCountDown)));
}

void GalleryWheel::BindingCountDown(int64_t seconds) {
  auto* p = popup.get();
  if (!p || !p->buttonFreeSpin) return;
  // With 1 second left the button is off, at 0 it is on.
  if (auto* b = p->buttonFreeSpin->GetComponent<engine::Button>()) b->interactable = seconds <= 0;
}

// Spins without looking at the countdown.
void GalleryWheel::ButtonAdsSpin() {
  if (auto* p = popup.get()) p->Spin();
}
