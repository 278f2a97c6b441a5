// A label that shows the diamond balance of the shared currencies on every change.
#pragma once

#include <cstdint>

#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "kav/KAVGameDataManager.h"
#include "kav/KAVMono.h"

class GalleryDiamondCounter : public KAVMono {
  ENGINE_COMPONENT(GalleryDiamondCounter, KAVMono)

 public:
  engine::Ref<engine::Text> txt_Diamonds;

  // Binds to the currency manager's diamonds (an error line without a manager).
  void Start() override;
  // The balance in K/M/B past 999.
  void BindingDiamonds(int64_t diamonds);
  void Fields(engine::FieldVisitor& v) override { v("txt_Diamonds", txt_Diamonds, engine::Required); }
};
