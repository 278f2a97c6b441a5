// Tap detection: at most one tap per frame, from the primary pointer.
#include "game/ZPTInputManagement.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "game/ZPTGameController.h"

engine::Ref<ZPTInputManagement> ZPTInputManagement::Instance;

void ZPTInputManagement::Awake() {
  if (!Instance) Instance = this;
}

void ZPTInputManagement::Update() {
  // The UI test runs every frame, before the press test.
  ZPTGameController* controller = ZPTGameController::Instance.get();
  bool overUI = controller && controller->IsPointerOverUI("UI");
  const engine::Input& input = world().input();
  bool pressed = input.GetMouseButtonDown(0) || (input.touchCount() > 0 && input.GetTouch(0).phase == engine::TouchPhase::Began);
  if (!overUI && pressed) OnClick();
}

void ZPTInputManagement::OnClick() {
  engine::Log::Info("OnClick");
  callback_Click.Invoke();
}
