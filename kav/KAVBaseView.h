// A view with no code of its own, for templates that only need to open, pop in and close.
#pragma once

#include "kav/KAVView.h"

namespace KAVUIManagerV2 {

class KAVBaseView : public KAVView {
  ENGINE_COMPONENT(KAVBaseView, KAVView)

 public:
  void Init() override {}
};

}  // namespace KAVUIManagerV2
