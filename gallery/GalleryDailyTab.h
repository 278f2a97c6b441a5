// Keeps the daily calendar's cells true to the counters while it is on screen: a focus change
// may count a new day (KAVDailyRewardManager), after which every cell refreshes.
#pragma once

#include "engine/Object.h"
#include "kav/KAVDailyRewardPopUp.h"
#include "kav/KAVMono.h"

class GalleryDailyTab : public KAVMono {
  ENGINE_COMPONENT(GalleryDailyTab, KAVMono)

 public:
  engine::Ref<KAVUIManagerV2::KAVDailyRewardPopUp> popup;

  // Listens to the world's focus changes, which it hears after every component's own handler.
  void Awake() override;
  void BindingFocus(bool focused);
  void Fields(engine::FieldVisitor& v) override { v("popup", popup, engine::Required); }
};
