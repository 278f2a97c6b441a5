// The gallery views' back buttons.
#include "gallery/GalleryBackButton.h"

void GalleryBackButton::Start() {
  // Once per instance: a pooled view's Start runs once, and the subscription lives as long as it.
  if (KAVButton* b = btn_Back.get()) Listen(b->Callback_OnClick, engine::Bind(this, &GalleryBackButton::ButtonBack));
}

void GalleryBackButton::ButtonBack() {
  if (KAVView* v = view.get()) v->Back();
}
