// The gallery's backgrounds tab: while its object is active, an instance of `backgrounds` (a
// template of world-space scrolling backgrounds) stands in the world behind the transparent
// tab; it is destroyed when the tab closes.
#pragma once

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "kav/KAVMono.h"

class GalleryBackgroundsTab : public KAVMono {
  ENGINE_COMPONENT(GalleryBackgroundsTab, KAVMono)

 public:
  engine::Ref<engine::GameObject> backgrounds;

  // Instantiates the template at the root of the world.
  void OnEnable() override;
  // Destroys the instance (at the end of the frame).
  void OnDisable() override;
  // The instance standing now, or null while the tab is closed.
  engine::GameObject* shown() { return shown_.get(); }
  void Fields(engine::FieldVisitor& v) override { v("backgrounds", backgrounds, engine::Required); }

 private:
  engine::Ref<engine::GameObject> shown_;
};
