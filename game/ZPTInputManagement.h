// Detects a tap on the play area (anywhere not covered by an element tagged "UI") and announces it.
#pragma once

#include "engine/Component.h"
#include "engine/Delegate.h"

class ZPTInputManagement : public engine::Component {
  ENGINE_COMPONENT(ZPTInputManagement, engine::Component)

 public:
  static engine::Ref<ZPTInputManagement> Instance;
  // Raised once per detected tap.
  engine::Event<> callback_Click;

  void Awake() override;
  void Update() override;
  void OnClick();
};
