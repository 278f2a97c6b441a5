// The gallery's root window: at its start it shows the first view (the tab bar) inside itself.
#pragma once

#include "kav/KAVWindow.h"

class GalleryWindow : public KAVWindow {
  ENGINE_COMPONENT(GalleryWindow, KAVWindow)

 public:
  // Shown in this window at start, not pushed on its history (it is the root screen).
  engine::Ref<KAVView> firstView;

  void Start() override;
  void Fields(engine::FieldVisitor& v) override;
};
