// The gallery tab bar's redraw of its buttons.
#include "gallery/GalleryTabbarView.h"

// Tints the tab images by comparing their index with selectedIndex: at 1, the second image gets
// the selected color. Unset images are skipped but keep their index.
void GalleryTabbarView::Fields(engine::FieldVisitor& v) {
  KAVTabbarView::Fields(v);
  v("tabImages", tabImages);
  v("color_TabSelected", color_TabSelected);
  v("color_TabNormal", color_TabNormal);
}

void GalleryTabbarView::OnDrawTabbarItem() {
  for (size_t i = 0; i < tabImages.size(); ++i)
    if (engine::Image* image = tabImages[i].get())
      image->color = static_cast<int>(i) == selectedIndex ? color_TabSelected : color_TabNormal;
}
