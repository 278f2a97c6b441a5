// The toast panel: a message with one of three stages (0 in progress, 1 succeeded, 2 failed),
// its stage graphic, a close button always and an OK button once the outcome is known.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

class KAVNotification : public engine::Component {
  ENGINE_COMPONENT(KAVNotification, engine::Component)
  // The first panel created stays; a later one's object is destroyed.
  ENGINE_INSTANCE(FirstWinsDestroyLater)

 public:
  engine::Ref<engine::GameObject> Notification;  // the panel, shown and hidden as a whole
  engine::Ref<engine::GameObject> Loading;       // stage 0
  engine::Ref<engine::GameObject> Success;       // stage 1
  engine::Ref<engine::GameObject> Fail;          // stage 2
  engine::Ref<engine::Button> CloseButton;
  engine::Ref<engine::Button> OkButton;
  engine::Ref<engine::Text> messageText;

  // A toast holds a few lines: a message is cut after this many bytes (at a character) and
  // ends in "…", so that a downloaded megabyte line costs a label no more than this.
  static constexpr size_t kMaxMessageBytes = 1024;

  // Shows the panel with `message` (cut to kMaxMessageBytes) and the graphic of `step`; the OK
  // button only for an outcome (1 or 2). Another step shows no graphic and no OK button.
  // Calling it again while shown replaces the stage and the message.
  void ShowNotification(std::string_view message, int32_t step);
  // Both hide the panel; the stage graphics keep their state until the next call.
  void Close();
  void Ok();

  // Close and Ok listen to their buttons.
  void Start() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override {
    v("Notification", Notification);
    v("Loading", Loading);
    v("Success", Success);
    v("Fail", Fail);
    v("CloseButton", CloseButton);
    v("OkButton", OkButton);
    v("messageText", messageText);
  }
};
