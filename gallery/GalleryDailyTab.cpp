// The daily tab's refresh on focus changes.
#include "gallery/GalleryDailyTab.h"

#include "engine/World.h"

void GalleryDailyTab::Awake() { Listen(world().applicationFocusChanged, engine::Bind(this, &GalleryDailyTab::BindingFocus)); }

void GalleryDailyTab::BindingFocus(bool) {
  if (auto* p = popup.get()) p->UpdateUI();
}
