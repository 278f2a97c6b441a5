// Tap detection: at most one tap per frame, from the primary pointer.
#include "game/ZPTInputManagement.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "game/ZPTGameController.h"

void ZPTInputManagement::Update() {
  // The "over UI" test has no effects and only a press consults its answer, so a frame without
  // a press asks nothing: an idle frame runs no hit test.
  const engine::Input& input = world().input();
  bool pressed = input.GetMouseButtonDown(0) || (input.touchCount() > 0 && input.GetTouch(0).phase == engine::TouchPhase::Began);
  if (!pressed) return;
  ZPTGameController* controller = ZPTGameController::Instance(world());
  bool overUI = controller && controller->IsPointerOverUI("UI");
  if (!overUI) OnClick();
}

void ZPTInputManagement::OnClick() {
  engine::Log::Info("OnClick");
  callback_Click.Invoke();
}
