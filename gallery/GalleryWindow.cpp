// The gallery's root window.
#include "gallery/GalleryWindow.h"

// Reads the first view after the base fields and adds it at start.
void GalleryWindow::Fields(engine::FieldVisitor& v) {
  KAVWindow::Fields(v);
  v("firstView", firstView, engine::Required);
}

void GalleryWindow::Start() {
  if (KAVView* first = firstView.get()) AddSubView(first);
}
