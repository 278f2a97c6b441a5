// The toolkit's button behaviour: press/release scale feedback on a chosen object, a click
// event for game code, and the click sound after every click.
#pragma once

#include "engine/Delegate.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"
#include "kav/KAVMono.h"

namespace engine {
class GameObject;
}

class KAVButton : public KAVMono, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
  ENGINE_COMPONENT(KAVButton, KAVMono)

 public:
  bool IsSound = true;
  bool IsAnimation = true;
  bool isHaptic = false;
  // The press scale: up 1.2x wins over down 0.8x; neither keeps the resting scale.
  bool IsScaleUpOnHover = true;
  bool IsScaleDownOnHover = false;

  // The sound every click plays.
  static constexpr const char* kClickSound = "button_click";

  // Raised on every click, before the click sound; handlers run in the order added.
  engine::Event<> Callback_OnClick;

  // Adds an image and a button to the object where either is missing, and takes over the
  // button: its click event ends up with this component's OnClick as the only listener.
  // Remembers the resting scale.
  void Awake() override;
  // Callback_OnClick, then the "button_click" sound if there is a sound manager.
  void OnClick();
  // Scales scaleObject to the press scale over 0.1 s (game time).
  void OnPointerDown(engine::PointerEventData& eventData) override;
  // Scales scaleObject back to the resting scale over 0.2 s (game time).
  void OnPointerUp(engine::PointerEventData& eventData) override;
  // Observer of a haptic setting: keeps it in isHaptic.
  void BindingHaptic(bool value) { isHaptic = value; }
  // Observer of a sound setting; clicks always sound, so it has nothing to do.
  void Sound(float /*value*/) {}

  void Fields(engine::FieldVisitor& v) override;
  void Validate(engine::Validator& v) override;

 private:
  engine::Vec3 defaultScale{1, 1, 1};
  engine::Ref<engine::Button> button;
  engine::Ref<engine::GameObject> scaleObject;
};
