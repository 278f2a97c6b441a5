// The toast panel.
#include "kav/KAVNotification.h"

#include "engine/World.h"

// All three stage graphics are set on each call, not just the chosen one, so going from step 0 to
// step 1 turns Loading off as it turns Success on.
void KAVNotification::ShowNotification(const std::string& message, int32_t step) {
  if (Notification) Notification->SetActive(true);
  if (Loading) Loading->SetActive(step == 0);
  if (Success) Success->SetActive(step == 1);
  if (Fail) Fail->SetActive(step == 2);
  if (CloseButton) CloseButton->gameObject()->SetActive(true);
  if (OkButton) OkButton->gameObject()->SetActive(step == 1 || step == 2);
  if (messageText) messageText->SetText(message);
}

void KAVNotification::Close() {
  if (Notification) Notification->SetActive(false);
}

void KAVNotification::Ok() {
  if (Notification) Notification->SetActive(false);
}

void KAVNotification::Start() {
  // Returning before the joins below keeps a later copy from listening to the buttons.
  if (Instance(world()) != this) return;  // a later copy: the world destroys its object
  if (CloseButton) CloseButton->onClick += engine::Bind(this, &KAVNotification::Close);
  if (OkButton) OkButton->onClick += engine::Bind(this, &KAVNotification::Ok);
}

// Undoes Start by binding the same object and methods, so the buttons stop calling a destroyed
// panel.
void KAVNotification::OnDestroy() {
  if (CloseButton) CloseButton->onClick -= engine::Bind(this, &KAVNotification::Close);
  if (OkButton) OkButton->onClick -= engine::Bind(this, &KAVNotification::Ok);
}
