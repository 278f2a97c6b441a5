// Detects a tap on the play area (anywhere not covered by an element tagged "UI") and announces it.
#pragma once

#include "engine/Component.h"
#include "engine/Delegate.h"

class ZPTInputManagement : public engine::Component {
  ENGINE_COMPONENT(ZPTInputManagement, engine::Component)
  ENGINE_INSTANCE(FirstWins)

 public:
  // Raised once per detected tap.
  engine::Event<> callback_Click;

  void Update() override;
  void OnClick();
};
