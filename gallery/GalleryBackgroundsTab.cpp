// The backgrounds tab's instance of the backgrounds template.
#include "gallery/GalleryBackgroundsTab.h"

#include "engine/World.h"

// Keeps at most one live copy of the template: enabling makes it only while shown_ is empty, and
// disabling destroys it and clears shown_.
void GalleryBackgroundsTab::OnEnable() {
  engine::GameObject* original = backgrounds.get();
  if (!original || shown_) return;
  engine::GameObject* clone = world().Instantiate(original);
  clone->SetActive(true);
  shown_ = clone;
}

void GalleryBackgroundsTab::OnDisable() {
  if (engine::GameObject* go = shown_.get()) world().Destroy(go);
  shown_ = nullptr;
}
