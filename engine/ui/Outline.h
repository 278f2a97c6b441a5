// An outline around the text label on the same object: the label drawn first in `effectColor`
// at eight offsets (the corners and the edge midpoints of a box `effectDistance` wide and high),
// then itself on top, so that it reads on any background. It fades with the label.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Outline : public Component {
  ENGINE_COMPONENT(Outline, Component)

 public:
  Color effectColor{0, 0, 0, 0.5f};  // its alpha is multiplied by the label's
  Vec2 effectDistance{1, 1};         // UI units (reference pixels), scaled like the label

  void Fields(FieldVisitor& v) override {
    v("effectColor", effectColor);
    v("effectDistance", effectDistance);
  }
};

}  // namespace engine
