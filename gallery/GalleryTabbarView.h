// The gallery's tab bar: a KAVTabbarView whose tab buttons show which tab is selected, redrawn
// in the tab bar's own hook after every selection.
#pragma once

#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "kav/KAVTabbarView.h"

class GalleryTabbarView : public KAVTabbarView {
  ENGINE_COMPONENT(GalleryTabbarView, KAVTabbarView)

 public:
  // The tab buttons' images, in tab order.
  std::vector<engine::Ref<engine::Image>> tabImages;
  engine::Color color_TabSelected{1, 1, 1, 1};
  engine::Color color_TabNormal{1, 1, 1, 1};

  // The selected tab's image in color_TabSelected, the others in color_TabNormal.
  void OnDrawTabbarItem() override;
  void Fields(engine::FieldVisitor& v) override;
};
