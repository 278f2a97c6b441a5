// A back button of a gallery view: its click runs KAVView::Back on `view`, which closes the top
// of the view's history, or the view itself.
#pragma once

#include "engine/Object.h"
#include "kav/KAVButton.h"
#include "kav/KAVMono.h"
#include "kav/KAVView.h"

class GalleryBackButton : public KAVMono {
  ENGINE_COMPONENT(GalleryBackButton, KAVMono)

 public:
  engine::Ref<KAVButton> btn_Back;
  engine::Ref<KAVView> view;

  void Start() override;
  void ButtonBack();
  void Fields(engine::FieldVisitor& v) override {
    v("btn_Back", btn_Back, engine::Required);
    v("view", view, engine::Required);
  }
};
