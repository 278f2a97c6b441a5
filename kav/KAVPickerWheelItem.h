// One prize slot of the lucky wheel: its name, amount, icon and amount label, and the prize's
// own counter in the preference store.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"

class KAVPickerWheelItem : public engine::Component {
  ENGINE_COMPONENT(KAVPickerWheelItem, engine::Component)

 public:
  std::string ItemName;
  int32_t Amount = 0;
  engine::Ref<engine::Image> ItemImage;
  engine::Ref<engine::Text> AmountText;

  // Takes the prize: the image shows `sprite`, the label the amount in decimal.
  void SetItem(const std::string& name, const engine::Sprite* sprite, int32_t amount);
  // Adds Amount to the integer stored under ItemName (0 when absent); a sum beyond the 32-bit
  // range stops at its end, with an error line.
  void GetReward();

  void Fields(engine::FieldVisitor& v) override {
    v("ItemName", ItemName);
    v("Amount", Amount);
    v("ItemImage", ItemImage);
    v("AmountText", AmountText);
  }
};
