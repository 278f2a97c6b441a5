// The toast panel.
#include "kav/KAVNotification.h"

#include "engine/World.h"

// Switches the panel's parts on and off by step and hides it again from either button; Start
// subscribes the buttons on the registered instance and OnDestroy unsubscribes them. A reference
// left unset is skipped.
void KAVNotification::ShowNotification(std::string_view message, int32_t step) {
  if (Notification) Notification->SetActive(true);
  if (Loading) Loading->SetActive(step == 0);
  if (Success) Success->SetActive(step == 1);
  if (Fail) Fail->SetActive(step == 2);
  if (CloseButton) CloseButton->gameObject()->SetActive(true);
  if (OkButton) OkButton->gameObject()->SetActive(step == 1 || step == 2);
  if (!messageText) return;
  if (message.size() <= kMaxMessageBytes) {
    messageText->SetText(message);
    return;
  }
  // If byte 1021 is a UTF-8 continuation byte, the cut backs up to its lead byte: with a
  // three-byte character starting at 1020, 1020 bytes stay and the label gets 1023.
  size_t cut = kMaxMessageBytes - 3;  // room for the ellipsis, three bytes
  while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
  messageText->SetText(std::string(message.substr(0, cut)) + "…");
}

void KAVNotification::Close() {
  if (Notification) Notification->SetActive(false);
}

void KAVNotification::Ok() {
  if (Notification) Notification->SetActive(false);
}

void KAVNotification::Start() {
  if (Instance(world()) != this) return;  // a later copy: the world destroys its object
  if (CloseButton) CloseButton->onClick += engine::Bind(this, &KAVNotification::Close);
  if (OkButton) OkButton->onClick += engine::Bind(this, &KAVNotification::Ok);
}

void KAVNotification::OnDestroy() {
  // A newly bound delegate matches the one Start added, as equality goes by object and method.
  if (CloseButton) CloseButton->onClick -= engine::Bind(this, &KAVNotification::Close);
  if (OkButton) OkButton->onClick -= engine::Bind(this, &KAVNotification::Ok);
}
