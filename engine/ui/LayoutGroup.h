// A vertical layout: stacks the active children from the top, stretched to the width less the
// padding, each keeping its own height, and (optionally) sizes this rectangle to hold them all,
// as a scroll list's content needs.
#pragma once

#include "engine/Component.h"

namespace engine {

class VerticalLayoutGroup : public Component {
  ENGINE_COMPONENT(VerticalLayoutGroup, Component)

 public:
  float spacing = 0;
  float paddingTop = 0, paddingBottom = 0, paddingLeft = 0, paddingRight = 0;
  bool fitContentHeight = true;  // this rect's height becomes the children's total

  // Arranges the children now; also runs on enable and in every LateUpdate, so rows added or
  // activated during a frame are in place before the next frame's hit tests.
  void SetLayoutVertical();
  void OnEnable() override { SetLayoutVertical(); }
  void LateUpdate() override { SetLayoutVertical(); }
  void Fields(FieldVisitor& v) override {
    v("spacing", spacing);
    v("paddingTop", paddingTop);
    v("paddingBottom", paddingBottom);
    v("paddingLeft", paddingLeft);
    v("paddingRight", paddingRight);
    v("fitContentHeight", fitContentHeight);
  }
};

}  // namespace engine
