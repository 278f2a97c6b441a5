// The lucky-wheel popup as the gallery places it: the wheel is built from its prize list when
// the popup is made, the free-spin button takes the pointer only while no cooldown runs, and the
// second spin button (shown during the cooldown) spins at once.
#pragma once

#include <cstdint>

#include "engine/Object.h"
#include "kav/KAVButton.h"
#include "kav/KAVLuckyWheelManager.h"
#include "kav/KAVMono.h"
#include "kav/KAVPickerWheelPopUp.h"

class GalleryWheel : public KAVMono {
  ENGINE_COMPONENT(GalleryWheel, KAVMono)

 public:
  engine::Ref<KAVUIManagerV2::KAVPickerWheelPopUp> popup;
  // On the popup's buttonAdsSpin; may be unset.
  engine::Ref<KAVButton> btn_AdsSpin;

  // Builds the lines and prize slots (GenerateWheel).
  void Awake() override;
  // Binds to the wheel manager's countdown (an error line without one) and to the second button.
  void Start() override;
  // The free-spin button is interactable exactly when `seconds` <= 0.
  void BindingCountDown(int64_t seconds);
  void ButtonAdsSpin();
  void Fields(engine::FieldVisitor& v) override {
    v("popup", popup, engine::Required);
    v("btn_AdsSpin", btn_AdsSpin);
  }
};
