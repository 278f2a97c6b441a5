// The power screen: one row per power in a scrolling list, built once per instance, and a back
// button. Idle time is not counted while it is open; closing it asks for an interstitial.
#pragma once

#include <vector>

#include "engine/Delegate.h"
#include "engine/Transform.h"
#include "game/ZPTPowerButton.h"
#include "kav/KAVButton.h"
#include "game/ZPTCoveringView.h"

class ZPTClickPowerView : public ZPTCoveringView {
  ENGINE_COMPONENT(ZPTClickPowerView, ZPTCoveringView)

 public:
  ZPTClickPowerView() : ZPTCoveringView(/*adWhenClosed=*/true) {}
  std::vector<engine::Ref<ZPTPowerButton>> clickPowers;  // the rows made by SetContent
  engine::Ref<engine::Transform> contentParent;          // the content of the scroll list
  engine::Ref<ZPTPowerButton> powerButtonPrefab;         // the row template
  engine::Ref<KAVButton> btn_Back;
  engine::Delegate<void()> callback_Back;  // set by the canvas window

  void Init() override;
  // One pooled row per power, in list order.
  void SetContent();
  void BindingBack();
  using KAVView::Back;
  void Back() override { KAVView::Back(); }
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override;

 protected:
  using KAVView::Hide;

 private:
};
