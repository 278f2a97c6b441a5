// The component types that the gallery's content files may name.
#include "gallery/RegisterGallery.h"

#include "engine/Component.h"
#include "gallery/GalleryBackButton.h"
#include "gallery/GalleryBackgroundsTab.h"
#include "gallery/GalleryDailyTab.h"
#include "gallery/GalleryDiamondCounter.h"
#include "gallery/GalleryNetworkTab.h"
#include "gallery/GalleryTabbarView.h"
#include "gallery/GalleryWheel.h"
#include "gallery/GalleryWindow.h"
#include "kav/RegisterKav.h"

// Makes the component types of the gallery scene known to the engine, the toolkit's first and then
// one call for each of the gallery's own. A new gallery component needs a line here before a
// content file can name it.
void RegisterGalleryComponents() {
  using engine::RegisterComponent;
  RegisterKavComponents();
  RegisterComponent<GalleryWindow>();
  RegisterComponent<GalleryTabbarView>();
  RegisterComponent<GalleryDiamondCounter>();
  RegisterComponent<GalleryBackButton>();
  RegisterComponent<GalleryWheel>();
  RegisterComponent<GalleryDailyTab>();
  RegisterComponent<GalleryNetworkTab>();
  RegisterComponent<GalleryBackgroundsTab>();
}
